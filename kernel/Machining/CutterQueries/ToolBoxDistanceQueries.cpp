/*
 * Finds the least distance from a point, segment or arc to the elements of a tool box set, either
 * in plan or in 3D with scaled heights. An entry function builds a visitor from the query and the
 * limit, runs a cell traversal with it, and reads the answer from the visitor's best. The
 * visitor's CellQuery tells the traversal which plan line to follow and how far to look around it;
 * AddSegment and AddArc offer candidate distances to best. For segment and arc queries the
 * parameter t runs along the query, 0 at its start and 1 at its end, not along the element.
 */
#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"

#include <cmath>

#include "Geometry/Interpolation.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Runtime/NumericHelpers.h"

namespace {
// Added to the best distance when a reach is formed. Query points and reach go to the walk as
// floats, so an element lying right at the best distance would otherwise depend on rounding.
constexpr float kReachMargin = 0.0001f;

// Only the height is scaled, so plan positions and therefore cells stay the same. With zScale 0.5,
// two points 4 apart in height count as 2 apart.
CVector3d Scaled(const CVector3f& p, double zScale) {
  CVector3d q = ToVector3d(p);
  if (zScale != 1.0) q.z *= zScale;
  return q;
}
CVector2d Plan(const CVector3f& p) { return {p.x, p.y}; }
CVector2f PlanF(const CVector2d& p) { return ToVector2f(p); }
CVector2f PlanF(const CVector3d& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
}  // namespace

// -1 is a marker, not a length, and has to come through exactly: adding the margin would turn it
// into -0.9999, which no longer compares equal to -1.
float ToolBoxReach(double distance, double extra) {
  if (distance == -1.0) return -1.0f;
  return static_cast<float>(distance + extra);
}

// The farthest the arc gets from the midpoint of its chord. With radius 5 and a chord of length 6
// the centre is 4 from the midpoint, so the short arc gives 5 - 4 = 1 and the long one 5 + 4 = 9.
// At exactly half a circle toMid is 0 and both branches give the radius.
double ArcChordDeviation(const CArc2d& arc) {
  const CVector2d m = Midpoint2d(arc.start, arc.end);
  const double toMid = std::sqrt((m - arc.centre).Dot(m - arc.centre));
  // Up to half a circle the arc bulges by the sagitta; beyond, its far side lies past the centre.
  return arc.Sweep() <= kPi ? arc.radius - toMid : arc.radius + toMid;
}

// ---- point queries

void CPointDistanceVisitor3d::AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag) {
  const CClosestParam c = CSegment3d(Scaled(p0, zScale), Scaled(p1, zScale)).Closest(point);
  best.Take(c.t, c.distanceSquared, tag);
}

// A point query is a line with both ends the same. Searching in plan is enough for a 3D distance,
// as the plan distance between two points is never more than their 3D distance.
CToolBoxCellQuery CPointDistanceVisitor3d::CellQuery() const {
  // A limit of -1 caps at 1 (its square): the walk must reach as far.
  return {PlanF(point), PlanF(point), static_cast<float>(std::sqrt(best.distanceSquared) + kReachMargin)};
}

void CPointDistanceVisitor2d::AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag) {
  if (!Passes(tag)) return;
  const CClosestParam c = CSegment2d(Plan(p0), Plan(p1)).Closest(point);
  best.Take(c.t, c.distanceSquared, tag);
}

void CPointDistanceVisitor2d::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                     const CVector3f& end, bool, int tag) {
  if (!Passes(tag)) return;
  const CClosestParam c = ElementArc(clockwise, Plan(start), Plan(centre), Plan(end)).Closest(point);
  best.Take(c.t, c.distanceSquared, tag);
}

// The reach is formed from the squared distance, as in the 3D point query, and not through
// ToolBoxReach, so the -1 marker is not handed on from here.
CToolBoxCellQuery CPointDistanceVisitor2d::CellQuery() const {
  return {PlanF(point), PlanF(point), static_cast<float>(std::sqrt(best.distanceSquared) + kReachMargin)};
}

// ---- segment queries

CSegmentDistanceVisitor3d::CSegmentDistanceVisitor3d(const CVector3d& a, const CVector3d& b, double limit,
                                                     double zScale_)
    : zScale(zScale_), best(limit, true) {
  // The query takes the same height scale here as the elements do in AddSegment; scaling just one
  // of them would compare heights in different units.
  CVector3d sa = a, sb = b;
  if (zScale != 1.0) {
    sa.z *= zScale;
    sb.z *= zScale;
  }
  query = CSegment3d(sa, sb);
}

void CSegmentDistanceVisitor3d::AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag) {
  if (filtered && TagResidue(tag, modulus) != residue) return;
  const CClosestParam c = query.ClosestToSegment(CSegment3d(Scaled(p0, zScale), Scaled(p1, zScale)));
  // The ends are copied only when best accepts the candidate, and as the element holds them,
  // without the height scale. outEnd is filled only together with outStart.
  if (best.Take(c.t, c.distanceSquared, tag) && outStart) {
    *outStart = p0;
    if (outEnd) *outEnd = p1;
  }
}

CToolBoxCellQuery CSegmentDistanceVisitor3d::CellQuery() const {
  return {PlanF(query.p0), PlanF(query.p1), ToolBoxReach(best.distance, kReachMargin)};
}

void CSegmentDistanceVisitor2d::AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag) {
  const CClosestParam c = query.ClosestToSegment(CSegment2d(Plan(p0), Plan(p1)));
  if (best.Take(c.t, c.distanceSquared, tag) && outStart) {
    *outStart = p0;
    if (outEnd) *outEnd = p1;
  }
}

CToolBoxCellQuery CSegmentDistanceVisitor2d::CellQuery() const {
  return {PlanF(query.p0), PlanF(query.p1), ToolBoxReach(best.distance, kReachMargin)};
}

// Plan distance from the query segment to one element, for tags of the wanted residue; a residue
// of -1 lets every tag through.
void CTaggedSegmentDistanceVisitor2d::AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag) {
  if (residue != -1 && TagResidue(tag, modulus) != residue) return;
  const CSegment2d e(Plan(p0), Plan(p1));
  const CSegment2d& q = query;
  if (q.lengthSquared != 0.0) {
    const CVector2d n = PerpLeft(q.dir);
    const double c = n.Dot(q.p0);
    // True when the element's ends lie on different sides of the query's line, an end on the line
    // counting as not below c. For the query (0,0) to (10,0), an element from (4,-1) to (4,2) goes
    // this way, while one from (4,1) to (6,3) falls through to the end tests below.
    if ((n.Dot(e.p0) < c) != (n.Dot(e.p1) < c)) {
      const CClosestParam r = q.ClosestToSegment(e);
      best.Take(r.t, r.distanceSquared, tag);
      return;
    }
  }
  // Two segments that do not cross are nearest at an end of one of them, so the four ends are
  // enough. For the element (4,1) to (6,3) above, its first end wins with distance 1 at t = 0.4.
  CClosestParam r = q.Closest(e.p0);
  best.Take(r.t, r.distanceSquared, tag);
  if (!(p0 == p1)) {
    r = q.Closest(e.p1);
    best.Take(r.t, r.distanceSquared, tag);
  }
  best.Take(0.0, e.Closest(q.p0).distanceSquared, tag);
  best.Take(1.0, e.Closest(q.p1).distanceSquared, tag);
}

void CTaggedSegmentDistanceVisitor2d::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                             const CVector3f& end, bool, int tag) {
  if (residue != -1 && TagResidue(tag, modulus) != residue) return;
  const CArc2d a = ElementArc(clockwise, Plan(start), Plan(centre), Plan(end));
  const CSegment2d& q = query;
  CClosestParam r = q.Closest(a.start);
  best.Take(r.t, r.distanceSquared, tag);
  r = q.Closest(a.end);
  best.Take(r.t, r.distanceSquared, tag);
  best.Take(0.0, a.Closest(q.p0).distanceSquared, tag);
  best.Take(1.0, a.Closest(q.p1).distanceSquared, tag);
  // Where the segment passes beside the circle, the nearest place can be the foot of the
  // perpendicular from the centre. The range test keeps the interpolation from running past the
  // segment's ends.
  const double tc = q.ProjectParameter(a.centre);
  if (tc >= 0.0 && tc <= 1.0) best.Take(tc, a.Closest(LerpVector2d(tc, q.p0, q.p1)).distanceSquared, tag);
  const auto [tm, disc] = q.CircleParameters(a.centre, a.radius);
  if (disc > 0.0) {
    const double s = SafeSqrt(disc);
    if (tm - s >= 0.0 && tm - s <= 1.0) best.Take(tm - s, a.Closest(q.PointAt(tm - s)).distanceSquared, tag);
    else if (tm + s >= 0.0 && tm + s <= 1.0) best.Take(tm + s, a.Closest(q.PointAt(tm + s)).distanceSquared, tag);
  }
}

CToolBoxCellQuery CTaggedSegmentDistanceVisitor2d::CellQuery() const {
  return {PlanF(query.p0), PlanF(query.p1), ToolBoxReach(best.distance, kReachMargin)};
}

// ---- arc query

void CArcDistanceVisitor::AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag) {
  if (residue != -1 && TagResidue(tag, modulus) != residue) return;
  const CSegment2d e(Plan(p0), Plan(p1));
  const CArc2d& q = query;
  // Measures from a point of the element to the query arc, so that the parameter stored is the
  // arc's and not the element's.
  auto offer = [&](const CVector2d& x) {
    const CClosestParam r = q.Closest(x);
    best.Take(r.t, r.distanceSquared, tag);
  };
  offer(e.p0);
  offer(e.p1);
  // Here the roles swap: the query's own ends are measured to the element, so their parameters are
  // known to be 0 and 1.
  best.Take(0.0, e.Closest(q.start).distanceSquared, tag);
  best.Take(1.0, e.Closest(q.end).distanceSquared, tag);
  const double tc = e.ProjectParameter(q.centre);
  if (tc >= 0.0 && tc <= 1.0) offer(LerpVector2d(tc, e.p0, e.p1));
  const auto [tm, disc] = e.CircleParameters(q.centre, q.radius);
  if (disc > 0.0) {
    const double s = SafeSqrt(disc);
    if (tm - s >= 0.0 && tm - s <= 1.0) offer(e.PointAt(tm - s));
    else if (tm + s >= 0.0 && tm + s <= 1.0) offer(e.PointAt(tm + s));
  }
}

void CArcDistanceVisitor::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                 const CVector3f& end, bool, int tag) {
  if (residue != -1 && TagResidue(tag, modulus) != residue) return;
  const CArc2d a = ElementArc(clockwise, Plan(start), Plan(centre), Plan(end));
  const CArc2d& q = query;
  auto offer = [&](const CVector2d& x) {
    const CClosestParam r = q.Closest(x);
    best.Take(r.t, r.distanceSquared, tag);
  };
  // A fraction outside 0 to 1 names a place on the element's circle that the arc itself does not
  // cover, so it is dropped.
  auto offerOnA = [&](double f) {
    if (f >= 0.0 && f <= 1.0) offer(a.PointAtFraction(f));
  };
  offer(a.start);
  offer(a.end);
  offerOnA(a.FractionOf(q.centre));
  // Needed when the element's circle lies inside the query's. With the query centred at (0,0),
  // radius 10, and the element at (3,0), radius 2, the direction to the query's centre gives
  // (1,0), 9 away; going by way of (10,0) on the query gives (5,0), only 5 away.
  const double g = q.FractionOf(a.centre);
  if (g >= 0.0 && g <= 1.0) offerOnA(a.FractionOf(q.PointAtFraction(g)));
  offerOnA(a.FractionOf(q.start));
  offerOnA(a.FractionOf(q.end));
  CVector2d x1, x2;
  // The crossings belong to the full circles. offerOnA checks that the element covers the point,
  // and the query's Closest then measures to the arc, so a crossing off the query's sweep does not
  // count as contact.
  if (CircleCircleCrossings(x1, x2, q, a)) {
    offerOnA(a.FractionOf(x1));
    offerOnA(a.FractionOf(x2));
  }
}

CToolBoxCellQuery CArcDistanceVisitor::CellQuery() const {
  // The walk follows the chord; widened by how far the arc strays from it, it meets all that is near the arc.
  const float reach = best.distance == -1.0 ? -1.0f
                                            : static_cast<float>(best.distance + kReachMargin + ArcChordDeviation(query));
  return {PlanF(query.start), PlanF(query.end), reach};
}

// ---- entries

double DistanceToToolBoxSet3d(const CVector3d& point, double limit, ToolBoxSet* set, double zScale) {
  CPointDistanceVisitor3d visitor(point, limit, zScale);
  TraverseToolBoxCells(visitor, set, -1);
  return visitor.best.distance;
}

double DistanceToBuiltToolBoxSet3dShared(const CVector3d& point, double limit, ToolBoxSet* set, double zScale) {
  CPointDistanceVisitor3d visitor(point, limit, zScale);
  TraverseToolBoxCells<CPointDistanceVisitor3d, false>(visitor, set, -1);
  return visitor.best.distance;
}

double DistanceToToolBoxSet2d(const CVector2d& point, double limit, ToolBoxSet* set, int modulus, int residue,
                              int* tagOut) {
  CPointDistanceVisitor2d visitor(point, limit, modulus, residue);
  TraverseToolBoxCells(visitor, set, -1);
  if (tagOut) *tagOut = visitor.best.nearestTag;
  return visitor.best.distance;
}

CToolBoxDistance SegmentDistanceToToolBoxSet3d(const CVector3d& a, const CVector3d& b, double limit, ToolBoxSet* set,
                                               double zScale, CVector3f* outStart, CVector3f* outEnd) {
  // A query of no length has no direction and goes to the point query; 0.5 stands in as its
  // parameter.
  if (a == b) return {DistanceToToolBoxSet3d(a, limit, set, zScale), 0.5};
  CSegmentDistanceVisitor3d visitor(a, b, limit, zScale);
  visitor.outStart = outStart;
  visitor.outEnd = outEnd;
  TraverseToolBoxCells(visitor, set, -1);
  return {visitor.best.distance, visitor.best.t};
}

CToolBoxDistance SegmentDistanceToBuiltToolBoxSet3d(const CVector3d& a, const CVector3d& b, double limit,
                                                    ToolBoxSet* set, double zScale, CToolBoxOwnMarks& marks) {
  // The caller's marks are used only by the segment walk below, not by the point query.
  if (a == b) return {DistanceToBuiltToolBoxSet3dShared(a, limit, set, zScale), 0.5};
  CSegmentDistanceVisitor3d visitor(a, b, limit, zScale);
  TraverseBuiltToolBoxCells(visitor, set, -1, marks);
  return {visitor.best.distance, visitor.best.t};
}

CToolBoxDistance SegmentDistanceToToolBoxSet2d(const CVector2d& a, const CVector2d& b, double limit, ToolBoxSet* set,
                                               CVector3f* outStart, CVector3f* outEnd) {
  CSegmentDistanceVisitor2d visitor(a, b, limit);
  visitor.outStart = outStart;
  visitor.outEnd = outEnd;
  TraverseToolBoxCells(visitor, set, -1);
  return {visitor.best.distance, visitor.best.t};
}

CToolBoxDistance TaggedSegmentDistanceToToolBoxSet3d(const CVector3d& a, const CVector3d& b, double limit,
                                                     ToolBoxSet* set, double zScale, int modulus, int residue,
                                                     int* tagOut) {
  CTaggedSegmentDistanceVisitor3d visitor(a, b, limit, zScale);
  // Turns on the tag test in AddSegment; modulus and residue have no effect without it.
  visitor.filtered = true;
  visitor.modulus = modulus;
  visitor.residue = residue;
  TraverseToolBoxCells(visitor, set, -1);
  if (tagOut) *tagOut = visitor.best.nearestTag;
  return {visitor.best.distance, visitor.best.t};
}

CToolBoxDistance TaggedSegmentDistanceToToolBoxSet2d(const CVector2d& a, const CVector2d& b, double limit,
                                                     ToolBoxSet* set, int modulus, int residue, int* tagOut) {
  // The tag filter and tagOut go along to the point query, so a query of no length obeys the same
  // residue.
  if (a == b) return {DistanceToToolBoxSet2d(a, limit, set, modulus, residue, tagOut), 0.5};
  CTaggedSegmentDistanceVisitor2d visitor(a, b, limit, modulus, residue);
  TraverseToolBoxCells(visitor, set, -1);
  if (tagOut) *tagOut = visitor.best.nearestTag;
  return {visitor.best.distance, visitor.best.t};
}

CToolBoxDistance ArcDistanceToToolBoxSet(const CArc2d& arc, double limit, ToolBoxSet* set, int modulus, int residue,
                                         int* tagOut) {
  CArcDistanceVisitor visitor(arc, limit, modulus, residue);
  TraverseToolBoxCells(visitor, set, -1);
  if (tagOut) *tagOut = visitor.best.nearestTag;
  return {visitor.best.distance, visitor.best.t};
}
