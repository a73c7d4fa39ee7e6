#pragma once
// The linking plan over a generated part for the fragment linker's tests and benchmarks: the cutter drops of
// a real machining box set, the plan's output collected in order, raster passes laid on the part at the
// brute-force height of the plan's cutter, and the independent checks of what the linker wrote.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LinkMovementFixtures.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "ToolpathTestSupport.h"

namespace linker_testing {

class MeshLinkerHost : public FragLinkerHost {
public:
  MeshLinkerHost(link_testing::LinkPart& part, const LinkParameters& parameters) : part_(part) {
    link = parameters;
    double top = -1e30;
    for (const auto& t : part.Triangles())
      for (const auto& v : t.p) top = std::max(top, double(v.z));
    surfacesTop = top;
  }
  CEntityDatabase* Database() const override { return part_.Settings().Database(); }
  const CCutterShape& PlanCutter() const override { return part_.Settings().PlanCutter(); }
  const CCutterShape& LinkCutter() const override { return part_.Settings().LinkCutter(); }
  CCutterLocation DropPlanCutter(const CCutterLocation& from) const override {
    return part_.Settings().DropPlanCutter(from);
  }
  CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const override {
    return part_.Settings().DropLinkCutterOnSurfaces(from);
  }
  double SurfaceRampTangentFactor() const override { return 0.0; }
  double SurfacesTopZ(const CRotationAngles&) const override { return surfacesTop; }
  void TrimPassesToBoundaries(const EntityList& keys, CProgressScope&) override {
    for (const CEntityKey k : keys) output.push_back(k);
    if (!keys.IsEmpty()) batchEnds.push_back(output.size());
  }
  void AddInaccessiblePass(CEntityKey key) override { inaccessible.push_back(key); }
  CVector2d NearestExtensionBoundaryPoint(const CVector2d& p) const override {
    return extensionPoint ? *extensionPoint : p;
  }
  bool IsNearTrimBoundary(const CVector2d&) const override { return false; }

  double surfacesTop = 0.0;
  // The core roughing extension boundary, one point of it; the query point itself when unset.
  std::optional<CVector2d> extensionPoint;
  std::vector<CEntityKey> output;
  // Where each non-empty hand-over ended in output: with fewer than 1000 keys a chain, a Z clearance each.
  std::vector<std::size_t> batchEnds;
  std::vector<CEntityKey> inaccessible;

private:
  link_testing::LinkPart& part_;
};

// A point of a written move, with what it belongs to.
struct MovePoint {
  CVector3d p;
  std::string what;
};

// Points every `step` along a walked move: lines, horizontal arcs (helices included) and vertical arcs the
// short way round their centre.
inline void SampleFragMove(const FragMove& m, double step, std::vector<CVector3d>& out) {
  const CVector3d a = m.start, b = m.end;
  if (m.planarArc) {
    const CVector3d c = m.centre;
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    const double b0 = std::atan2(a.y - c.y, a.x - c.x), b1 = std::atan2(b.y - c.y, b.x - c.x);
    double sweep = b1 - b0;
    if (m.clockwise) {
      while (sweep >= 0.0) sweep -= 2.0 * M_PI;
    } else {
      while (sweep <= 0.0) sweep += 2.0 * M_PI;
    }
    if (a.x == b.x && a.y == b.y) sweep = m.clockwise ? -2.0 * M_PI : 2.0 * M_PI;
    const int k = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) * r / step)));
    for (int i = 0; i <= k; ++i) {
      const double t = double(i) / k, ang = b0 + sweep * t;
      out.push_back({c.x + r * std::cos(ang), c.y + r * std::sin(ang), a.z + (b.z - a.z) * t});
    }
    return;
  }
  if (m.verticalArc) {
    const CVector3d c = m.centre, u = a - c, w = b - c;
    const double ru = std::sqrt(u.Dot(u)), rw = std::sqrt(w.Dot(w));
    const CVector3d eu = u / (ru == 0.0 ? 1.0 : ru);
    CVector3d n = w - eu * w.Dot(eu);
    const double nl = std::sqrt(n.Dot(n));
    const double angle = std::atan2(nl, w.Dot(eu));
    n = n / (nl == 0.0 ? 1.0 : nl);
    const int k = std::max(1, static_cast<int>(std::ceil(angle * std::max(ru, rw) / step)));
    for (int i = 0; i <= k; ++i) {
      const double t = double(i) / k, ang = angle * t, r = ru + (rw - ru) * t;
      out.push_back(c + (eu * std::cos(ang) + n * std::sin(ang)) * r);
    }
    return;
  }
  const double len = std::sqrt((b - a).Dot(b - a));
  const int k = std::max(1, static_cast<int>(std::ceil(len / step)));
  for (int i = 0; i <= k; ++i) out.push_back(a + (b - a) * (double(i) / k));
}

// The walked moves of one fragment.
inline std::vector<FragMove> FragMoves(const EvaToolpathFrag& frag) {
  std::vector<FragMove> moves;
  ToolpathMoveIterator it;
  it.Open(frag, false);
  do {
    if (it.move.valid) moves.push_back(it.move);
  } while (it.Next());
  return moves;
}

}  // namespace linker_testing
