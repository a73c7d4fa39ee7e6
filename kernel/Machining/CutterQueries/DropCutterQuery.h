#pragma once
// One drop of a vertical cutter at a plan position (x, y): the tool-tip height at which the cutter rests on the
// elements offered to it. Every primitive only raises z, and takes the contact point, normal and kind of the
// element that raised it; a tie keeps the earlier contact. Nothing here allocates or locks.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterContact.h"
#include "Geometry/Curves/CutterShape.h"

struct CAreaEdge;
struct CAreaEdgeWalker;

struct CDropCutterQuery {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;  // in: the lowest height of interest; out: the resting height of the tip
  CVector3d contactPoint;
  CVector3d contactNormal{0.0, 0.0, 1.0};  // from the model towards the cutter
  const CCutterShape* cutter = nullptr;
  // Walk the facet lists for any cutter, with no pre-pass of the own cell and no smoothing patch.
  bool alwaysFacets = false;
  bool smoothing = false;
  int32_t profileSegment = 0;  // the profile table interval of the contact; 0 for the flat and the corner
  bool onCornerArc = false;
  bool onBulge = false;

  CDropCutterQuery() = default;
  // A query at (x, y) from start height z: the contact at (x, y, z) with the normal (0, 0, 1).
  CDropCutterQuery(double x, double y, double z, const CCutterShape& cutter);

  // -1 beyond the cutter's reach (the radius of the last table point), else the profile height there.
  double ReachHeight(double d2) const;
  // False when nothing inside the box can raise the cutter; an empty box may.
  bool BoxCanRaise(const CBox3f& box) const;

  // `forSmoothing` enables the cutting part only when it equals the smoothing flag; `inclusive` searches the
  // table so that a point on a table radius belongs to the piece beyond it.
  void DropOnVertex(const CVector3f& p, bool forSmoothing, bool inclusive);
  // `tableOnly`: only the tabled profile beyond the corner is tested (when the table has two points or more).
  void DropOnEdge(const CVector3f& p, const CVector3f& q, bool tableOnly);
  void DropOnFacet(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, bool tableOnly);
  // The edge of an area's edge record, with the smoothing marks of its flag word deciding what is tested.
  void DropOnEdgeRecord(const CAreaEdge& record, bool forceTableOnly);
  // The facet of a walker set from an edge record; without smoothing the plain facet drop.
  void DropAtAreaEdge(const CAreaEdgeWalker& view, bool skipShove);
  // The smoothing patch of a facet as the tool surface itself; false when (x, y) does not lie on it.
  bool ShoveOnQuadric(const CVector3f& v0, const CVector3f& v1, const CVector3f& v2, float shift0, float height0,
                      float shift1, float height1, float shift2, float height2);
  // The height found with the bulged bottom becomes the real cutter's height at that contact.
  void CorrectCornerContact(bool keepNormal);

  // True when the cutter is a ball without a bulge and no point at height `top` whose squared plan distance from
  // the axis is at least `d2` can raise it above z: no contact lifts a ball above an element's top less the
  // ball's underside at the element's nearest point (every tabled piece stands at least the corner radius high).
  // A walk asks this before an element's full drop; most elements it offers lie too low. The margin covers the
  // rounding of the element drops' closed forms.
  bool BallClears(double top, double d2) const {
    if (!PlainBall()) return false;
    const double c = cutter->cornerRadius;
    const double rise = top - z + 1e-9 * (1.0 + std::abs(top) + std::abs(z));
    return !(rise > 0.0) || (rise < c && d2 >= rise * (2.0 * c - rise));
  }
  // The same for the edge p-q from the nearest point of its plan box, which comes no nearer the axis than the
  // edge: no division, and the edge drop makes the exact test.
  bool BallClearsEdge(const CVector3f& p, const CVector3f& q) const {
    const auto [xLo, xHi] = std::minmax(p.x, q.x);
    const auto [yLo, yHi] = std::minmax(p.y, q.y);
    return BallClears(std::max(p.z, q.z), PlanBoxDistanceSquared(xLo, xHi, yLo, yHi));
  }
  // The squared plan distance from the axis to the nearest point of a plan box.
  double PlanBoxDistanceSquared(float xLo, float xHi, float yLo, float yHi) const {
    const double dx = std::max({double(xLo) - x, x - double(xHi), 0.0});
    const double dy = std::max({double(yLo) - y, y - double(yHi), 0.0});
    return dx * dx + dy * dy;
  }

  bool RaiseTo(double h, bool bulge);
  void SetContact(const CVector3d& point, const CVector3d& normal, int32_t segment, bool corner);

private:
  bool PlainBall() const { return cutter->kind == CCutterShape::Ball && cutter->bulgeDepth == 0.0; }
  // Raises to h with the contact when h lies strictly above z.
  void Raise(double h, const CVector3d& point, const CVector3d& normal, int32_t segment, bool corner, bool bulge);
  int32_t StartIndex(int32_t i, bool tableOnly) const;
};

// A tool position with its packed contact, the form in which a drop is handed on.
struct CCutterLocation {
  CVector3d tip;
  CCutterContact contact;

  CCutterLocation() = default;
  explicit CCutterLocation(const CDropCutterQuery& query);
};
