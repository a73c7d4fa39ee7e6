#pragma once
// Nets for the pencil tests: points with a chosen contact normal, and a plan over a V-groove whose drops and
// crossings are known in closed form.

#include <cmath>
#include <stdexcept>
#include <vector>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"

namespace pencil_testing {

// A point of a ball or flat cutter of radius R whose contact has the given unit normal.
inline CPencilPoint PointWithNormal(const CCutterShape& cutter, float x, float y, float z, CVector3d n,
                             int segment = 0) {
  const double len = std::sqrt(n.Dot(n));
  n = CVector3d(n.x / len, n.y / len, n.z / len);
  CPencilPoint p;
  p.x = x;
  p.y = y;
  p.z = z;
  const double R = cutter.radius, c = cutter.cornerRadius;
  const bool corner = c > 0.0 && n.z < 1.0;
  // On the corner the contact lies c along -n from the corner's centre; on the flat it lies under the axis.
  const double h = std::sqrt(n.x * n.x + n.y * n.y);
  const CVector3d offset = corner ? CVector3d((R - c) * (h > 0 ? -n.x / h : 0) - c * n.x,
                                              (R - c) * (h > 0 ? -n.y / h : 0) - c * n.y, c - c * n.z)
                                  : CVector3d(0, 0, 0);
  p.contact.Encode(offset, n, segment, corner, cutter);
  return p;
}

// A V-groove along Y at x = x0 (or turned about (x0, 0) by `angle`) with walls rising at slope s; a ball of radius R touches one wall, or both
// exactly over the groove line, where its tip stands R / sin(alpha) - R above the bottom (alpha the
// half-angle). The pencil cutter is the ball grown by the overthickness; probes use the ball itself.
class GroovePlan : public CPencilNetPlan {
public:
  GroovePlan(double x0, double s, double R, double overthickness)
      : x0(x0), s(s), pencil(R + overthickness, R + overthickness), probe(R, R) {}
  ToolBoxSet& PencilBoundaries() override { throw std::logic_error("no boundaries"); }
  const CCutterShape& PencilCutter() const override { return pencil; }
  const CCutterShape& ProbeCutter() const override { return probe; }
  CPencilPoint DropPencilPoint(double x, double y) override {
    ++drops;
    return Drop(pencil, x, y);
  }
  bool PencilPointWithinLimits(const CPencilPoint&) override { return true; }
  bool PencilSampleWithinLimits(const CPencilSample&) override { return true; }
  CDropCutterQuery ProbeCutterAt(double x, double y) override {
    ++probes;
    const CPencilPoint p = Drop(probe, x, y);
    CDropCutterQuery q(x, y, p.z, probe);
    const CVector3f n = p.contact.Normal(probe);
    const double R = probe.radius;
    q.contactNormal = CVector3d(n.x, n.y, n.z);
    q.contactPoint = CVector3d(x - R * n.x, y - R * n.y, p.z + R - R * n.z);
    q.onCornerArc = true;
    return q;
  }
  CPencilPoint Drop(const CCutterShape& ball, double x, double y) const {
    // The wall the centre lies over carries the contact; over the line both do, the left one taken.
    const double R = ball.radius, root = std::sqrt(1.0 + s * s);
    // Across the line: the distance from it, positive to the right of its direction (sin, cos).
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const double d = (x - x0) * cosA - y * sinA;
    const double side = d > 0 ? 1.0 : -1.0;
    const double z = s * std::fabs(d) + R * root - R;
    return PointWithNormal(ball, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                           CVector3d(-side * s / root * cosA, side * s / root * sinA, 1 / root));
  }
  double x0, s;
  // The line's turn from +Y towards +X about (x0, 0).
  double angle = 0.0;
  CCutterShape pencil, probe;
  int drops = 0, probes = 0;
};

// A net over fibres at 0, 1, .., 4 each way whose cells are all quiet but cell (1, 1), [0, 1] x [0, 1].
inline void OneCellNet(CPencilNet& net, CPencilNetPlan& plan, double overthickness, double minHorizontalStep) {
  net.plan = &plan;
  net.overthickness = overthickness;
  net.minHorizontalStep = minHorizontalStep;
  for (int f = 0; f < 2; ++f)
    net.weave.families[f].LayoutFibres({0.0f, 4.0f}, 3.0f, {0.0f, 4.0f}, static_cast<uint8_t>(f));
  CProgressScope silent = CProgressScope::ConstructSilent();
  net.InitialCorners(silent);
  for (CPencilGridCell& cell : net.gridCells) cell.cell.kind = CPencilCell::Quiet;
  net.GridCell(1, 1).cell.kind = CPencilCell::Busy;
}

inline std::vector<CPencilEdgeNode*> Nodes(const CPencilEdge& edge) {
  std::vector<CPencilEdgeNode*> nodes;
  if (edge.Empty()) return nodes;
  for (CPencilEdgeNode* n = edge.first;; n = n->next) {
    nodes.push_back(n);
    if (n == edge.last) break;
  }
  return nodes;
}

}  // namespace pencil_testing
