// Scan pieces along a fibre: the field value and inside state of a point, refinement until every crossing of
// the region boundary is located within tolerance, and the cutting of a piece into the runs that stay inside.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"

namespace {

double Along(const CCutterLocation& c, int direction) { return direction == 0 ? c.tip.x : c.tip.y; }

double Squared(const CVector3d& v) { return v.Dot(v); }

// An offset of exactly -1.0 selects the second mode, in which the field is a signed distance in
// plan and the excluded stretches come from LineCover instead of a distance band.
bool DistanceMode(const COffsetParameters& params) { return params.offset != -1.0; }

// Queries a worker takes at a time.
constexpr size_t kSharedQueryBlock = 64;
// Pieces a worker refines at a time, each up to its next drop.
constexpr size_t kRefinementBlock = 8;

}  // namespace

// ---- queries ----

std::vector<CInterval> LineCover(const CVector2d& a, const CVector2d& b, ToolBoxSet* set) {
  // The ranges are fractions from a (0) to b (1). A null set or coinciding ends give an empty
  // list, which Complement would turn into the full range, so callers test for equal ends first.
  IntervalList ranges = MakeIntervalList();
  if (set && !(a == b)) QueryToolBoxSetAlongRay(&ranges, a, b, 0.0, 0, set, nullptr);
  return {ranges.begin(), ranges.end()};
}

// Needs the cover sorted by lo. The running maximum in at merges overlaps: {0.2, 0.5} and {0.4,
// 0.6} give {0, 0.2} and {0.6, 1}. An empty cover gives the whole range {0, 1}.
static std::vector<CInterval> Complement(const std::vector<CInterval>& cover) {
  std::vector<CInterval> out;
  double at = 0.0;
  for (const CInterval& c : cover) {
    if (c.lo > at) out.push_back({at, c.lo});
    at = std::max(at, c.hi);
  }
  if (at < 1.0) out.push_back({at, 1.0});
  return out;
}

// Gives the fractions of the segment a-b that lie within the distance of the set. A null set or a
// distance of zero or less gives no intervals, which reads as "nothing excluded".
static std::vector<CInterval> WithinDistance(const CVector3d& a, const CVector3d& b, double distance, ToolBoxSet* set,
                                             double zScale) {
  IntervalList ranges = MakeIntervalList();
  if (set && distance > 0.0) CapsuleIntervalsOnToolBoxSet(&ranges, a, b, distance, set, zScale);
  return {ranges.begin(), ranges.end()};
}

// Counterpart of WithinDistance for worker threads: the query works with the caller's marks, so
// each concurrent worker must pass its own.
static std::vector<CInterval> WithinDistanceShared(const CVector3d& a, const CVector3d& b, double distance,
                                                   ToolBoxSet* set, double zScale, CToolBoxOwnMarks& marks) {
  IntervalList ranges = MakeIntervalList();
  if (set && distance > 0.0) CapsuleIntervalsOnBuiltToolBoxSet(&ranges, a, b, distance, set, zScale, marks);
  return {ranges.begin(), ranges.end()};
}

CIntersectResult IntersectContacts(const CVector3d& a, const CVector3d& b, double cap, ToolBoxSet* set,
                                   double zScale, CToolBoxOwnMarks* marks) {
  CIntersectResult r;
  if (!set) {
    r.distance = cap;
    return r;
  }
  const CToolBoxDistance d = marks ? SegmentDistanceToBuiltToolBoxSet3d(a, b, cap, set, zScale, *marks)
                                   : SegmentDistanceToToolBoxSet3d(a, b, cap, set, zScale, nullptr, nullptr);
  r.distance = d.distance;
  r.t = d.t;
  // A negative t means the query reported no parameter. The point then falls back to the middle of
  // the segment, while r.t keeps the negative value for the caller to test.
  const double t = d.t < 0.0 ? 0.5 : d.t;
  r.point = a + (b - a) * t;
  return r;
}

std::vector<CInterval> BandIntervals(const CCutterLocation& p, const CCutterLocation& q,
                                     const COffsetParameters& params, ToolBoxSet* set) {
  if (DistanceMode(params)) return WithinDistance(p.tip, q.tip, params.offset, set, params.zScale);
  // A step without length in plan has no line to test, so it reports no band instead of a fully
  // uncovered one.
  if (p.tip.x == q.tip.x && p.tip.y == q.tip.y) return {};
  return Complement(LineCover({p.tip.x, p.tip.y}, {q.tip.x, q.tip.y}, set));
}

// In distance mode the value is the distance minus the offset, so it is negative where the tip is
// closer than the offset: at offset 2, a distance of 1.5 gives -0.5. DropPoint relies on this sign
// to mark points outside.
float CAreaOffsetEngine::FieldValue(const CCutterLocation& c, const COffsetParameters& params, ToolBoxSet* set) const {
  ++distanceQueryCount;
  if (DistanceMode(params))
    return static_cast<float>(DistanceToToolBoxSet3d(c.tip, params.distanceCap, set, params.zScale) - params.offset);
  return static_cast<float>(SignedDistanceToToolBoxSet({c.tip.x, c.tip.y}, params.distanceCap, set));
}

// Serves distance mode only, since it subtracts the offset from every result. It leaves
// distanceQueryCount alone because workers run here; RefineTogether adds the count afterwards.
// Workers claim blocks from an atomic counter and write to separate elements of values, so the
// results keep the order of tips.
std::vector<float> CAreaOffsetEngine::FieldValuesShared(const std::vector<CVector3d>& tips,
                                                        const COffsetParameters& params, ToolBoxSet* set) const {
  std::vector<float> values(tips.size());
  // The division rounds down: 200 tips allow at most 3 parts, which share 4 blocks between them.
  // Fewer than 64 tips give 0, which is raised to 1 below.
  const int parts = static_cast<int>(
      std::min<size_t>(static_cast<size_t>(MachineThreads()), tips.size() / kSharedQueryBlock));
  std::atomic<size_t> next{0};
  RunInParts(std::max(parts, 1), [&](int) {
    for (size_t first = next.fetch_add(kSharedQueryBlock); first < tips.size();
         first = next.fetch_add(kSharedQueryBlock)) {
      PollStop();
      for (size_t i = first, end = std::min(tips.size(), first + kSharedQueryBlock); i < end; ++i)
        values[i] = static_cast<float>(
            DistanceToBuiltToolBoxSet3dShared(tips[i], params.distanceCap, set, params.zScale) - params.offset);
    }
  });
  return values;
}

CScanPoint CAreaOffsetEngine::DropPoint(const CVector2d& xy, const COffsetParameters& params, ToolBoxSet* set) {
  CScanPoint p;
  ++dropCount;
  p.location = plan->DropCutterAt(xy);
  p.value = FieldValue(p.location, params, set);
  if (p.value < 0.0f) MarkOutside(p.location);
  return p;
}

CScanPoint CAreaOffsetEngine::EvaluatePoint(const CVector2d& xy, const COffsetParameters& params, ToolBoxSet* set,
                                            bool requireCovered) {
  // The two routes use opposite signs: DropPoint marks a point outside when its value is negative,
  // ClassifyDropped when its strength is zero or more.
  if (!params.mode) return DropPoint(xy, params, set);
  ++dropCount;
  return ClassifyDropped(plan->DropCutterAt(xy), requireCovered);
}

// Turns an already dropped location into a scan point by its area strength. With requireCovered, a
// point that would be marked outside but does not lie in the covered area gets strength -1 and so
// stays inside.
CScanPoint CAreaOffsetEngine::ClassifyDropped(const CCutterLocation& location, bool requireCovered) {
  CScanPoint p;
  p.location = location;
  // The reference contact is worked out on a copy, so the returned point keeps the location of the
  // original drop.
  CCutterLocation probe = p.location;
  if (plan->HasReferenceModel()) plan->ContactAgainstReference(probe);
  double strength = plan->AreaStrength(probe, 0);
  if (requireCovered && strength >= 0.0 && !PointInCoveredArea({p.location.tip.x, p.location.tip.y}))
    strength = -1.0;
  p.value = static_cast<float>(strength);
  if (strength >= 0.0) MarkOutside(p.location);
  return p;
}

// Applies the marking rule of ClassifyDropped to a strength the caller has already worked out.
CScanPoint CAreaOffsetEngine::ClassifiedPoint(const CCutterLocation& location, double strength) {
  CScanPoint p;
  p.location = location;
  p.value = static_cast<float>(strength);
  if (strength >= 0.0) MarkOutside(p.location);
  return p;
}

// Finds the weave cell around the point, rebuilds the region boundary inside that cell as chords
// between the covered spans of its four edges, and counts the crossings to the right of the point.
// Points lying exactly on a fibre are answered from that fibre's intervals. Family 0 holds fibres
// at constant x, family 1 at constant y.
bool CAreaOffsetEngine::PointInCoveredArea(const CVector2d& point) const {
  // Everything is compared in float, the precision of the fibre coordinates, so that the equality
  // tests below can recognise a point on a fibre.
  const float fx = static_cast<float>(point.x), fy = static_cast<float>(point.y);
  const CWeaveFibreSet& f0 = weave.families[0];
  const CWeaveFibreSet& f1 = weave.families[1];
  if (f0.count < 2 || f1.count < 2) return false;
  if (fx < f0.spreadLo || fx > f0.spreadHi || fy < f1.spreadLo || fy > f1.spreadHi) return false;
  const int d = f0.CellBelow(fx);
  // The lower fibre is tested before the neighbour at d + 1 is read, so a point on the lower fibre
  // never needs that neighbour.
  if (f0[d].coordinate == fx) return f0[d].CoversPoint(fy);
  const int f = f1.CellBelow(fy);
  if (f1[f].coordinate == fy) return f1[f].CoversPoint(fx);
  const float x0 = f0[d].coordinate, x1 = f0[d + 1].coordinate;
  const float y0 = f1[f].coordinate, y1 = f1[f + 1].coordinate;
  if (fx == x1) return f0[d + 1].CoversPoint(fy);
  if (fy == y1) return f1[f + 1].CoversPoint(fx);

  struct End {
    float x, y;
    // True where a covered span begins when walking the cell edges counter-clockwise, false where
    // it ends. On the top and left edges the walk runs towards smaller coordinates, so there the
    // upper end b comes first.
    bool first;
  };
  std::vector<End> ends;
  float a = 0.0f, b = 0.0f;
  const auto span = [](const CWeaveFibre& fibre, float lo, float hi, float& outLo, float& outHi) {
    return CoveredSpanIn(fibre, lo, hi, outLo, outHi);
  };
  // Counter-clockwise: bottom, right, top, left; ends on the cell's corners are not boundary ends.
  if (span(f1[f], x0, x1, a, b)) {
    if (a != x0) ends.push_back({a, y0, true});
    if (b != x1) ends.push_back({b, y0, false});
  }
  if (span(f0[d + 1], y0, y1, a, b)) {
    if (a != y0) ends.push_back({x1, a, true});
    if (b != y1) ends.push_back({x1, b, false});
  }
  if (span(f1[f + 1], x0, x1, a, b)) {
    if (b != x1) ends.push_back({b, y1, true});
    if (a != x0) ends.push_back({a, y1, false});
  }
  if (span(f0[d], y0, y1, a, b)) {
    if (b != y1) ends.push_back({x0, b, true});
    if (a != y0) ends.push_back({x0, a, false});
  }
  // After this, each pair runs from the end of one covered span to the beginning of the next,
  // cutting off the uncovered stretch between them. In a unit cell whose lower left corner is
  // uncovered, with spans beginning at 0.3 on the bottom and 0.4 on the left, the list is (0.3,
  // 0), (0, 0.4) and becomes the chord (0, 0.4) to (0.3, 0).
  if (!ends.empty() && !ends.back().first) std::rotate(ends.begin(), ends.begin() + 1, ends.end());
  // The count starts with the state where a ray to the right leaves the cell, then chords crossed
  // on the way correct it. With the chord (0, 0.4) to (0.3, 0) and a covered right edge, the point
  // (0.1, 0.1) starts at 1, meets the chord at x = 0.225 and drops to 0, so it is not covered. The
  // point (0.5, 0.1) has the chord on its left and stays at 1.
  int n = 0;
  {
    const auto& J = f0[d + 1].intervals;
    const auto it = std::lower_bound(J.begin(), J.end(), fy, [](const CWeaveInterval& i, float v) { return i.hi < v; });
    if (it != J.end() && it->lo < fy) n = 1;
  }
  for (size_t k = 0; k + 1 < ends.size(); k += 2) {
    const End& p = ends[k];
    const End& q = ends[k + 1];
    // Using >= on both ends counts a chord end lying exactly at fy on one side only, so chords
    // that meet there are not counted twice. It also skips horizontal chords.
    if ((p.y >= fy) == (q.y >= fy)) continue;
    const double cx = p.y != q.y ? p.x + (q.x - p.x) * (static_cast<double>(fy) - p.y) / (q.y - p.y) : p.x;
    if (cx > fx) n += p.y >= q.y ? -1 : 1;
  }
  return n == 1;
}

// Reduces the part of a fibre between a and b to a single span, from the first interval that
// reaches a to the last that begins before b, and ignores gaps between them: intervals {1, 2} and
// {3, 4} over 0 to 5 give 1 to 4. Returns false, leaving lo and hi untouched, if nothing reaches
// the range.
bool CoveredSpanIn(const CWeaveFibre& fibre, float a, float b, float& lo, float& hi) {
  const auto& v = fibre.intervals;
  size_t k = 0;
  while (k < v.size() && v[k].hi < a) ++k;
  if (k == v.size() || v[k].lo > b) return false;
  lo = std::max(v[k].lo, a);
  float top = v[k].hi;
  while (k + 1 < v.size() && v[k + 1].lo < b) top = v[++k].hi;
  hi = std::min(top, b);
  return true;
}

// ---- refinement ----

void BeginRefinement(CFibreRefinement& r, CScanPiece& piece, int direction, double fixed) {
  r.piece = &piece;
  r.direction = direction;
  r.fixed = fixed;
  auto& pts = piece.points;
  r.done = true;
  if (pts.size() < 2) return;
  r.cur = pts.begin();
  // An end of kind 2 keeps its outermost segment as it is, so the walk starts or stops one point
  // further in.
  if (piece.start.kind == 2) ++r.cur;
  r.stop = std::prev(pts.end());
  if (piece.end.kind == 2) --r.stop;
  // List iterators have no order, so positions are compared. With two points and both ends of kind
  // 2, cur is at 1 and stop at 0; without this test the walk would run past stop.
  if (std::distance(pts.begin(), r.cur) >= std::distance(pts.begin(), r.stop)) return;
  r.done = false;
}

// Moves along the segments until one needs another point, puts its position in dropAt and returns
// true; returns false once stop is reached. The caller must insert the new point right after cur
// before calling again, because cur stays put and the shortened segment is examined next. It
// changes no engine state and counts its queries in r, so different refinements can advance on
// different threads.
bool StepRefinement(CFibreRefinement& r, const COffsetParameters& params, ToolBoxSet* set, CToolBoxOwnMarks* marks) {
  const int direction = r.direction;
  auto& cur = r.cur;
  int& alternation = r.alternation;
  std::vector<CShortSegment>& shorts = r.shorts;
  const bool distanceMode = DistanceMode(params);
  const double h = params.MinStep();
  const double tol = params.endpointOffsetTolerance;
  const double band = static_cast<double>(1.2f) * params.offset;
  while (cur != r.stop) {
    const auto P = cur, Q = std::next(cur);
    const CCutterLocation& p = P->location;
    const CCutterLocation& q = Q->location;
    const double sP = Along(p, direction), sQ = Along(q, direction);
    const double stepLength = sQ - sP;
    const double vP = P->value, vQ = Q->value;
    const bool pOut = IsOutside(p), qOut = IsOutside(q);
    const bool differ = pOut != qOut;

    bool contactChange = false;
    if (distanceMode && params.contactChordChangeSquared != -1.0) {
      const CVector3f nP = p.contact.NormalWithoutCutter(), nQ = q.contact.NormalWithoutCutter();
      const double dx = double(nQ.x) - nP.x, dy = double(nQ.y) - nP.y, dz = double(nQ.z) - nP.z;
      contactChange = dx * dx + dy * dy + dz * dz > params.contactChordChangeSquared;
    }
    const bool verticalStep = distanceMode && (differ || stepLength > params.offset) &&
                              std::fabs(q.tip.z - p.tip.z) > params.maxVerticalStep;
    const double d2 = Squared(q.tip - p.tip);
    std::vector<CInterval> I, J;
    if (distanceMode) {
      const double nearer = std::max(vP, vQ);
      if (vP >= 0.0 && vQ >= 0.0 && nearer * nearer >= d2) {
      } else if (vP <= 0.0 && vQ <= 0.0 && nearer * nearer >= d2) {
        I.push_back({0.0, 1.0});
      } else {
        I = marks ? WithinDistanceShared(p.tip, q.tip, params.offset, set, params.zScale, *marks)
                  : WithinDistance(p.tip, q.tip, params.offset, set, params.zScale);
        ++r.queries;
      }
    }
    if (!distanceMode || params.useInsideIntervals) {
      if (!(p.tip.x == q.tip.x && p.tip.y == q.tip.y))
        J = Complement(LineCover({p.tip.x, p.tip.y}, {q.tip.x, q.tip.y}, set));
      if (!distanceMode) I = J;
    }

    // A change of state counts as located only when the smaller end value is within tolerance and
    // the segment is short enough. Distance mode also measures from the end with the smaller value
    // to the band edge: P outside with the smaller value, an edge at 0.3 and length 1 give 0.09,
    // which exceeds a squared tolerance of 0.01, so the crossing still needs a point.
    bool unlocated = false;
    if (differ) {
      if (std::min(std::fabs(vP), std::fabs(vQ)) > tol || d2 > band * band) {
        unlocated = true;
      } else if (distanceMode) {
        const double t0 = pOut ? (I.empty() ? 0.0 : I.back().hi) : (I.empty() ? 1.0 : I.front().lo);
        const double e = std::fabs(vP) < std::fabs(vQ) ? t0 * t0 : (1.0 - t0) * (1.0 - t0);
        unlocated = e * d2 > tol * tol;
      }
      // An outside mark on a value that is not negative did not come from the sign of the field;
      // ClassifyDropped makes such points. Searching for a zero of the field there would lead
      // nowhere, so the crossing is accepted.
      if ((pOut && vP >= 0.0) || (qOut && vQ >= 0.0)) unlocated = false;
    }

    // Fraction along the segment for the next drop. Between two inside ends it is the middle of
    // the widest excluded interval touching neither end, between two outside ends the middle of
    // the widest gap, and for mixed ends the edge of the excluded run at the outside end. Only the
    // first two cases set interior, which alone is reason enough for a drop.
    double o = 0.5;
    bool interior = false;
    if (!pOut && !qOut) {
      double best = -1.0;
      for (const CInterval& iv : I) {
        if (iv.lo == 0.0 || iv.hi == 1.0) continue;
        if (iv.hi - iv.lo > best) {
          best = iv.hi - iv.lo;
          o = 0.5 * (iv.lo + iv.hi);
          interior = true;
        }
      }
      // With no enclosed band to aim at, the edge of an uncovered stretch closest to the middle is
      // used, as it splits the segment most evenly.
      if (distanceMode && params.useInsideIntervals && !interior) {
        bool taken = false;
        const auto consider = [&](double end) {
          if (!taken || std::fabs(end - 0.5) < std::fabs(o - 0.5)) {
            o = end;
            taken = true;
          }
        };
        for (const CInterval& iv : J) {
          if (iv.lo != 0.0) consider(iv.lo);
          if (iv.hi != 1.0) consider(iv.hi);
        }
        interior = taken;
      }
    } else if (!pOut && qOut) {
      o = I.empty() ? 0.5 : I.back().lo;
    } else if (pOut && !qOut) {
      o = I.empty() ? 0.5 : I.front().hi;
    } else {
      double best = -1.0;
      for (size_t k = 1; k < I.size(); ++k) {
        const double gap = I[k].lo - I[k - 1].hi;
        if (gap > best) {
          best = gap;
          o = 0.5 * (I[k].lo + I[k - 1].hi);
          interior = true;
        }
      }
    }

    // A segment below the minimum step is not divided any further. If it still hides a crossing,
    // it is recorded with its excluded intervals, and AppendSplitPiece later cuts it by
    // calculation instead of by more drops.
    if (stepLength < h) {
      if (unlocated || verticalStep || interior) shorts.push_back({Q, I});
      cur = Q;
      --alternation;
      continue;
    }
    if (!(unlocated || verticalStep || interior || contactChange)) {
      cur = Q;
      --alternation;
      continue;
    }
    // Aimed drops can land close to one end again and again and barely shorten the segment. After
    // an aimed drop the counter is 2, so a split that follows at once takes the middle and resets
    // it; passing two segments without a split also brings it back to 0 and allows aiming again.
    if (alternation > 0) {
      o = 0.5;
      alternation = 0;
    } else {
      alternation = 2;
    }
    double s = sP == sQ ? sP : (1.0 - o) * sP + o * sQ;
    const double hh = 0.5 * h;
    // Keeps the new point at least half a minimum step from both ends. With h = 0.1 on a segment
    // from 0 to 1, an aim at 0.99 is pulled back to 0.95. The segment is at least h long here, so
    // the two limits cannot conflict.
    s = std::min(s, sQ - hh);
    s = std::max(s, sP + hh);
    r.dropAt = direction == 0 ? CVector2d(s, r.fixed) : CVector2d(r.fixed, s);
    return true;
  }
  r.done = true;
  return false;
}

// One-thread form of the refinement: each requested point is dropped and inserted before the next
// step. Passing null marks selects the queries that need no marks from the caller.
void RefineAlongFibre(CScanPiece& piece, std::vector<CShortSegment>& shorts, int direction, double fixed,
                      CAreaOffsetEngine& engine, const COffsetParameters& params, ToolBoxSet* set) {
  CFibreRefinement r;
  BeginRefinement(r, piece, direction, fixed);
  while (!r.done && StepRefinement(r, params, set, nullptr)) {
    const CScanPoint made = engine.DropPoint(r.dropAt, params, set);
    engine.PushPoint(piece.points, std::next(r.cur), made);
  }
  engine.distanceQueryCount += r.queries;
  shorts = std::move(r.shorts);
}

// Distance mode is required because FieldValuesShared computes only that field, and a built set
// because the shared queries work on one. Inside intervals rule it out since they go through
// LineCover, which takes no marks per worker.
bool CAreaOffsetEngine::RefinesTogether(const COffsetParameters& params, const ToolBoxSet* set) const {
  return plan && plan->FieldQueriesInParallel() && DistanceMode(params) && !params.useInsideIntervals && set &&
         set->built && MachineThreads() > 1;
}

// Works in rounds: all unfinished refinements advance in parallel to their next request, the
// requested drops are made as one batch, their field values are computed in parallel, and the
// calling thread inserts the points. Lists and counters of the engine are changed only between the
// parallel sections.
void CAreaOffsetEngine::RefineTogether(std::vector<CFibreRefinement>& work, const COffsetParameters& params,
                                       ToolBoxSet* set) {
  const int threads = MachineThreads();
  // One set of marks per thread, kept in the engine for later calls. The number of parts never
  // exceeds threads, so the part number is a valid index.
  if (queryMarks_.size() < static_cast<size_t>(threads)) queryMarks_.resize(static_cast<size_t>(threads));
  std::vector<CFibreRefinement*> active;
  for (CFibreRefinement& r : work)
    if (!r.done) active.push_back(&r);
  // Char and not bool: a vector of bool packs several flags into one byte, and workers writing
  // neighbouring flags would collide.
  std::vector<char> asks;
  std::vector<CVector2d> at;
  std::vector<CCutterLocation> drops;
  std::vector<CVector3d> tips;
  while (!active.empty()) {
    PollStop();
    asks.assign(active.size(), 0);
    const int parts = static_cast<int>(
        std::min<size_t>(static_cast<size_t>(threads), (active.size() + kRefinementBlock - 1) / kRefinementBlock));
    std::atomic<size_t> next{0};
    RunInParts(std::max(parts, 1), [&](int part) {
      CToolBoxOwnMarks& marks = queryMarks_[static_cast<size_t>(part)];
      for (size_t first = next.fetch_add(kRefinementBlock); first < active.size();
           first = next.fetch_add(kRefinementBlock)) {
        PollStop();
        for (size_t i = first, end = std::min(active.size(), first + kRefinementBlock); i < end; ++i)
          asks[i] = StepRefinement(*active[i], params, set, &marks) ? 1 : 0;
      }
    });
    // Compacts active in place and in order, so that active[k], at[k], drops[k] and values[k]
    // belong to the same refinement. The write position never passes the read position.
    size_t kept = 0;
    at.clear();
    for (size_t i = 0; i < active.size(); ++i)
      if (asks[i]) {
        at.push_back(active[i]->dropAt);
        active[kept++] = active[i];
      }
    active.resize(kept);
    if (active.empty()) break;
    plan->DropCuttersAt(at, drops);
    tips.clear();
    for (const CCutterLocation& d : drops) tips.push_back(d.tip);
    const std::vector<float> values = FieldValuesShared(tips, params, set);
    for (size_t k = 0; k < active.size(); ++k) {
      CScanPoint made;
      made.location = drops[k];
      made.value = values[k];
      if (made.value < 0.0f) MarkOutside(made.location);
      PushPoint(active[k]->piece->points, std::next(active[k]->cur), made);
    }
    dropCount += static_cast<int64_t>(active.size());
    distanceQueryCount += static_cast<int64_t>(active.size());
  }
  for (const CFibreRefinement& r : work) distanceQueryCount += r.queries;
}

// ---- splitting ----

namespace {

// A fresh piece of the list's allocator, appended, taking the given points.
CScanPiece& NewPiece(CScanPieceList& list) {
  list.emplace_back();
  return list.back();
}

// Starts from a fresh record, so no height or other field of an earlier record survives.
void SetRealOrOpen(CScanPieceEnd& e, bool outside) {
  e = CScanPieceEnd();
  e.kind = outside ? 1 : 0;
}

// A line's end record taken over by the piece ending at that point. A line that starts or ends in an uncovered
// stretch has an open record at an outside point; a piece kept open there would read as covered up to the
// corner, and the corner's crossings would no longer pair, so it ends really instead.
CScanPieceEnd RecordAtPoint(const CScanPieceEnd& record, const CScanPoint& point) {
  if (record.kind != 0 || !IsOutside(point.location)) return record;
  CScanPieceEnd real;
  real.kind = 1;
  return real;
}

}  // namespace

void AppendInsideRuns(CScanPieceList& list, CScanPiece&& piece, CAreaOffsetEngine& engine) {
  auto& pts = piece.points;
  bool firstRun = true;
  while (!pts.empty()) {
    auto firstInside = pts.begin();
    int leading = 0;
    while (firstInside != pts.end() && IsOutside(firstInside->location)) {
      ++firstInside;
      ++leading;
    }
    if (firstInside == pts.end()) break;
    const int leadingBefore = leading;
    // Keep exactly one outside point before the run.
    while (leading > 1) {
      CScanPointList one;
      one.splice(one.end(), pts, pts.begin());
      engine.RecyclePoints(one);
      --leading;
    }
    auto s = firstInside;
    while (std::next(s) != pts.end() && !IsOutside(std::next(s)->location)) ++s;
    const auto successor = std::next(s);
    CScanPiece& N = NewPiece(list);
    N.points.splice(N.points.end(), pts, pts.begin(), successor);
    const bool reachesEnd = successor == pts.end();
    // The outside point is copied, not moved: the original stays at the head of pts and becomes
    // the leading outside point of the next run.
    if (!reachesEnd) engine.PushPoint(N.points, N.points.end(), *successor);

    if (leading == 0) {
      if (firstRun) N.start = piece.start;
      else SetRealOrOpen(N.start, true);
    } else {
      const CScanPoint& out = N.points.front();
      const CScanPoint& in = *std::next(N.points.begin());
      N.start = CScanPieceEnd();
      // Kind 2 marks an end whose inside point is closer to the boundary than its outside point:
      // 0.01 against -0.4 gives 2, 0.3 against -0.01 gives 1. An outside point whose value is not
      // negative gives 1, since its value says nothing about the distance to the boundary.
      N.start.kind = (std::fabs(in.value) < std::fabs(out.value) && out.value < 0.0f) ? 2 : 1;
      // An end that was of kind 2 stays so, provided its outside point was not among those trimmed
      // above.
      if (firstRun && leadingBefore == 1 && piece.start.kind == 2) N.start.kind = 2;
    }
    if (reachesEnd) {
      N.end = piece.end;
    } else {
      const CScanPoint& out = N.points.back();
      const CScanPoint& in = *std::prev(std::prev(N.points.end()));
      N.end = CScanPieceEnd();
      N.end.kind = (std::fabs(in.value) < std::fabs(out.value) && out.value < 0.0f) ? 2 : 1;
    }
    firstRun = false;
    if (reachesEnd) break;
  }
  engine.RecyclePoints(pts);
}

// Cuts the straight stretch between the first and last point at the bands, which must be sorted,
// and appends one piece for each gap between them. No points are made at the cuts: each piece gets
// copies of both end points, and a cut is stored as an end of kind 3 with its interpolated height.
// Heights 0 to 10 with a band {0.4, 0.6} and open ends give one piece ending at 4 and one starting
// at 6.
void AppendOutsideBandParts(CScanPieceList& list, CScanPiece&& piece, const std::vector<CInterval>& bands,
                            CAreaOffsetEngine& engine) {
  if (piece.points.empty()) return;
  const CScanPoint A = piece.points.front(), B = piece.points.back();
  const double zA = piece.start.kind == 3 ? piece.start.height : A.location.tip.z;
  const double zB = piece.end.kind == 3 ? piece.end.height : B.location.tip.z;
  std::vector<CInterval> gaps;
  for (size_t k = 0; k <= bands.size(); ++k) {
    const double lo = k == 0 ? 0.0 : bands[k - 1].hi;
    const double hi = k == bands.size() ? 1.0 : bands[k].lo;
    if (lo != hi) gaps.push_back({lo, hi});
  }
  // An end that is not open gives up the gap touching it when another gap remains. An open end
  // must survive even if the bands leave nothing, so it then gets a gap of zero length.
  if (piece.start.kind != 0 && gaps.size() >= 2 && gaps.front().lo == 0.0) gaps.erase(gaps.begin());
  if (piece.start.kind == 0 && gaps.empty()) gaps.push_back({0.0, 0.0});
  if (piece.end.kind != 0 && gaps.size() >= 2 && gaps.back().hi == 1.0) gaps.pop_back();
  if (piece.end.kind == 0 && gaps.empty()) gaps.push_back({1.0, 1.0});
  // Equal heights are returned as they are, so rounding cannot make them differ.
  const auto heightAt = [&](double t) { return zA == zB ? zA : zA * (1.0 - t) + zB * t; };
  for (size_t k = 0; k < gaps.size(); ++k) {
    CScanPiece& N = NewPiece(list);
    CScanPoint a = A, b = B;
    if (k == 0 && piece.start.kind == 0) {
      N.start = piece.start;
    } else {
      N.start = CScanPieceEnd();
      N.start.kind = 3;
      N.start.height = heightAt(gaps[k].lo);
      MarkOutside(a.location);
    }
    if (k + 1 == gaps.size() && piece.end.kind == 0) {
      N.end = piece.end;
    } else {
      N.end = CScanPieceEnd();
      N.end.kind = 3;
      N.end.height = heightAt(gaps[k].hi);
      MarkOutside(b.location);
    }
    engine.PushPoint(N.points, N.points.end(), a);
    engine.PushPoint(N.points, N.points.end(), b);
  }
  engine.RecyclePoints(piece.points);
}

// Cuts a refined piece at its recorded short segments. Stretches between them go through
// AppendInsideRuns, each short segment through AppendOutsideBandParts. The records must be in
// order along the piece, and they hold iterators into its points, so nodes are spliced and not
// rebuilt.
void AppendSplitPiece(CScanPieceList& list, CScanPiece&& piece, std::vector<CShortSegment>& shorts,
                      CAreaOffsetEngine& engine) {
  if (shorts.empty()) {
    AppendInsideRuns(list, std::move(piece), engine);
    return;
  }
  auto& pts = piece.points;
  bool firstPart = true;
  for (CShortSegment& record : shorts) {
    const auto Qk = record.end;
    const auto Pk = std::prev(Qk);
    // Equal when two short segments follow each other directly, as the previous round left pts
    // starting at its own end point. There is then no stretch between them to append.
    if (Pk != pts.begin()) {
      CScanPiece T;
      T.points.splice(T.points.end(), pts, pts.begin(), Pk);
      engine.PushPoint(T.points, T.points.end(), *Pk);
      if (firstPart) T.start = piece.start;
      else SetRealOrOpen(T.start, IsOutside(T.points.front().location));
      SetRealOrOpen(T.end, IsOutside(Pk->location));
      AppendInsideRuns(list, std::move(T), engine);
      firstPart = false;
    }
    CScanPiece G;
    engine.PushPoint(G.points, G.points.end(), *Pk);
    engine.PushPoint(G.points, G.points.end(), *Qk);
    if (firstPart) G.start = RecordAtPoint(piece.start, *Pk);
    else SetRealOrOpen(G.start, IsOutside(Pk->location));
    if (std::next(Qk) == pts.end()) G.end = RecordAtPoint(piece.end, *Qk);
    else SetRealOrOpen(G.end, IsOutside(Qk->location));
    {
      CScanPointList one;
      // Pk leaves the list only after its copies are in T and G. Qk stays, because it may start
      // the next short segment or the remaining tail.
      one.splice(one.end(), pts, Pk);
      engine.RecyclePoints(one);
    }
    AppendOutsideBandParts(list, std::move(G), record.bands, engine);
    firstPart = false;
  }
  const auto lastQ = shorts.back().end;
  if (std::next(lastQ) != pts.end()) {
    CScanPiece U;
    U.points.splice(U.points.end(), pts, lastQ, pts.end());
    SetRealOrOpen(U.start, IsOutside(U.points.front().location));
    U.end = piece.end;
    AppendInsideRuns(list, std::move(U), engine);
  }
  engine.RecyclePoints(pts);
}

void AppendRefinedPiece(CScanPieceList& list, CScanPiece&& piece, int direction, double fixed,
                        CAreaOffsetEngine& engine, const COffsetParameters& params, ToolBoxSet* set) {
  std::vector<CShortSegment> shorts;
  RefineAlongFibre(piece, shorts, direction, fixed, engine, params, set);
  AppendSplitPiece(list, std::move(piece), shorts, engine);
}

// Replaces the contents of list by the split pieces in the same order. If refined is given, it
// must point to finished refinements, one for each piece without an end of kind 3 and in list
// order, because the pointer advances only for those pieces. Otherwise each piece is refined here.
void SplitAtOffset(CScanPieceList& list, int direction, double fixed, CAreaOffsetEngine& engine,
                   const COffsetParameters& params, ToolBoxSet* set, CFibreRefinement* refined) {
  CScanPieceList temp;
  temp.splice(temp.end(), list);
  while (!temp.empty()) {
    CScanPiece P = std::move(temp.front());
    temp.pop_front();
    if (P.start.kind != 3 && P.end.kind != 3) {
      if (refined) AppendSplitPiece(list, std::move(P), (refined++)->shorts, engine);
      else AppendRefinedPiece(list, std::move(P), direction, fixed, engine, params, set);
      continue;
    }
    // Pieces with an end of kind 3 were already cut by height, so they are not refined again.
    // Their true ends use the stored heights, and one query along that line decides what remains.
    CVector3d A = P.points.front().location.tip, B = P.points.back().location.tip;
    if (P.start.kind == 3) A.z = P.start.height;
    if (P.end.kind == 3) B.z = P.end.height;
    const std::vector<CInterval> I = WithinDistance(A, B, params.offset, set, params.zScale);
    ++engine.distanceQueryCount;
    // The whole line lies within the offset, so the piece is dropped and its points are recycled.
    if (I.size() == 1 && I[0].lo == 0.0 && I[0].hi == 1.0) {
      engine.RecyclePoints(P.points);
      continue;
    }
    AppendOutsideBandParts(list, std::move(P), I, engine);
  }
  if (params.thinPieces)
    for (CScanPiece& p : list) p.Thin(engine.pointPool);
}
