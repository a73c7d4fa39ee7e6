/*
 * Cuts passes down to the parts inside or outside a set of boundaries, or within height ranges.
 * For boundaries, FindBoundaryZones walks the moves, asks MoveQuery where each runs through a band
 * around the boundaries and gathers those intervals, with their crossings, into zones.
 * TrimPassToBoundaries tests one point per zone for its side and puts out the stretches between
 * zones as spans, which TrimFragsToBoundaries turns into frag copies. The height trim needs no
 * zones: it compares the heights of each move's ends and splits straight moves at the bounds.
 */
#include "Machining/Passes/PassTrim.h"

#include <algorithm>
#include <cmath>

#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/GridVal.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/StopPoll.h"

namespace {

// Kept stretches inside one arc move shorter than this are rounding, not cutting.
constexpr double kArcStretchSquared = static_cast<double>(0.0003f) * static_cast<double>(0.0003f);
// A band of no thickness would find no zones (the reach queries give nothing for a reach of 0), and a zone's
// start, where its side is tested, would lie on the boundary itself: the narrowest band stands in for it.
constexpr double kNarrowestBand = 1e-6;

EvaluatorHolder<EvaToolpathFrag> OpenFragEvaluator(CEntityDatabase* database, CEntityKey key) {
  EvaluatorHolder<EvaToolpathFrag> evaluator;
  evaluator.Assign(CreateTessEvaluator(database, key, CQuaternion(), 0));
  return evaluator;
}

// The walk ends where it starts: same move, same point.
bool IsClosedLoop(const ToolpathMoveIterator& it) {
  const CToolpathFragEnd s = it.GetStartPosition(), e = it.GetEndPosition();
  return s.id == e.id && s.point == e.point;
}

// Boundary queries work in the plane of the boundaries' own frame, so the point is rotated first
// and loses its z afterwards.
CVector2d PlanPoint(const CQuaternion& rotation, const CVector3d& p) {
  if (rotation.IsIdentity()) return {p.x, p.y};
  const CVector3d q = rotation.Rotate(p);
  return {q.x, q.y};
}

// One move as the boundary queries see it, and the point of the move at a query parameter.
class MoveQuery {
public:
  // Fills the caller's two lists with parameters from 0 to 1 along the move. The move is held by
  // reference, so a query is good only while the iterator stays on that move.
  MoveQuery(const FragMove& move, const CQuaternion& rotation, double thickness, ToolBoxSet* set,
            double chordTolerance, IntervalList& intervals, HitList& hits)
      : move_(move) {
    intervals.clear();
    hits.clear();
    if (move.planarArc) {
      arc_ = CArc2d({move.start.x, move.start.y}, {move.centre.x, move.centre.y}, {move.end.x, move.end.y},
                    move.clockwise);
      if (rotation.IsIdentity()) {
        QueryToolBoxSetAlongMove(&intervals, &hits, arc_, thickness, set);
      } else {
        double z = move.centre.z;
        QueryToolBoxSetAlongArc(&intervals, &hits, arc_, z, thickness, set, rotation, chordTolerance);
        // Crossings are later taken over in list order and the first one is used as the cut, so
        // the hits have to be in order along the move.
        std::sort(hits.begin(), hits.end());
      }
    } else if (move.verticalArc) {
      // A vertical arc may reach past its ends in plan: it is tested as its chords.
      const CVerticalArc arc(move.start, move.centre, move.end, move.verticalDirection);
      const double sweep = std::fabs(arc.endAngle - arc.startAngle);
      const int n = std::max(1, ArcSegmentCount(arc.radius, sweep, chordTolerance));
      chords_.reserve(static_cast<std::size_t>(n) + 1);
      chords_.push_back(move.start);
      for (int i = 1; i < n; ++i)
        chords_.push_back(arc.PointAtAngle(arc.startAngle + (arc.endAngle - arc.startAngle) * i / n));
      chords_.push_back(move.end);
      for (int i = 1; i <= n; ++i) {
        IntervalList local = MakeIntervalList();
        HitList localHits = MakeHitList();
        QueryToolBoxSetAlongSegment(&local, &localHits, PlanPoint(rotation, chords_[i - 1]),
                                    PlanPoint(rotation, chords_[i]), thickness, set, nullptr);
        for (const CInterval& piece : local) {
          // Chord i covers the range from (i-1)/n to i/n of the move: with 4 chords, the piece 0.5
          // to 1 of the third becomes 0.625 to 0.75. Where a piece ends with its chord and the
          // next starts with its own, both map to the same number, so the comparison below joins
          // them.
          const CInterval mapped((i - 1 + piece.lo) / n, (i - 1 + piece.hi) / n);
          if (!intervals.empty() && mapped.lo <= intervals.back().hi)
            intervals.back().hi = std::max(intervals.back().hi, mapped.hi);
          else
            intervals.push_back(mapped);
        }
        for (const CValueIndexPair& hit : localHits) hits.push_back({(i - 1 + hit.value) / n, hit.index});
      }
      std::sort(hits.begin(), hits.end());
    } else {
      QueryToolBoxSetAlongSegment(&intervals, &hits, PlanPoint(rotation, move.start), PlanPoint(rotation, move.end),
                                  thickness, set, nullptr);
    }
  }

  // Parameters at or beyond 0 and 1 return the move's own end points, so zones that reach the end
  // of a move get its exact point with no rounding.
  CVector3d PointAt(double t, bool crossing) const {
    if (t <= 0.0) return move_.start;
    if (t >= 1.0) return move_.end;
    if (move_.planarArc) {
      const CVector2d q = arc_.PointAtChordFraction(t);
      const double z = crossing && move_.start.z != move_.end.z ? move_.start.z + (move_.end.z - move_.start.z) * t
                                                                 : move_.start.z;
      return {q.x, q.y, z};
    }
    if (move_.verticalArc) {
      const double n = static_cast<double>(chords_.size() - 1);
      // Reverses the chord mapping of the constructor: with 4 chords, t = 0.7 gives 2.8, which is
      // chord 2 counted from 0, at 0.8 of its length. The cap is needed because t * n can round up
      // to n just below t = 1.
      const auto k = std::min(static_cast<std::size_t>(t * n), chords_.size() - 2);
      const double s = t * n - static_cast<double>(k);
      return chords_[k] * (1.0 - s) + chords_[k + 1] * s;
    }
    return move_.start * (1.0 - t) + move_.end * t;
  }

private:
  const FragMove& move_;
  CArc2d arc_;
  std::vector<CVector3d> chords_;
};

// Both ends of the interval count as inside it. Hits outside the interval are left for the
// interval that holds them.
void AppendCrossings(TrimZone& zone, ToolpathMoveIterator& it, const MoveQuery& query, const HitList& hits,
                     const CInterval& interval) {
  for (const CValueIndexPair& hit : hits)
    if (hit.value >= interval.lo && hit.value <= interval.hi)
      zone.crossings.push_back(it.PositionOfPoint(query.PointAt(hit.value, true)));
}

// Returns a reference to one of its arguments' positions, so callers copy it before the zone list
// changes.
const CToolpathFragEnd& FirstCrossingOr(const TrimZone& zone, const CToolpathFragEnd& otherwise) {
  return zone.crossings.empty() ? otherwise : zone.crossings.front();
}

// Without an evaluator, a second iterator over the same geometry measures the stretch, so the
// caller's iterator keeps its place.
double MeasureBetween(ToolpathMoveIterator& it, const CToolpathFragEnd& a, const CToolpathFragEnd& b) {
  if (const EvaToolpathFrag* evaluator = it.Evaluator()) return evaluator->LengthBetween(a, b);
  ToolpathMoveIterator between;
  between.OpenOnGeometry(it.Points(), it.Polyline(), it.GetSubpathIndex(), a, b, it.IsReversed());
  double length = 0.0;
  AdvanceByDistance(between, &length, true, false);
  return length;
}

}  // namespace

// Goes from the pass's frame to the boundaries' frame. With equal angles the two factors cancel,
// which is the case the identity shortcuts serve.
CQuaternion PassToBoundaryRotation(const CRotationAngles& passAngles, const CRotationAngles& boundaryAngles) {
  return CQuaternion(boundaryAngles).Conjugate() * CQuaternion(passAngles);
}

// The walk begins at the iterator's current move, so the caller restarts it first. Zones come out
// in walk order, except that one joined over the closing point is put first, with a start that
// lies behind its end.
void FindBoundaryZones(ToolpathMoveIterator& it, double thickness, double joinGaps, ToolBoxSet* boundaries,
                       const CQuaternion& rotation, TrimZoneList& zones, const PassTrimOptions& options) {
  zones.clear();
  thickness = std::max(thickness, kNarrowestBand);
  const bool closedLoop = IsClosedLoop(it);
  bool firstValidMove = true, anyInterval = false, mergeOverClose = false;
  IntervalList intervals = MakeIntervalList();
  HitList hits = MakeHitList();
  do {
    PollStop();
    const FragMove& move = it.move;
    // In a do loop, continue goes on to it.Next(). An invalid move is passed over this way without
    // using up firstValidMove.
    if (!move.valid) continue;
    const MoveQuery query(move, rotation, thickness, boundaries, options.arcChordTolerance, intervals, hits);
    bool firstOfMove = true;
    for (const CInterval& interval : intervals) {
      if (!anyInterval) {
        anyInterval = true;
        // Only a band holding the loop's start point joins the zone that closes the loop.
        mergeOverClose = closedLoop && firstValidMove && interval.lo == 0.0;
      }
      if (firstOfMove && interval.lo == 0.0 && !zones.empty()) {
        // The band goes on from the previous move; so do its crossings.
        zones.back().end = it.PositionOfPoint(query.PointAt(interval.hi, false));
        AppendCrossings(zones.back(), it, query, hits, interval);
      } else {
        TrimZone& zone = zones.emplace_back();
        zone.start = it.PositionOfPoint(query.PointAt(interval.lo, false));
        zone.end = it.PositionOfPoint(query.PointAt(interval.hi, false));
        AppendCrossings(zone, it, query, hits, interval);
      }
      firstOfMove = false;
    }
    firstValidMove = false;
  } while (it.Next());

  // Joining comes before the merge over the closing point, so that bands which only small gaps
  // separate have already become one zone when the test for a single zone is made.
  JoinZonesAcrossGaps(it, zones, joinGaps);
  if (!mergeOverClose || zones.empty()) return;
  if (zones.size() == 1) {
    // The band covers the whole loop.
    zones.clear();
    // With no zones left, the trim decides the whole pass by a single test at its start point.
    return;
  }
  TrimZone& first = zones.front();
  TrimZone& last = zones.back();
  first.start = last.start;
  first.crossings.insert(first.crossings.end(), last.crossings.begin(), last.crossings.end());
  first.wraps = true;
  zones.pop_back();
}

// Each gap is judged on its own, and a gap equal to joinGaps still joins. The zone stays current
// after taking in the next one, so with joinGaps 0.3, three zones with gaps of 0.2 and 0.3 become
// one.
void JoinZonesAcrossGaps(ToolpathMoveIterator& it, TrimZoneList& zones, double joinGaps) {
  auto zone = zones.begin();
  while (zone != zones.end()) {
    auto next = std::next(zone);
    if (next == zones.end()) break;
    if (MeasureBetween(it, zone->end, next->start) > joinGaps) {
      zone = next;
      continue;
    }
    zone->end = next->end;
    zone->crossings.insert(zone->crossings.end(), next->crossings.begin(), next->crossings.end());
    zones.erase(next);
  }
}

// Returns wholeLength itself for the full pass, not a new measurement, because the trim recognises
// a whole pass by exact equality. On a closed loop, equal positions mean once around, not 0.
double LengthBetweenPositions(ToolpathMoveIterator& it, double wholeLength, const CToolpathFragEnd& a,
                              const CToolpathFragEnd& b) {
  if (a.Equals(it.GetStartPosition()) && b.Equals(it.GetEndPosition())) return wholeLength;
  if (IsClosedLoop(it) && a.Equals(b)) return wholeLength;
  return MeasureBetween(it, a, b);
}

void TrimPassToBoundaries(ToolpathMoveIterator& it, ToolBoxSet* boundaries, const CQuaternion& rotation,
                          double thickness, double joinGaps, std::vector<KeptSpan>& out, bool keepExterior,
                          const PassTrimOptions& options) {
  double length = 0.0;
  if (const EvaToolpathFrag* evaluator = it.Evaluator()) {
    length = evaluator->GetLength();
  } else {
    it.Restart();
    AdvanceByDistance(it, &length, true, false);
  }
  const CToolpathFragEnd S = it.GetStartPosition(), E = it.GetEndPosition();
  it.Restart();
  TrimZoneList zones = MakeTrimZoneList();
  FindBoundaryZones(it, thickness, joinGaps, boundaries, rotation, zones, options);
  const bool closedLoop = IsClosedLoop(it);

  const auto inside = [&](const CVector3d& p) {
    return SignedDistanceToToolBoxSet(PlanPoint(rotation, p), 1.0, boundaries) > 0.0;
  };
  // Offers one stretch; true when it is the whole pass, which ends the trim.
  const auto offer = [&](const CToolpathFragEnd& from, const CToolpathFragEnd& to) {
    // On a closed loop, a stretch whose end does not come after its start runs over the closing
    // point.
    const bool wraps = closedLoop && IsNotAfterOnIterator(it, to, from);
    const double stretch = LengthBetweenPositions(it, length, from, to);
    if (stretch == length) {
      out.push_back({S, E, wraps, true});
      return true;
    }
    if (from.id == to.id && from.id >= 1 && GridVal::IsPlanarArcCentre(it.Polyline().GetVertex(from.id - 1))) {
      const CVector3d d = from.point - to.point;
      if (d.x * d.x + d.y * d.y + d.z * d.z < kArcStretchSquared) return false;
    }
    if (stretch > 0.0) out.push_back({from, to, wraps, false});
    return false;
  };

  // Example with an open pass from 0 to 100, an area from 20 to 60, a thickness of 1 and the
  // inside kept: the zones are 19 to 21 and 59 to 61. The first starts outside, so 0 to 20 is
  // dropped; the second starts inside, so 20 to 60 is kept; the last zone ends outside, so the
  // rest is dropped.
  CToolpathFragEnd from = S;
  bool firstZone = true;
  for (const TrimZone& zone : zones) {
    const bool in = inside(zone.start.point);
    // Before the first zone and after the last is one stretch over the closing point.
    if (firstZone && closedLoop) from = FirstCrossingOr(zones.back(), zones.back().end);
    firstZone = false;
    // The cut is made at the first crossing. A zone without one, where the pass comes close but
    // does not cross, ends the stretch at its start and begins the next at its end, so the part
    // within the band is left out.
    const CToolpathFragEnd to = FirstCrossingOr(zone, zone.start);
    if (in != keepExterior && offer(from, to)) return;
    from = FirstCrossingOr(zone, zone.end);
  }
  // On a closed loop the part after the last zone was already offered together with the part
  // before the first.
  if (closedLoop && !zones.empty()) return;
  const CVector3d test = zones.empty() ? S.point : zones.back().end.point;
  if (inside(test) != keepExterior) offer(from, E);
}

EntityList TrimFragsToBoundaries(CEntityDatabase* database, const EntityList& frags, double thickness,
                                 double joinGaps, bool keepExterior, ToolBoxSet* boundaries,
                                 const CRotationAngles& passAngles, const CRotationAngles& boundaryAngles,
                                 const PassTrimOptions& options) {
  const CQuaternion rotation = PassToBoundaryRotation(passAngles, boundaryAngles);
  EntityList out(false);
  std::vector<KeptSpan> spans;
  for (int i = 0; i < frags.GetCount(); ++i) {
    PollStop();
    const CEntityKey key = frags[i];
    bool reversed, closed;
    spans.clear();
    {
      const EvaluatorHolder<EvaToolpathFrag> evaluator = OpenFragEvaluator(database, key);
      // The flags are copied out because the evaluator and the iterator are released at the end of
      // this block, before any copy of the frag is made.
      reversed = evaluator->Frag().reversed;
      closed = evaluator->Frag().closed;
      ToolpathMoveIterator it;
      it.Open(*evaluator, false);
      TrimPassToBoundaries(it, boundaries, rotation, thickness, joinGaps, spans, keepExterior, options);
    }
    // A pass that is kept whole goes into the result under its own key, without a copy.
    if (!spans.empty() && spans.front().whole) {
      out.Append(key);
      continue;
    }
    for (const KeptSpan& span : spans)
      out.Append(CopyToolpathFrag(database, key, span.from, span.to, reversed, span.wraps && closed));
  }
  return out;
}

namespace {

// Callers pass moves whose ends lie on different sides of the bound, so the divisor is not 0. From
// z = 0 to z = 10 with a bound of 4, t is 0.4. Setting z to the bound removes the rounding of the
// interpolation.
CVector3d PointAtHeight(const FragMove& move, double bound) {
  if (move.start == move.end) return move.start;
  const double t = (bound - move.start.z) / (move.end.z - move.start.z);
  CVector3d p = move.start * (1.0 - t) + move.end * t;
  p.z = bound;
  return p;
}

}  // namespace

// Follows the pass with one state, inside or outside the range: `from` is where the current
// stretch begins and `to` the last position known to belong to it. Both bounds belong to the
// range. Straight moves are split at a bound, while an arc that leaves the range ends the stretch
// at the end of the move before it.
void TrimFragToZRange(CEntityDatabase* database, CEntityKey fragKey, const PassZRange& range, EntityList& out) {
  const EvaluatorHolder<EvaToolpathFrag> evaluator = OpenFragEvaluator(database, fragKey);
  const CToolpathFrag& frag = evaluator->Frag();
  const CToolpathFragEnd S = frag.GetStartEnd(), E = frag.GetEndEnd();
  const auto within = [&](double z) { return range.lo <= z && z <= range.hi; };
  // A stretch of no extent at one position is no cut.
  std::vector<std::pair<CToolpathFragEnd, CToolpathFragEnd>> stretches;
  const auto emit = [&](const CToolpathFragEnd& a, const CToolpathFragEnd& b) {
    if (!a.Equals(b)) stretches.emplace_back(a, b);
  };
  {
    ToolpathMoveIterator it;
    it.Open(*evaluator, false);
    CToolpathFragEnd from = S;
    // Not the frag's end: an arc that leaves the range as the first move keeps nothing.
    CToolpathFragEnd to = S;
    bool inside = within(from.point.z);
    do {
      const FragMove& move = it.move;
      if (!move.valid) continue;
      const double z0 = move.start.z, z1 = move.end.z;
      if (!inside) {
        if (!within(z1)) {
          // A straight move through the whole band keeps its part between the bounds.
          if (move.straight && ((z0 < range.lo && z1 > range.hi) || (z0 > range.hi && z1 < range.lo))) {
            const CToolpathFragEnd enter = it.PositionOfPoint(PointAtHeight(move, z0 < range.lo ? range.lo : range.hi));
            const CToolpathFragEnd leave = it.PositionOfPoint(PointAtHeight(move, z1 > range.hi ? range.hi : range.lo));
            emit(enter, leave);
          }
          from = it.PositionOfPoint(move.end);
        } else {
          if (move.straight) from = it.PositionOfPoint(PointAtHeight(move, z0 < range.lo ? range.lo : range.hi));
          to = it.PositionOfPoint(move.end);
          inside = true;
        }
      } else if (within(z1)) {
        to = it.PositionOfPoint(move.end);
      } else {
        if (move.straight) to = it.PositionOfPoint(PointAtHeight(move, z1 > range.hi ? range.hi : range.lo));
        emit(from, to);
        inside = false;
        from = to;
      }
    } while (it.Next());
    // A pass that ends within the range has no leaving move to close its last stretch, so it is
    // closed here.
    if (inside && evaluator->LengthBetween(from, E) > 0.0) emit(from, E);
  }
  // Copies are made after the walk is over. A stretch from the frag's start to its end reuses the
  // frag's key.
  for (const auto& [a, b] : stretches) {
    if (a.Equals(S) && b.Equals(E)) out.Append(fragKey);
    else out.Append(CopyToolpathFrag(database, fragKey, a, b, frag.reversed, false));
  }
}

// Ranges are handled independently: the pieces come out frag by frag, in the order of the ranges,
// and where ranges overlap the shared part appears once for each.
EntityList TrimFragsToZRanges(CEntityDatabase* database, const EntityList& frags, std::span<const PassZRange> ranges) {
  EntityList out(false);
  for (int i = 0; i < frags.GetCount(); ++i)
    for (const PassZRange& range : ranges) TrimFragToZRange(database, frags[i], range, out);
  return out;
}

EntityList TrimFragsToZRange(CEntityDatabase* database, const EntityList& frags, double lo, double hi) {
  const PassZRange range{lo, hi};
  return TrimFragsToZRanges(database, frags, std::span<const PassZRange>(&range, 1));
}
