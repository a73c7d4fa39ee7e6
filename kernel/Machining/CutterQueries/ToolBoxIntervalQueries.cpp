/*
 * Finds which stretches of a query path lie near the elements of a tool box set, and where the
 * path crosses them. A visitor holds the query and receives elements from the cell traversal; it
 * merges near stretches into an interval list and appends crossings in the order met. The entry
 * points then sort the crossings, since the ray code pairs neighbours to tell inside from outside.
 * An arc query is cut into chords and a ray is lengthened past the set, so both reuse the segment
 * query and map its fractions back to their own.
 */
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Interpolation.h"
#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"

namespace {
// Added to the reach of a cell query, so that rounding the query to float does not lose a cell
// right at the limit.
constexpr float kReachMargin = 0.0001f;
constexpr double kBoxWidening = 1.1f;
constexpr double kRayBeyond = 1.01f;

CVector2d Plan(const CVector3f& p) { return {p.x, p.y}; }
CVector2f PlanF(const CVector2d& p) { return ToVector2f(p); }

// Plan bounds of a segment. Queries pass a positive widening and elements pass 0, so the reach is
// counted once when the two boxes are compared.
CPlanBounds SegmentBounds(const CVector2d& a, const CVector2d& b, double widen) {
  return {std::min(a.x, b.x) - widen, std::max(a.x, b.x) + widen, std::min(a.y, b.y) - widen,
          std::max(a.y, b.y) + widen};
}

template <class List>
void MergeAll(IntervalList& into, const List& from) {
  for (const CInterval& i : from) AddInterval(into, i);
}

void SortHits(HitList& hits) { std::sort(hits.begin(), hits.end()); }
}  // namespace

// ---- capsule

void CCapsuleIntervalVisitor::AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int) {
  CVector3d a = ToVector3d(p0), b = ToVector3d(p1);
  // The query was scaled by the same factor in CapsuleVisitor, so both are measured in one
  // stretched space. With zScale 2 and radius 5 the capsule reaches 5 in plan but 2.5 in height.
  if (zScale != 1.0) {
    a.z *= zScale;
    b.z *= zScale;
  }
  CInterval found;
  if (CapsuleInterval(found, query, CSegment3d(a, b), radius, chain.Continues(continuesPrevious, p0)))
    AddInterval(*intervals, found);
  // The chain gets the unscaled points here and in Continues above, so the end of one element and
  // the start of the next stay comparable.
  chain.Measured(p1);
}

// Cells are chosen in plan, where zScale has no effect, so the radius applies unscaled: radius 5
// asks for a reach of 5.0001.
CToolBoxCellQuery CCapsuleIntervalVisitor::CellQuery() const {
  return {CVector2f(static_cast<float>(query.p0.x), static_cast<float>(query.p0.y)),
          CVector2f(static_cast<float>(query.p1.x), static_cast<float>(query.p1.y)),
          static_cast<float>(radius + kReachMargin)};
}

namespace {
// Scales the query once, up front; the visitor scales each element as it arrives. The intervals
// are fractions along a-b, which scaling the height does not shift.
CCapsuleIntervalVisitor CapsuleVisitor(IntervalList* intervals, const CVector3d& a, const CVector3d& b, double radius,
                                       double zScale) {
  CVector3d sa = a, sb = b;
  if (zScale != 1.0) {
    sa.z *= zScale;
    sb.z *= zScale;
  }
  CCapsuleIntervalVisitor visitor;
  visitor.zScale = zScale;
  visitor.query = CSegment3d(sa, sb);
  visitor.radius = radius;
  visitor.intervals = intervals;
  return visitor;
}
}  // namespace

void CapsuleIntervalsOnToolBoxSet(IntervalList* intervals, const CVector3d& a, const CVector3d& b, double radius,
                                  ToolBoxSet* set, double zScale) {
  CCapsuleIntervalVisitor visitor = CapsuleVisitor(intervals, a, b, radius, zScale);
  TraverseToolBoxCells(visitor, set, -1);
}

void CapsuleIntervalsOnBuiltToolBoxSet(IntervalList* intervals, const CVector3d& a, const CVector3d& b,
                                       double radius, ToolBoxSet* set, double zScale, CToolBoxOwnMarks& marks) {
  CCapsuleIntervalVisitor visitor = CapsuleVisitor(intervals, a, b, radius, zScale);
  TraverseBuiltToolBoxCells(visitor, set, -1, marks);
}

// ---- along a segment

CPlanBounds ArcElementBounds(const CVector2d& start, const CVector2d& centre, const CVector2d& end, bool clockwise) {
  // The arc's own extremes: an arc that turns past a quadrant boundary and back to the quadrant it started in
  // reaches beyond its end points although they lie on one side of the centre's lines.
  const CRect2d r = ElementArc(clockwise, start, centre, end).Bounds();
  return {r.xmin, r.xmax, r.ymin, r.ymax};
}

// The rejection box reaches 1.1 times the distance beyond the segment, so at distance 10 an
// element is passed over when it lies outside a box widened by 11.
CAlongSegmentVisitor::CAlongSegmentVisitor(IntervalList* intervals_, HitList* hits_, const CVector2d& p0,
                                           const CVector2d& p1, double distance_, const CIntervalF* zRange_)
    : query(p0, p1), distance(distance_), zRange(zRange_), intervals(intervals_), hits(hits_),
      box(SegmentBounds(p0, p1, kBoxWidening * distance_)) {}

void CAlongSegmentVisitor::AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag) {
  // A segment is judged by its start height, and both limits of the range count as inside. A null
  // range admits every height.
  if (zRange && (p0.z < zRange->lo || p0.z > zRange->hi)) return;
  const CVector2d a = Plan(p0), b = Plan(p1);
  // An element rejected here is not reported to the chain, which hears just of those that get past
  // the box.
  if (box.Misses(SegmentBounds(a, b, 0.0))) return;
  const CSegment2d element(a, b);
  CInterval found;
  // With distance 0 there is no near stretch to find and the query records crossings alone.
  if (distance != 0.0 && IntervalNearSegment(found, query, element, distance, chain.Continues(continuesPrevious, p0)))
    AddInterval(*intervals, found);
  chain.Measured(p1);
  // A query of zero length has no direction to cross anything with, so it records no hits.
  // SegmentCrossing appends the hit itself; the tag is then written on that last entry.
  if (hits && query.lengthSquared != 0.0 && SegmentCrossing(*hits, query, element)) hits->back().index = tag;
}

void CAlongSegmentVisitor::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                  const CVector3f& end, bool continuesPrevious, int tag) {
  if (box.Misses(ArcElementBounds(Plan(start), Plan(centre), Plan(end), clockwise))) return;
  const CArc2d arc = ElementArc(clockwise, Plan(start), Plan(centre), Plan(end));
  if (distance != 0.0) {
    IntervalList found = MakeIntervalList();
    IntervalsNearArc(found, query, arc, distance, chain.Continues(continuesPrevious, start));
    MergeAll(*intervals, found);
  }
  chain.Measured(end);
  if (hits && query.lengthSquared != 0.0) {
    // An arc can add more than one crossing, so the tag goes on every entry from this index on,
    // and hits of earlier elements keep theirs.
    const size_t first = hits->size();
    ArcCrossings(*hits, query, arc);
    for (size_t i = first; i < hits->size(); ++i) (*hits)[i].index = tag;
  }
}

CToolBoxCellQuery CAlongSegmentVisitor::CellQuery() const {
  return {PlanF(query.p0), PlanF(query.p1), static_cast<float>(distance + kReachMargin)};
}

void QueryToolBoxSetAlongSegment(IntervalList* intervals, HitList* hits, const CVector2d& p0, const CVector2d& p1,
                                 double distance, ToolBoxSet* set, const CIntervalF* zRange) {
  CAlongSegmentVisitor visitor(intervals, hits, p0, p1, distance, zRange);
  TraverseToolBoxCells(visitor, set, -1);
  // Hits arrive in the order of the cells, not along the query, and IntervalsAlongRay needs them
  // ascending.
  if (hits) SortHits(*hits);
}

void QueryToolBoxSetAlongSegment(IntervalList* intervals, HitList* hits, const CVector2d& p0, const CVector2d& p1,
                                 double distance, ToolBoxSet* set, int, int, const CIntervalF* zRange) {
  QueryToolBoxSetAlongSegment(intervals, hits, p0, p1, distance, set, zRange);
}

// Runs the segment query on each chord of the arc, placed at height z and rotated, then read in
// plan. The caller should pass empty lists, because the conversion at the end also changes entries
// that were there before.
void QueryToolBoxSetAlongArc(IntervalList* intervals, HitList* hits, const CArc2d& arc, double& z, double distance,
                             ToolBoxSet* set, const CQuaternion& rotation, double chordTolerance) {
  const int n = ToolBoxWalk::ChordCount(arc.radius, arc.Sweep(), chordTolerance);
  if (n < 1) return;
  for (int i = 1; i <= n; ++i) {
    const CVector3d b = rotation.Rotate(MakeVector3d(arc.PointAtFraction(static_cast<double>(i - 1) / n), z));
    const CVector3d a = rotation.Rotate(MakeVector3d(arc.PointAtFraction(static_cast<double>(i) / n), z));
    IntervalList local = MakeIntervalList();
    HitList localHits = MakeHitList();
    QueryToolBoxSetAlongSegment(&local, hits ? &localHits : nullptr, {b.x, b.y}, {a.x, a.y}, distance, set, nullptr);
    for (const CInterval& piece : local) {
      // A chord's own fraction becomes a fraction of the whole arc: with n = 4 and i = 3, a local
      // 0.5 gives (2 + 0.5) / 4 = 0.625.
      const CInterval mapped((i - 1 + piece.lo) / n, (i - 1 + piece.hi) / n);
      // A stretch that runs over a chord joint ends one piece and starts the next at the same
      // value, so touching pieces are joined. Comparing with the last interval is enough because
      // the chords are taken in order.
      if (!intervals->empty() && mapped.lo <= intervals->back().hi)
        intervals->back().hi = std::max(intervals->back().hi, mapped.hi);
      else
        intervals->push_back(mapped);
    }
    if (hits)
      for (const CValueIndexPair& hit : localHits) hits->push_back({(i - 1 + hit.value) / n, hit.index});
  }
  // Converted after the joining, which works in even fractions of the arc; the results are handed
  // out as chord fractions.
  for (CInterval& piece : *intervals) {
    piece.lo = arc.ChordFractionAtFraction(piece.lo);
    piece.hi = arc.ChordFractionAtFraction(piece.hi);
  }
  if (hits)
    for (CValueIndexPair& hit : *hits) hit.value = arc.ChordFractionAtFraction(hit.value);
}

// ---- along a ray

void RayAcrossToolBoxSet(CVector2d& direction, double& scale, CVector2d& far, const CVector2d& start,
                         const CVector2d& through, const ToolBoxSet* set) {
  // The far end is put beyond the corner that lies furthest along the ray, so that it is outside
  // the set and the parity of the crossings can be trusted to mean inside or outside. The two
  // points must differ, since the projection divides by the squared length.
  direction = through - start;
  const CBox3f& b = set->box;
  double m = -HUGE_VAL;
  for (const CVector2d corner : {CVector2d(b.xmin, b.ymin), CVector2d(b.xmax, b.ymin), CVector2d(b.xmin, b.ymax),
                                 CVector2d(b.xmax, b.ymax)})
    m = std::max(m, corner.Dot(direction));
  const double t = (m - start.Dot(direction)) / direction.Dot(direction);
  // From (0,0) through (10,0) with a box ending at x = 50, t is 5, scale 6.01 and far (60.1, 0).
  // When the set lies behind the start, t is raised to 1 and scale is 2.01, so the through point
  // is still covered.
  scale = std::max(t, 1.0) + kRayBeyond;
  far = start + direction * scale;
}

namespace {
double DistanceToInterval(double v, const CInterval& i) { return v < i.lo ? i.lo - v : (v > i.hi ? v - i.hi : 0.0); }
}  // namespace

// Turns crossings and near stretches of the lengthened ray into intervals on start-through, where
// 1 is the through point. Mode 0 gives the stretches inside the outline, mode 1 joins them with
// the near stretches, and other modes give the inside stretches without the near ones. Both lists
// must be ascending.
void IntervalsAlongRay(IntervalList* result, double s, int mode, const IntervalList& near, const HitList& hits) {
  const int n = static_cast<int>(hits.size());
  int f = 0;
  while (f < n && hits[f].value < 0.0) ++f;
  // The far end is outside, so an odd number of crossings ahead means that the start is inside.
  // With hits 0.05, 0.1, 0.2 and s = 4, mode 0 gives [0, 0.2] and [0.4, 0.8].
  const bool inside = (n - f) % 2 == 1;
  // When the start is inside, f - 1 stands for the start itself and can be -1, so the loops
  // compare k with f - 1 before they read hits[k].
  const int k0 = inside ? f - 1 : f;
  const int nearCount = static_cast<int>(near.size());
  if (mode == 0 || nearCount == 0) {
    for (int k = k0; k + 1 < n; k += 2) {
      const double lo = k == f - 1 ? 0.0 : s * hits[k].value;
      if (lo >= 1.0) continue;
      result->push_back({lo, std::min(s * hits[k + 1].value, 1.0)});
    }
    return;
  }
  // Gives each crossing the near stretch that holds it or lies closest. Both lists ascend, so the
  // search never steps back, and a tie stays with the earlier stretch.
  std::vector<int> nearest(n);
  int current = 0;
  for (int i = 0; i < n; ++i) {
    while (current + 1 < nearCount &&
           DistanceToInterval(hits[i].value, near[current + 1]) < DistanceToInterval(hits[i].value, near[current]))
      ++current;
    nearest[i] = current;
  }
  auto scaled = [&](int j) { return CInterval(s * near[j].lo, std::min(s * near[j].hi, 1.0)); };
  // With s = 4, near stretches [0.02, 0.04], [0.1, 0.12], [0.2, 0.22] and hits 0.11 and 0.21, the
  // first stretch comes out alone as [0.08, 0.16] and the other two bound one interval [0.4,
  // 0.88].
  if (mode == 1) {
    int last = -1;
    for (int k = k0;; k += 2) {
      const bool more = k + 1 < n;
      const bool open = more && k == f - 1;
      // Near stretches before this index stand alone and are written first. For a pair that opens
      // at the start there are none, as they fall within the interval from 0; after the last pair
      // the rest follow.
      const int stop = !more ? nearCount : (open ? -1 : nearest[k]);
      for (int j = last + 1; j < stop; ++j) {
        if (s * near[j].lo < 1.0) result->push_back(scaled(j));
        last = j;
      }
      if (!more) return;
      // Both crossings belong to one near stretch, which already covers the part between them.
      // Since last is not moved, that stretch is still written on its own later.
      if (!open && nearest[k] == nearest[k + 1]) continue;
      const double lo = open ? 0.0 : s * near[nearest[k]].lo;
      const double hi = std::min(s * near[nearest[k + 1]].hi, 1.0);
      if (lo < 1.0) {
        // Two pairs can share a near stretch, so an interval that touches the previous one extends
        // it.
        if (!result->empty() && !(lo > result->back().hi)) result->back().hi = hi;
        else result->push_back({lo, hi});
      }
      last = nearest[k + 1];
    }
  }
  for (int k = k0; k + 1 < n; k += 2) {
    const bool open = k == f - 1;
    if (!open && nearest[k] == nearest[k + 1]) continue;
    // Writes the gaps between neighbouring near stretches, with -1 standing for the start. In the
    // example above this leaves [0.48, 0.8], from the end of the second stretch to the start of
    // the third.
    for (int j = open ? -1 : nearest[k]; j < nearest[k + 1]; ++j) {
      const double lo = j == -1 ? 0.0 : s * near[j].hi;
      const double hi = std::min(s * near[j + 1].lo, 1.0);
      if (lo < 1.0) result->push_back({lo, hi});
    }
  }
}

void QueryToolBoxSetAlongRay(IntervalList* result, const CVector2d& start, const CVector2d& through, double distance,
                             int mode, ToolBoxSet* set, const CIntervalF* zRange) {
  CVector2d direction, far;
  double scale = 0.0;
  RayAcrossToolBoxSet(direction, scale, far, start, through, set);
  IntervalList near = MakeIntervalList();
  HitList hits = MakeHitList();
  QueryToolBoxSetAlongSegment(&near, &hits, start, far, distance, set, zRange);
  IntervalsAlongRay(result, scale, mode, near, hits);
}

// ---- along a ray, level by level

CAlongSegmentLevelsVisitor::CAlongSegmentLevelsVisitor(std::vector<IntervalList>& intervalLists_,
                                                       std::vector<HitList>& hitLists_, const CVector2d& p,
                                                       const CVector2d& f, const LevelTable& levels_)
    : CAlongSegmentVisitor(&intervalLists_[0], nullptr, p, f, levels_[0].distance, nullptr),
      intervalLists(intervalLists_.data()), hitLists(hitLists_.data()), levels(&levels_) {}

// Sorts each segment into the level whose height equals its own exactly. The table must descend in
// height: with levels 30, 20, 10, a segment at 15 moves on to 10, does not match and is dropped.
// The search resumes at the last level used and restarts at the top for a higher segment.
void CAlongSegmentLevelsVisitor::AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag) {
  const LevelTable& table = *levels;
  const int count = static_cast<int>(table.size());
  const float z = p0.z;
  if (z > table[currentLevel].z) currentLevel = 0;
  while (z < table[currentLevel].z) {
    if (currentLevel + 1 == count) return;
    ++currentLevel;
  }
  if (z != table[currentLevel].z) return;
  // The distance changes with the level but the box does not: it was built from the first level,
  // which must therefore carry the largest distance.
  distance = table[currentLevel].distance;
  const CVector2d a = Plan(p0), b = Plan(p1);
  if (box.Misses(SegmentBounds(a, b, 0.0))) return;
  const CSegment2d element(a, b);
  CInterval found;
  if (distance != 0.0 && IntervalNearSegment(found, query, element, distance, chain.Continues(continuesPrevious, p0)))
    AddInterval(intervalLists[currentLevel], found);
  chain.Measured(p1);
  if (query.lengthSquared != 0.0 && SegmentCrossing(hitLists[currentLevel], query, element))
    hitLists[currentLevel].back().index = tag;
}

void QueryToolBoxSetAlongRayByLevel(IntervalList* result, const CVector2d& start, const CVector2d& through,
                                    ToolBoxSet* set, const LevelTable& levels) {
  CVector2d direction, far;
  double scale = 0.0;
  RayAcrossToolBoxSet(direction, scale, far, start, through, set);
  // The visitor's constructor reads the first level and the first interval list, so an empty table
  // must leave here.
  if (levels.empty()) return;
  std::vector<IntervalList> intervalLists;
  std::vector<HitList> hitLists;
  // Both vectors are filled before the visitor is made, because it keeps pointers to their data
  // and later growth would leave those dangling.
  for (size_t i = 0; i < levels.size(); ++i) {
    intervalLists.push_back(MakeIntervalList());
    hitLists.push_back(MakeHitList());
  }
  CAlongSegmentLevelsVisitor visitor(intervalLists, hitLists, start, far, levels);
  TraverseToolBoxCells(visitor, set, -1);
  for (HitList& hits : hitLists) SortHits(hits);
  for (size_t i = 0; i < levels.size(); ++i) {
    IntervalList found = MakeIntervalList();
    // A level without a distance has no near stretches, so its inside stretches are taken alone;
    // the others are joined with theirs. The result is the union over the levels.
    IntervalsAlongRay(&found, scale, levels[i].distance != 0.0 ? 1 : 0, intervalLists[i], hitLists[i]);
    MergeAll(*result, found);
  }
}

// ---- along an arc move

CAlongMoveVisitor::CAlongMoveVisitor(IntervalList* intervals_, HitList* hits_, const CArc2d& move_, double distance_)
    : move(move_), distance(distance_), intervals(intervals_), hits(hits_) {
  const CVector2d m = move.start == move.end ? move.start : (move.start + move.end) / 2.0;
  // Height of the arc over the middle of its chord: a quarter circle of radius 10 has its chord
  // middle 7.07 from the centre, which gives 2.93. When start and end coincide it comes out as
  // about 0.
  arcHeight = move.radius - std::sqrt((m - move.centre).Dot(m - move.centre));
  const CRect2d r = move.Bounds();
  const double widen = kBoxWidening * distance;
  box = {r.xmin - widen, r.xmax + widen, r.ymin - widen, r.ymax + widen};
}

void CAlongMoveVisitor::AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag) {
  const CVector2d a = Plan(p0), b = Plan(p1);
  if (box.Misses(SegmentBounds(a, b, 0.0))) return;
  const CSegment2d element(a, b);
  if (distance != 0.0) {
    IntervalList found = MakeIntervalList();
    ArcIntervalsNearSegment(found, move, element, distance, chain.Continues(continuesPrevious, p0));
    MergeAll(*intervals, found);
  }
  chain.Measured(p1);
  const double span = move.chordRange.hi - move.chordRange.lo;
  if (hits && span != 0.0) {
    std::vector<double> crossings;
    ArcSegmentCrossings(crossings, move, element);
    // Crossings come in units of the move's chord range and are stored as fractions of it: on a
    // range of 2 to 6, a crossing at 3 becomes 0.25.
    for (const double c : crossings) hits->push_back({(c - move.chordRange.lo) / span, tag});
  }
}

void CAlongMoveVisitor::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                               bool continuesPrevious, int tag) {
  if (box.Misses(ArcElementBounds(Plan(start), Plan(centre), Plan(end), clockwise))) return;
  const CArc2d arc = ElementArc(clockwise, Plan(start), Plan(centre), Plan(end));
  if (distance != 0.0) {
    IntervalList found = MakeIntervalList();
    ArcIntervalsNearArc(found, move, arc, distance, chain.Continues(continuesPrevious, start));
    MergeAll(*intervals, found);
  }
  chain.Measured(end);
  // A move without a chord range records no crossings.
  const double span = move.chordRange.hi - move.chordRange.lo;
  if (hits && span != 0.0) {
    std::vector<double> crossings;
    ArcArcCrossings(crossings, move, arc);
    for (const double c : crossings) hits->push_back({(c - move.chordRange.lo) / span, tag});
  }
}

CToolBoxCellQuery CAlongMoveVisitor::CellQuery() const {
  // The walk follows the chord, widened by how far the arc strays from it (beyond half a circle, more than
  // the bulge at its middle).
  return {PlanF(move.start), PlanF(move.end),
          static_cast<float>(distance + std::max(arcHeight, ArcChordDeviation(move)) + 0.001f)};
}

// Near stretches and crossings along an arc move, measured against the arc itself and not against
// chords as in QueryToolBoxSetAlongArc.
void QueryToolBoxSetAlongMove(IntervalList* intervals, HitList* hits, const CArc2d& move, double distance,
                              ToolBoxSet* set) {
  CAlongMoveVisitor visitor(intervals, hits, move, distance);
  TraverseToolBoxCells(visitor, set, -1);
  if (hits) SortHits(*hits);
}
