/*
 * Answers plan-view distance queries by feeding segments and arcs to small visitors that keep a
 * running result. The signed queries track the nearest distance and a signed count of crossings
 * above the point, and the count decides the sign at the end. Tool box sets are walked through
 * their grid cells when built, while profile lists and area loops are walked directly. Nearest
 * distances start at the caller's limit, so a result of that size means nothing closer was found.
 * Vertical arcs add nothing to any of these results.
 */
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/GridVal.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Runtime/NumericHelpers.h"

namespace {
constexpr float kReachMargin = 0.0001f;
CVector2d Plan(const CVector3f& p) { return {p.x, p.y}; }
}  // namespace

// Both values must change together: the square is what gets compared, and the root is what
// CellQuery and Signed read. An element exactly at the limit changes nothing.
void CSignedDistanceVisitor::Nearest(double d2) {
  if (d2 < distanceSquared) {
    distanceSquared = d2;
    distance = std::sqrt(d2);
  }
}

// A crossing exactly at the point's own height is not counted.
void CSignedDistanceVisitor::Cross(double y, int sense, int tag) {
  if (!(y > point.y)) return;
  crossings += sense;
  if (keepsNearestCrossing && y < nearestY) {
    nearestY = y;
    nearestTag = tag;
  }
}

void CSignedDistanceVisitor::AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag) {
  const CVector2d a = Plan(p0), b = Plan(p1);
  if (distance != 0.0) Nearest(CSegment2d(a, b).Closest(point).distanceSquared);
  const double px = point.x;
  // An end lying on the ray counts as left of it, so a vertex shared by two segments is counted
  // once. With px = 5, the segment from x = 3 to 5 gives no crossing and the one from 5 to 8 gives
  // +1. Vertical segments never cross, which also keeps the division below from dividing by zero.
  if ((a.x > px) == (b.x > px)) return;
  const double t = (px - a.x) / (b.x - a.x);
  const double y = a.y == b.y ? a.y : (1.0 - t) * a.y + t * b.y;
  Cross(y, a.x <= px ? 1 : -1, tag);
}

void CSignedDistanceVisitor::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                    const CVector3f& end, bool, int tag) {
  const CArc2d arc = ElementArc(clockwise, Plan(start), Plan(centre), Plan(end));
  Nearest(arc.Closest(point).distanceSquared);
  const double px = point.x, cx = arc.centre.x, cy = arc.centre.y, r = arc.radius;
  const CVector2d& s = arc.start;
  const CVector2d& e = arc.end;
  const double h = SafeSqrt(r * r - (px - cx) * (px - cx));
  if ((s.x > px) != (e.x > px)) {
    // Clockwise motion runs to the right over the upper half of the circle and to the left under
    // the lower half. For centre (0, 0), radius 5 and px = 3, a clockwise arc from (-5, 0) to (5,
    // 0) crosses at y = 4 with sense +1.
    const double y = ((s.x < e.x) == clockwise) ? cy + h : cy - h;
    Cross(y, s.x <= px ? 1 : -1, tag);
    return;
  }
  if ((s.y - cy > 0.0) == (e.y - cy > 0.0)) return;
  // With one end above the centre and one below, the arc passes the circle's rightmost or leftmost
  // point, and lo to hi is the x range it covers twice. Clockwise from (3, 4) to (3, -4) about the
  // origin gives 3 to 5; at px = 4 it crosses at y = 3 with +1 and at y = -3 with -1. A point
  // between the two sees only the upper one.
  const bool rightmost = clockwise == (s.y - cy > 0.0);
  double lo, hi;
  if (rightmost) {
    lo = std::max(s.x, e.x);
    hi = cx + r;
  } else {
    lo = cx - r;
    hi = std::min(s.x, e.x);
  }
  if (lo > hi || (lo > px) == (hi > px)) return;
  Cross(cy + h, clockwise ? 1 : -1, tag);
  Cross(cy - h, clockwise ? -1 : 1, tag);
}

// The band must follow the whole ray, not just surround the point, or distant crossings would be
// missed and the sign would be wrong.
CToolBoxCellQuery CSignedDistanceVisitor::CellQuery() const {
  const CVector2f p = ToVector2f(point);
  return {p, CVector2f(p.x, static_cast<float>(rayTop)), static_cast<float>(std::max(distance, 1.0))};
}

// Testing against 0 rather than 1 matters because the remainder of a negative odd count is -1.
// Inside two nested profiles the count is 2 or 0, so the point is outside.
double CSignedDistanceVisitor::Signed() const { return crossings % 2 != 0 ? distance : -distance; }

// The top must lie above every element: ymax = 250 gives 1250, and ymax = -40 gives 1000.
double SignedDistanceRayTop(const ToolBoxSet& set) { return std::max(static_cast<double>(set.box.ymax), 0.0) + 1000.0; }

double SignedDistanceToToolBoxSet(const CVector2d& point, double limit, ToolBoxSet* set) {
  CSignedDistanceVisitor visitor(point, limit, SignedDistanceRayTop(*set));
  // The stamped walk is required here: an element spanning several cells and counted twice would
  // flip the parity. The stamps live in the set, so only one such query may run on it at a time.
  TraverseToolBoxCells(visitor, set, -1);
  return visitor.Signed();
}

// In a raw set, using the polyline count as modulus picks out one polyline: with 3 polylines, tag
// 7 = 1 + 3 x 2 belongs to polyline 1. A built set that is not tagged reports tag 0 for
// everything, so only residue 0 matches. The modulus must not be zero.
double GroupSignedDistanceToToolBoxSet(const CVector2d& point, double limit, ToolBoxSet* set, int modulus,
                                       int residue) {
  CGroupSignedDistanceVisitor visitor(point, limit, SignedDistanceRayTop(*set), modulus, residue);
  TraverseToolBoxCells(visitor, set, -1);
  return visitor.Signed();
}

double GroupSignedDistanceToToolBoxSet(const CVector2f& point, double limit, ToolBoxSet* set, int modulus,
                                       int residue) {
  return GroupSignedDistanceToToolBoxSet(ToVector2d(point), limit, set, modulus, residue);
}

double SignedDistanceToToolBoxSetWithTag(const CVector2d& point, double limit, ToolBoxSet* set, int* tagOut) {
  CSignedDistanceTagVisitor visitor(point, limit, SignedDistanceRayTop(*set));
  TraverseToolBoxCells(visitor, set, -1);
  const bool inside = visitor.crossings % 2 != 0;
  // An element outside may itself carry tag 0, so the sign of the distance, not the tag, tells
  // inside from outside.
  if (tagOut) *tagOut = inside ? 0 : visitor.nearestTag;
  return visitor.Signed();
}

double SignedDistanceToProfiles(const CVector2f& point, const CMsArrayView& points, std::span<CGridCCursor> polylines) {
  // The ray top is a dummy, since only CellQuery reads it and this walk uses no cells. An empty
  // list gives -1000.
  CSignedDistanceVisitor visitor(ToVector2d(point), 1000.0, -1.0);
  for (CGridCCursor& polyline : polylines) {
    const int count = polyline.Count();
    if (count < 2 || (polyline.tag != 30 && polyline.tag != 31)) continue;
    bool continuesPrevious = false;
    auto at = [&](int j) { return points.Get(GridVal::Index(polyline.GetVertex(j))); };
    for (int j = 1; j < count; ++j) {
      const CGridVal w = polyline.GetVertex(j);
      if (ToolBoxWalk::IsCentreWord(w)) {
        if (GridVal::IsPlanarArcCentre(w))
          visitor.AddArc(GridVal::Kind(w) == GridVal::kClockwiseCentre, at(j - 1), at(j), at(j + 1),
                         continuesPrevious, 0);
        ++j;
      } else {
        visitor.AddSegment(at(j - 1), at(j), continuesPrevious, 0);
      }
      continuesPrevious = true;
    }
  }
  return visitor.Signed();
}

double SignedDistanceToLinearEntity(const CVector2f& point, const CTessLinearBase& entity) {
  std::vector<CGridCCursor> cursors;
  cursors.reserve(entity.polylines.size());
  for (const GridC& polyline : entity.polylines) cursors.emplace_back(polyline);
  return SignedDistanceToProfiles(point, entity.points.View(), cursors);
}

CAreaLoopDistance SignedDistanceToLoops(const EvaTessToolpathAreaClear& set, const CVector2d& point) {
  const double limit = set.tolerance + 1.0;
  // Any nonzero winding counts as inside here, unlike the parity used by Signed: a count of 2 is
  // inside.
  auto valueOf = [](const CSignedDistanceVisitor& v) {
    const double d = std::sqrt(v.distanceSquared);
    return v.crossings != 0 ? d : -d;
  };
  const CAreaClearToolpath& toolpath = set.toolpath;
  if (set.bridges.empty()) {
    CSignedDistanceVisitor visitor(point, limit, -1.0);
    for (int i = 0; i < static_cast<int>(toolpath.polylines.size()); ++i) {
      const int tag = toolpath.polylines[i].tag;
      if (tag != 30 && tag != 31) continue;
      const int n = toolpath.polylines[i].count;
      // Equal start and end positions walk the closed polyline once round; with n = 5 the walk
      // wraps from 4 to 0 and stops at 4.
      WalkAreaClearToolpath(toolpath, visitor, i, n - 1, n - 1, 0);
    }
    return {0, valueOf(visitor)};
  }
  CAreaLoopDistance best{0, 0.0};
  for (int k = 0; k < static_cast<int>(set.faces.size()); ++k) {
    const auto& loop = set.faces[k];
    const int m = static_cast<int>(loop.size());
    double value = -limit;
    if (m > 0) {
      CSignedDistanceVisitor visitor(point, limit, -1.0);
      for (int j = 0; j < m; ++j) {
        const CAreaClearFaceStep& previous = loop[j == 0 ? m - 1 : j - 1];
        const CAreaClearBridge& node = set.bridges[loop[j].bridge];
        WalkAreaClearEdge(toolpath, visitor, set.bridges[previous.bridge], previous.forward, node, loop[j].forward, k);
        const CAreaClearBridgeEnd& from = loop[j].forward ? node.a : node.b;
        const CAreaClearBridgeEnd& to = loop[j].forward ? node.b : node.a;
        // The edge walk stops where the loop reaches the bridge, so the bridge itself must be
        // added to close the outline; a gap would spoil the winding count.
        visitor.AddSegment(CVector3f(from.x, from.y, 0.0f), CVector3f(to.x, to.y, 0.0f), false, k);
      }
      value = valueOf(visitor);
    }
    // The first loop always replaces the initial 0.0, which would otherwise beat every negative
    // value. Equal values keep the earlier loop.
    if (k == 0 || value > best.signedDistance) best = {k, value};
  }
  return best;
}

void CExcludingGroupDistanceVisitor::AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag) {
  if (TagResidue(tag, modulus) == residue) return;
  const double d2 = CSegment2d(Plan(p0), Plan(p1)).Closest(point).distanceSquared;
  if (d2 < distanceSquared) {
    distanceSquared = d2;
    distance = std::sqrt(d2);
  }
}

void CExcludingGroupDistanceVisitor::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                            const CVector3f& end, bool, int tag) {
  if (TagResidue(tag, modulus) == residue) return;
  const double d2 = ElementArc(clockwise, Plan(start), Plan(centre), Plan(end)).Closest(point).distanceSquared;
  if (d2 < distanceSquared) {
    distanceSquared = d2;
    distance = std::sqrt(d2);
  }
}

CToolBoxCellQuery CExcludingGroupDistanceVisitor::CellQuery() const {
  const CVector2f p = ToVector2f(point);
  // The margin keeps rounding to float from shrinking the reach below the true limit.
  return {p, p, static_cast<float>(std::sqrt(distanceSquared) + kReachMargin)};
}

void CFarthestDistanceVisitor::Raise(const CVector2d& q) {
  const CVector2d d = q - point;
  maxDistanceSquared = std::max(maxDistanceSquared, d.Dot(d));
}

void CFarthestDistanceVisitor::AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int) {
  // A continuing element starts at the previous one's end, which has already been measured. The
  // farthest point of a segment is always one of its ends.
  if (!continuesPrevious) Raise(Plan(p0));
  Raise(Plan(p1));
}

void CFarthestDistanceVisitor::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                      const CVector3f& end, bool continuesPrevious, int) {
  if (!continuesPrevious) Raise(Plan(start));
  Raise(Plan(end));
  const CArc2d arc = ElementArc(clockwise, Plan(start), Plan(centre), Plan(end));
  const CVector2d away = arc.centre - point;
  const double g = std::sqrt(away.Dot(away));
  if (g == 0.0) return;
  // The farthest point of the full circle lies beyond the centre as seen from the query point.
  // From (0, 0) with centre (3, 4) and radius 5 it is (6, 8), at distance 10. It counts only if
  // the arc reaches it.
  const double f = arc.FractionOf(arc.centre + away * (arc.radius / g));
  if (f >= 0.0 && f <= 1.0) Raise(arc.PointAtFraction(f));
}

double DistanceToToolBoxSetExcludingGroup(const CVector2f& point, double limit, ToolBoxSet* set, int modulus,
                                          int residue) {
  CExcludingGroupDistanceVisitor visitor(ToVector2d(point), limit, modulus, residue);
  TraverseToolBoxCells(visitor, set, -1);
  return visitor.distance;
}

double MaxDistanceToToolBoxSet(const CVector2d& point, ToolBoxSet* set) {
  CFarthestDistanceVisitor visitor(point);
  // The farthest element can be in any cell, so a band around the point would not do. A raw set
  // that has released its source has nothing left to walk and yields 0.
  TraverseToolBoxSet(visitor, set, -1, CQuaternion(), false);
  return std::sqrt(visitor.maxDistanceSquared);
}
