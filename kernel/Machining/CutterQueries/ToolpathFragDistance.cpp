/*
 * Decides whether two toolpath frags lie within a limit of each other, and measures their distance
 * up to a little past that limit. Cheap tests come first: a box gap that proves the pair far, then
 * points on both frags that prove it near. A pair still undecided has a's moves walked one by one,
 * each querying the tool box set for the nearest item of b and then measuring against the stored
 * move behind that item. Item codes combine a vertex position with a frag number, so fragCount and
 * indexB must describe the very set that is searched.
 */
#include "Machining/CutterQueries/ToolpathFragDistance.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Interpolation.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"

namespace {

double Clamp01(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

double DistanceSquared(const CVector3d& p, const CVector3d& q, bool xyOnly) {
  const CVector3d d = p - q;
  return xyOnly ? d.x * d.x + d.y * d.y : d.Dot(d);
}

// A built set keeps the item codes in its cells only when it is tagged; otherwise every frag is walked.
template <class Visitor>
void RunQuery(Visitor& visitor, EvaToolBoxFrags& set) {
  if (set.built && !set.tagged) TraverseToolBoxSet(visitor, &set, -1, CQuaternion(), false);
  else TraverseToolBoxCells(visitor, &set, -1);
}

struct NearestItem {
  double distance = 0.0;
  double t = -1.0;
  int code = -1;
};

// All three visitors get the same fragCount and indexB, so that only items of that one frag count
// as hits. A planar arc is built from x and y alone even when xyOnly is false, which is why the
// caller measures again between points instead of using this distance as its result.
NearestItem NearestItemToMove(const FragMove& m, double reach, EvaToolBoxFrags& set, int fragCount, int indexB,
                              bool xyOnly) {
  if (m.planarArc) {
    CArcDistanceVisitor visitor(CArc2d({m.start.x, m.start.y}, {m.centre.x, m.centre.y}, {m.end.x, m.end.y},
                                       m.clockwise),
                                reach, fragCount, indexB);
    RunQuery(visitor, set);
    return {visitor.best.distance, visitor.best.t, visitor.best.nearestTag};
  }
  if (xyOnly) {
    CTaggedSegmentDistanceVisitor2d visitor({m.start.x, m.start.y}, {m.end.x, m.end.y}, reach, fragCount, indexB);
    RunQuery(visitor, set);
    return {visitor.best.distance, visitor.best.t, visitor.best.nearestTag};
  }
  CTaggedSegmentDistanceVisitor3d visitor(m.start, m.end, reach, -1.0);
  // This visitor takes its filter through fields, so they have to be set before the query runs.
  visitor.filtered = true;
  visitor.modulus = fragCount;
  visitor.residue = indexB;
  RunQuery(visitor, set);
  return {visitor.best.distance, visitor.best.t, visitor.best.nearestTag};
}

CVector3d PointOfMoveAt(const FragMove& m, double t, bool xyOnly) {
  if (m.planarArc) {
    const CArc2d arc({m.start.x, m.start.y}, {m.centre.x, m.centre.y}, {m.end.x, m.end.y}, m.clockwise);
    // Height on an arc changes linearly with the fraction travelled: from z 0 to z 4, t = 0.25
    // gives z 1.
    const CVector2d p = arc.PointAtFraction(t);
    return {p.x, p.y, LerpScalar(t, m.start.z, m.end.z)};
  }
  if (xyOnly)
    return {LerpScalar(t, m.start.x, m.end.x), LerpScalar(t, m.start.y, m.end.y), LerpScalar(t, m.start.z, m.end.z)};
  return LerpVector3d(m.start, m.end, t);
}

// The point nearest to p of the stored move of b that ends at vertex position `id`.
CVector3d NearestOnStoredMove(ToolpathMoveIterator& b, int id, const CVector3d& p) {
  CGridCCursor& cursor = b.Polyline();
  const CMsArrayView& points = b.Points();
  const int n = cursor.Count();
  // Position 0 ends no move, so an id outside 1 to n - 1 falls back to the closest existing
  // vertex.
  if (id < 1 || id >= n) return VertexPoint(points, cursor, std::clamp(id, 0, n - 1));
  const CGridVal before = cursor.GetVertex(id - 1);
  const CVector3d end = VertexPoint(points, cursor, id);
  // A centre word is stored between the two ends of its arc, so the move starts two positions
  // back: an arc ending at 7 has its centre at 6 and its start at 5.
  if (IsCentreWord(before) && id >= 2) {
    const CVector3d start = VertexPoint(points, cursor, id - 2);
    if (GridVal::IsPlanarArcCentre(before)) {
      const CVector3d centre = VertexPoint(points, cursor, id - 1);
      const CArc2d arc({start.x, start.y}, {centre.x, centre.y}, {end.x, end.y},
                       GridVal::Kind(before) == GridVal::kClockwiseCentre);
      const CVector2d q = arc.PointAtFraction(Clamp01(arc.FractionOf({p.x, p.y})));
      return {q.x, q.y, start.z};
    }
    // Any other kind of centre is measured on the straight chord between the ends.
    return LerpVector3d(start, end, Clamp01(CSegment3d(start, end).ProjectParameter(p)));
  }
  const CVector3d start = VertexPoint(points, cursor, id - 1);
  return LerpVector3d(start, end, Clamp01(CSegment3d(start, end).ProjectParameter(p)));
}

}  // namespace

double MinDistanceToFrag(EvaToolBoxFrags& set, ToolpathMoveIterator& a, ToolpathMoveIterator& b, int indexB,
                         int fragCount, bool xyOnly, double limitSquared) {
  // With limitSquared 4 the reach is 2.2 and best starts at 4.84, so a fruitless walk returns 2.2,
  // visibly above the limit of 2.
  const double reach = 1.1 * std::sqrt(limitSquared);
  double best = reach * reach;
  // Also keeps the division of the item code below from dividing by zero.
  if (fragCount <= 0) return reach;
  do {
    const FragMove& m = a.move;
    // Here continue jumps to the a.Next() test, so a skipped move still advances the walk. The
    // iterator must be opened beforehand, because its current move is read before the first
    // Next().
    if (!m.valid) continue;
    const NearestItem hit = NearestItemToMove(m, reach, set, fragCount, indexB, xyOnly);
    if (hit.code < 0 || hit.distance >= reach || hit.t < 0.0 || hit.t > 1.0) continue;
    const CVector3d p = PointOfMoveAt(m, hit.t, xyOnly);
    // The quotient is the vertex position and the remainder the frag: with 4 frags, code 29 is
    // position 7 of frag 1.
    const CVector3d q = NearestOnStoredMove(b, hit.code / fragCount, p);
    best = std::min(best, DistanceSquared(p, q, xyOnly));
    if (best < limitSquared) break;
  } while (a.Next());
  return std::sqrt(best);
}

double MinDistanceBetweenFrags(ToolBoxSet* set, const EvaToolpathFrag& a, const EvaToolpathFrag& b,
                               double limitSquared, bool xyOnly) {
  auto* frags = dynamic_cast<EvaToolBoxFrags*>(set);
  // Without the frag set nothing is known of b's neighbourhood: the pair counts as far, never as touching.
  if (!frags) return 1.1 * std::sqrt(limitSquared);
  ToolpathMoveIterator ia, ib;
  ia.Open(a, false);
  ib.Open(b, false);
  const int fragCount = static_cast<int>(frags->frags.size());
  // Stands for "b is not in the set": no remainder of a division by fragCount can equal it, so no
  // item matches and the far answer results.
  int indexB = fragCount;
  for (int i = 0; i < fragCount; ++i) {
    const auto* frag = dynamic_cast<const ToolpathToolBoxFrag*>(frags->frags[static_cast<std::size_t>(i)].get());
    if (frag && frag->Evaluator().GetEntityKey() == b.GetEntityKey()) {
      indexB = i;
      break;
    }
  }
  return MinDistanceToFrag(*frags, ia, ib, indexB, fragCount, xyOnly, limitSquared);
}

bool AreFragsNear(ToolBoxSet* set, const EvaToolpathFrag& a, const EvaToolpathFrag& b, double limitSquared,
                  bool xyOnly, bool endsOnly) {
  if (limitSquared == 0.0) return false;
  // The plan gap between the boxes is never more than the true distance, in plan or in space, so a
  // larger gap settles the question for both modes.
  if (a.GetBox()->SquaredDistanceXY(*b.GetBox()) > limitSquared) return false;
  for (const CVector3d& from : {a.Frag().GetStartPoint(), a.Frag().GetEndPoint()}) {
    // Going from a's end to b, back to a and to b again moves the pair of points closer together.
    // Both r and s lie on their frags, so a short gap proves nearness, while a long one proves
    // nothing.
    const CToolpathFragEnd q = b.FindNearestPosition(from, xyOnly);
    const CToolpathFragEnd r = a.FindNearestPosition(q.point, xyOnly);
    const CToolpathFragEnd s = b.FindNearestPosition(r.point, xyOnly);
    if (DistanceSquared(r.point, s.point, xyOnly) <= limitSquared) return true;
  }
  if (endsOnly) return false;
  // The far answer is 1.1 times the limit, so it fails this comparison without a separate flag.
  return MinDistanceBetweenFrags(set, a, b, limitSquared, xyOnly) <= std::sqrt(limitSquared);
}
