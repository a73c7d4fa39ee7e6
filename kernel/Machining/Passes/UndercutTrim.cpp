/*
 * Cuts the boundaries of a waterline pass back where they undercut the reference boundaries, and
 * joins what is left into closed polylines. Two grids measure each side against the other: `c`
 * holds the passes and `b` the reference. Each pass boundary is measured, its near regions are
 * paired into exits and entries, and one crossing is found for each; the crossings are then linked
 * into loops that run by turns along the reference and along the pass. Crossings are kept in two
 * parallel lists in `TrimState`, so one index names the same point on both sides. A case that
 * can't be resolved throws `GiveUp`, which empties the outputs and reports failure.
 */
#include "Machining/Passes/UndercutTrim.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <limits>
#include <optional>

#include "Geometry/Rect2d.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Machining/Passes/UndercutTrimGrid.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"

using namespace undercut;

namespace undercut {

// Records one crossing on both sides, or on neither when it returns false, which keeps the two
// lists in step. The tag packs the reference polyline and position: with 3 polylines, tag 7 is
// polyline 7 % 3 = 1 at position 7 / 3 = 2.
bool PushBackGArrayPoints(TrimState& s, int cPolyline, int position, double t, int tag, bool lenient) {
  const CVector2d point = s.c.PointAt(cPolyline, position, t);
  const int bCount = s.c.otherCount;
  const int bPolyline = tag % bCount, bPosition = tag / bCount;
  double u = 0.0, offEnd = 0.0;
  if (!s.b.ParameterOf(bPolyline, bPosition, point, u, offEnd)) return false;
  // A strict caller refuses a point that runs past the end of the reference move; a lenient one
  // accepts it, as the nearest-point fallback in `FindCrossing` needs.
  if (!lenient && offEnd > 0.00001) return false;
  s.cPositions.push_back({cPolyline, position, s.c.MoveEnd(cPolyline, position), t, {point.x, point.y, 0.0}});
  s.bPositions.push_back(
      {bPolyline, bPosition, s.b.MoveEnd(bPolyline, bPosition), u, {point.x, point.y, s.b.store.offset}});
  return true;
}


namespace {

// The near intervals of a-b against the elements of one polyline of the set (tags: polyline + count × position).
class PolylineAlongSegmentVisitor : public CAlongSegmentVisitor {
public:
  PolylineAlongSegmentVisitor(IntervalList* intervals_, const CVector2d& a, const CVector2d& b, double distance_,
                              int count_, int polyline_)
      : CAlongSegmentVisitor(intervals_, nullptr, a, b, distance_, nullptr), count(count_), polyline(polyline_) {}
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag) {
    if (TagResidue(tag, count) == polyline) CAlongSegmentVisitor::AddSegment(p0, p1, continuesPrevious, tag);
  }
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
              bool continuesPrevious, int tag) {
    if (TagResidue(tag, count) == polyline)
      CAlongSegmentVisitor::AddArc(clockwise, start, centre, end, continuesPrevious, tag);
  }
  int count, polyline;
};

// The XY box of one polyline over its vertices and the extremes of its planar arcs.
CRect2d PolylineBox(TrimGrid& side, int polyline) {
  // The box starts inside out, so a polyline that adds nothing to it fails the overlap test in
  // `ShareInteriorPoint`.
  constexpr double kFar = std::numeric_limits<double>::infinity();
  CRect2d box{kFar, -kFar, kFar, -kFar};
  const auto add = [&](double xmin, double xmax, double ymin, double ymax) {
    box.xmin = std::min(box.xmin, xmin), box.xmax = std::max(box.xmax, xmax);
    box.ymin = std::min(box.ymin, ymin), box.ymax = std::max(box.ymax, ymax);
  };
  for (int j = 0; j < side.Count(polyline); ++j) {
    if (side.IsArc(polyline, j)) {
      const CRect2d r = side.ArcAt(polyline, j).Bounds();
      // An arc can bulge beyond its end points, so its own bounds are added. Centres are left out
      // below because they don't lie on the curve.
      add(r.xmin, r.xmax, r.ymin, r.ymax);
    } else if (!GridVal::IsPlanarArcCentre(side.Word(polyline, j)) &&
               !GridVal::IsVerticalArcCentre(side.Word(polyline, j))) {
      const CVector2d p = side.Vertex2d(polyline, j);
      add(p.x, p.x, p.y, p.y);
    }
  }
  return box;
}

// The stretches of a-b (line parameters) inside one polyline of `set`: the stretches clear of its near
// intervals whose two ends both lie inside it. The stretches before the first and after the last near interval
// count too, or a polyline lying wholly inside the other would share nothing with it.
std::vector<CInterval> InsideStretches(const CVector2d& a, const CVector2d& b, double distance, ToolBoxSet* set,
                                       int count, int polyline) {
  IntervalList near = MakeIntervalList();
  PolylineAlongSegmentVisitor visitor(&near, a, b, distance, count, polyline);
  TraverseToolBoxCells(visitor, set, -1);
  std::vector<CInterval> inside;
  const auto in = [&](double t) {
    return GroupSignedDistanceToToolBoxSet(a * (1.0 - t) + b * t, 1.0, set, count, polyline) > 0.0;
  };
  // Testing the two ends is enough because the stretch holds no near interval, so the boundary
  // doesn't cut it in between. A signed distance of exactly zero counts as outside.
  const auto take = [&](double lo, double hi) {
    if (in(lo) && in(hi)) inside.push_back(CInterval(lo, hi));
  };
  if (near.empty()) {
    take(0.0, 1.0);
    return inside;
  }
  if (near.front().lo > 0.0) take(0.0, near.front().lo);
  // Needs the intervals in ascending order. With near intervals 0.2 to 0.3 and 0.6 to 0.7, the
  // stretches tried are 0 to 0.2, 0.3 to 0.6 and 0.7 to 1.
  for (size_t k = 1; k < near.size(); ++k) take(near[k - 1].hi, near[k].lo);
  if (near.back().hi < 1.0) take(near.back().hi, 1.0);
  return inside;
}

}  // namespace

// Tests one horizontal line through the middle of the overlap of the two boxes, and looks for a
// stretch of it inside both polylines. Boxes spanning y 0 to 10 and 4 to 20 give the line y = (4 +
// 10) / 2 = 7. Both sets of stretches use the parameters of this same line, so they can be
// compared directly.
bool ShareInteriorPoint(TrimGrid& c, int cPolyline, TrimGrid& b, int bPolyline) {
  const CRect2d cb = PolylineBox(c, cPolyline), bb = PolylineBox(b, bPolyline);
  if (cb.xmin > bb.xmax || bb.xmin > cb.xmax || cb.ymin > bb.ymax || bb.ymin > cb.ymax) return false;
  const double xmin = std::max(cb.xmin, bb.xmin), xmax = std::min(cb.xmax, bb.xmax);
  const double y = (std::max(cb.ymin, bb.ymin) + std::min(cb.ymax, bb.ymax)) / 2.0;
  const CVector2d from(xmin, y), to(xmax, y);
  // The C polyline lies in grid B's set of the other side's boundaries, the B polyline in grid C's.
  const std::vector<CInterval> inSegsC =
      InsideStretches(from, to, c.maxUndercut, b.boundaries.get(), b.otherCount, cPolyline);
  const std::vector<CInterval> inSegsB =
      InsideStretches(from, to, c.maxUndercut, c.boundaries.get(), c.otherCount, bPolyline);
  for (const CInterval& p : inSegsC)
    for (const CInterval& q : inSegsB)
      if (p.lo <= q.hi && q.lo <= p.hi) return true;
  return false;
}

}  // namespace undercut

namespace {

constexpr int kInformationLine = LogSeverity::DiagnosticFlag | LogSeverity::Information;
constexpr int kWarningLine = LogSeverity::DiagnosticFlag | LogSeverity::Warning;
constexpr int kFragBreakMarker = 4;
constexpr int kPlainOutputKind = 1;

// Thrown by the helpers as well as the main function, and caught at the end of
// `TrimWaterlinePassUndercuts`, where it becomes the `Failed` outcome.
struct GiveUp {};

// `esS[k]` is the region where the pass leaves for undercut k and `esE[k]` the one where it comes
// back, so the two lists must end up equally long.
struct Pairing {
  std::vector<Region> esS, esE, inIn, outOut, all;
};

// Sorts the near regions by the colours of their two ends. Equal colours mean the pass stays on
// its side; different ones make a transition. The transitions are walked in a circle from the
// first that ends outside, so that the lists open with an exit. No regions, or one closed ring,
// leaves all lists but `all` empty.
Pairing PairRegions(TrimGrid& grid, int polyline) {
  Pairing result;
  result.all = grid.CollectRegions(polyline);
  if (result.all.empty() || grid.ClosedRing(polyline, result.all)) return result;
  struct Coloured {
    Region region;
    int startColour, endColour;
  };
  std::vector<Coloured> transitions;
  for (const Region& r : result.all) {
    const int s = grid.Colour(grid.RegionStart(polyline, r)), e = grid.Colour(grid.RegionEnd(polyline, r));
    if (s == e)
      (s == kInside ? result.inIn : result.outOut).push_back(r);
    else
      transitions.push_back({r, s, e});
  }
  const int n = static_cast<int>(transitions.size());
  int opener = -1;
  for (int k = 0; k < n && opener < 0; ++k)
    if (transitions[static_cast<size_t>(k)].endColour != kInside) opener = k;
  if (opener < 0) return result;
  result.esS.push_back(transitions[static_cast<size_t>(opener)].region);
  for (int step = 1; step < n; ++step) {
    const Coloured& c = transitions[static_cast<size_t>((opener + step) % n)];
    if (result.esS.size() == result.esE.size()) {
      result.esS.push_back(c.region);
    } else {
      result.esE.push_back(c.region);
      // A region may end one undercut and begin the next. For transitions inside to 2, 2 to 3 and
      // 3 to inside, named A, B and C, the exits become A, B and the entries B, C.
      if (c.endColour != kInside) result.esS.push_back(c.region);
    }
  }
  // If the opener itself starts outside, it also closes the last undercut, which runs over the
  // start of the walk.
  if (transitions[static_cast<size_t>(opener)].startColour != kInside)
    result.esE.push_back(transitions[static_cast<size_t>(opener)].region);
  return result;
}

// The C move of the region nearest to boundary polyline `column`: (position, t, tag).
std::optional<std::tuple<int, double, int>> FindClosestCrossing(TrimState& s, int cPolyline, const Region& region,
                                                                 int column) {
  const auto& pieces = s.c.measure[static_cast<size_t>(cPolyline)];
  const int from = pieces[static_cast<size_t>(region.first)].position;
  const int to = pieces[static_cast<size_t>(region.last)].position;
  const int bCount = s.c.otherCount;
  std::optional<std::tuple<int, double, int>> best;
  double bestDistance = 0.0, bestOff = 0.0;
  int steps = 0;
  for (int position = from;; position = s.c.NextMove(cPolyline, position)) {
    int tag = -1;
    const CToolBoxDistance near = s.c.NearestToMove(cPolyline, position, 1.0, bCount, column, tag);
    if (tag >= 0 && near.t >= 0.0) {
      const int bPolyline = tag % bCount, bPosition = tag / bCount;
      double u = 0.0, offEnd = 0.0;
      if (s.b.ParameterOf(bPolyline, bPosition, s.c.PointAt(cPolyline, position, near.t), u, offEnd)) {
        // How far the parameter falls outside the reference move: 1.25 gives 0.25, -0.1 gives 0.1,
        // and anything from 0 to 1 gives 0.
        const double off = u < 0.0 ? -u : (u > 1.0 ? u - 1.0 : 0.0);
        // The smaller distance wins, then the smaller overrun; on a full tie the later move
        // replaces the earlier one.
        if (!best || near.distance < bestDistance || (near.distance == bestDistance && off <= bestOff)) {
          best = std::make_tuple(position, near.t, tag);
          bestDistance = near.distance;
          bestOff = off;
          if (bestDistance == 0.0 && bestOff == 0.0) break;
        }
      }
    }
    // The end is tested after the move has been handled, so a region within one move is still
    // searched. The step count ends the walk if the last position is not met.
    if (position == to || ++steps > s.c.Count(cPolyline)) break;
  }
  return best;
}

// The regions of a reference boundary by the sides of the pass boundaries their ends lie on, walked from the
// first region round to the first that leaves (once round when none does): a leaving region counts while the
// leaving and entering lists are equally long, an entering one while they are not.
struct SortedRegions {
  std::vector<Region> inOut, outIn, inIn, outOut;
};

// Two rounds are allowed because an entering region can stand before the first leaving one. With
// region 0 entering and region 1 leaving, region 0 fits no list at first, region 1 goes to
// `inOut`, and region 0 is taken into `outIn` on the second visit. Regions ahead of the first
// leaving one may thus appear twice in `inIn` or `outOut`, so test these lists for being empty
// rather than count them.
SortedRegions ClassifyRegions(TrimGrid& grid, int polyline, const std::vector<Region>& regions) {
  SortedRegions sorted;
  const int n = static_cast<int>(regions.size());
  int firstLeaving = -1;
  for (int step = 0; step < 2 * n; ++step) {
    const int k = step % n;
    if (firstLeaving < 0 ? step == n : (k == firstLeaving && step > firstLeaving)) break;
    const Region& r = regions[static_cast<size_t>(k)];
    const double s = grid.Signed(grid.RegionStart(polyline, r)), e = grid.Signed(grid.RegionEnd(polyline, r));
    const bool balanced = sorted.inOut.size() == sorted.outIn.size();
    if (balanced && s > 0.0 && e < 0.0) {
      sorted.inOut.push_back(r);
      if (firstLeaving < 0) firstLeaving = k;
    } else if (!balanced && s < 0.0 && e > 0.0) {
      sorted.outIn.push_back(r);
    } else if (s > 0.0 && e > 0.0) {
      sorted.inIn.push_back(r);
    } else if (s < 0.0 && e < 0.0) {
      sorted.outOut.push_back(r);
    }
  }
  return sorted;
}

// Exit (backwards over the region) or entry (forwards) crossing of one undercut.
void FindCrossing(TrimState& s, int cPolyline, const Region& region, int column, bool backwards) {
  const auto& pieces = s.c.measure[static_cast<size_t>(cPolyline)];
  const int n = static_cast<int>(pieces.size());
  // The number of pieces in the region, counted over the wrap: with 10 pieces, first 8 and last 1
  // give (1 - 8 + 10) % 10 + 1 = 4, namely 8, 9, 0 and 1.
  const int span = (region.last - region.first + n) % n + 1;
  const int bCount = s.c.otherCount;
  for (int step = 0; step < span; ++step) {
    // Both directions start at the end of the region that lies in the undercut, so the crossing
    // found is the one next to the undercut.
    const int k = backwards ? (region.last - step + n) % n : (region.first + step) % n;
    const MeasureData& piece = pieces[static_cast<size_t>(k)];
    const int m = static_cast<int>(piece.crossings.size());
    for (int i = 0; i < m; ++i) {
      const int at = backwards ? m - 1 - i : i;
      if (piece.colorsB[static_cast<size_t>(at)] % bCount != column) continue;
      if (PushBackGArrayPoints(s, cPolyline, piece.position, piece.crossings[static_cast<size_t>(at)],
                               piece.colorsB[static_cast<size_t>(at)], false))
        return;
    }
  }
  // No recorded crossing fits the column, so the nearest point of the region is taken instead,
  // with the end test relaxed. Each call therefore adds exactly one crossing or throws.
  const auto closest = FindClosestCrossing(s, cPolyline, region, column);
  if (!closest || !PushBackGArrayPoints(s, cPolyline, std::get<0>(*closest), std::get<1>(*closest),
                                        std::get<2>(*closest), true))
    throw GiveUp();
}

// Appends output words at height z: vertices (unless they repeat the last output point) and arc centres.
class OutputWriter {
public:
  OutputWriter(MsArray& store_, double z_) : store(store_), z(z_) {}
  void Start(int tag) {
    polyline = GridC(tag);
    // Forgetting the last point keeps the first vertex of a new polyline from being dropped as a
    // repeat of the previous polyline's end.
    hasLast = false;
  }
  void Point(const CVector2d& p, bool always, int marker = 0) {
    const CVector3f q = At(p);
    // Compared after narrowing to single precision, so points that differ only below that
    // precision count as repeats.
    if (!always && hasLast && q == last) return;
    Append(q, kPlainOutputKind, marker);
    last = q;
    hasLast = true;
  }
  void Centre(const CVector2d& p, int kind) { Append(At(p), kind, 0); }
  // Whether a point lies at least the duplicate-point distance from the last output point.
  bool FarFromLast(const CVector2d& p, double distance) const {
    if (!hasLast) return true;
    const CVector2d d = p - CVector2d(last.x, last.y);
    return std::sqrt(d.Dot(d)) >= distance;
  }
  GridC Finish() {
    polyline.closed = true;
    return std::move(polyline);
  }
  MsArray& store;
  double z;
  GridC polyline;
  CVector3f last;
  bool hasLast = false;

private:
  CVector3f At(const CVector2d& p) const {
    return CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(z));
  }
  void Append(const CVector3f& q, int kind, int marker) {
    // The vertex goes into the store first, as its index is then the store's count less one. The
    // store is shared by all output polylines.
    store.Append(q);
    polyline.Append(GridVal::Make(store.Count() - 1, kind, marker));
  }
};

// The words of one side between two positions, forward, wrapping from the last vertex to position 1; once round
// when both lie on one move and the end is not after the start. An arc is kept only when its end lies the
// duplicate distance beyond the last output point; an arc holding the end position is left as its centre, the
// caller's end point closing it.
void CopyBetweenGArrayPoints(TrimGrid& side, const TrimPosition& from, const TrimPosition& to, OutputWriter& out,
                             double duplicate) {
  const int polyline = from.polyline;
  const int count = side.Count(polyline);
  // On one move, from 0.7 to 0.3 means once round, while from 0.3 to 0.7 passes no vertex in
  // between. Equal parameters count as a full lap, so a caller that wants nothing copied must not
  // call.
  const bool lap = from.move == to.move && !(to.t > from.t);
  // A cut arc still needs its centre written, so the copy starts at the arc's own word; on a
  // straight move it starts at the end vertex.
  int v = side.IsArc(polyline, from.move) ? from.move : from.id;
  for (int step = 0; step <= 2 * count; ++step) {
    // On a lap the stop tests are held back for the first step, or the copy would end where it
    // began.
    const bool mayStop = !lap || step > 0;
    if (mayStop && v == to.id) return;
    if (side.IsArc(polyline, v)) {
      const int kind = GridVal::Kind(side.Word(polyline, v));
      if (mayStop && v == to.move) {
        // The centre is written only when the end point the caller adds next is far enough away;
        // otherwise a centre would be left with no arc to span.
        if (out.FarFromLast(CVector2d(to.point.x, to.point.y), duplicate)) out.Centre(side.Vertex2d(polyline, v), kind);
        return;
      }
      const CVector2d end = side.Vertex2d(polyline, v + 1);
      // Centre and end are written or skipped together, since an arc's centre means nothing
      // without the end vertex behind it.
      if (out.FarFromLast(end, duplicate)) {
        out.Centre(side.Vertex2d(polyline, v), kind);
        out.Point(end, true);
      }
      v += 2;
    } else {
      out.Point(side.Vertex2d(polyline, v), false);
      ++v;
    }
    if (v >= count) v = 1;
  }
}

// A copy keeps the source's closed flag: an open clearing pass marked closed would end at its start. Arc centres
// keep their kind; plain vertices keep the frag-break marker.
void AppendWholePolyline(TrimGrid& side, int polyline, OutputWriter& out, std::vector<GridC>& polylines) {
  const CGridCCursor& source = side.lines[static_cast<size_t>(polyline)];
  out.Start(source.tag);
  for (int j = 0; j < side.Count(polyline); ++j) {
    const CGridVal w = side.Word(polyline, j);
    if (GridVal::IsPlanarArcCentre(w))
      out.Centre(side.Vertex2d(polyline, j), GridVal::Kind(w));
    else
      out.Point(side.Vertex2d(polyline, j), true, GridVal::Marker(w) == kFragBreakMarker ? kFragBreakMarker : 0);
  }
  polylines.push_back(out.Finish());
  // `Finish` marks the polyline closed, so the source's flag has to be put back after it.
  polylines.back().closed = source.closed;
}

}  // namespace

UndercutTrimOutcome TrimWaterlinePassUndercuts(const UndercutTrimContext& context, const CMsArrayView& passStore,
                                               std::span<const CGridCView> passes, const CMsArrayView& referenceStore,
                                               std::span<const CGridCView> reference, MsArray& outputStore,
                                               std::vector<GridC>& outputPolylines, bool areaFlag,
                                               std::vector<std::pair<int, int>>& sourceMap) {
  const double z = passStore.offset;
  const int cCount = static_cast<int>(passes.size());
  // Whatever was written before the failure is removed, so a caller never sees half a result.
  auto fail = [&]() {
    outputStore.values.clear();
    outputPolylines.clear();
    sourceMap.clear();
    CLogFilePtr(kWarningLine, context.log)
        .AppendText(u"Undercut trimming failed for the waterline pass at z = ")
        .AppendFloat(static_cast<float>(z));
    return UndercutTrimOutcome::Failed;
  };
  TrimGrid c(passStore, passes, referenceStore, reference, context.maxUndercut);
  TrimGrid b(referenceStore, reference, passStore, passes, context.maxUndercut);
  // Each grid's boundary set holds the other side's polylines. An empty set or boxes that don't
  // meet end in failure rather than in an unchanged pass.
  const CBox3f& cb = c.boundaries->box;
  const CBox3f& bb = b.boundaries->box;
  if (cb.count == 0 || bb.count == 0 || cb.xmin > bb.xmax || bb.xmin > cb.xmax || cb.ymin > bb.ymax ||
      bb.ymin > cb.ymax)
    return fail();
  try {
    // What becomes of each pass polyline: -1 is kept whole, -2 is crossed and rebuilt from loops,
    // -3 lies outside and is dropped or replaced by a reference boundary, and -4 runs along the
    // reference all the way round and is copied unless a reference boundary turns it into -3.
    // Polylines that are not boundaries stay at -1.
    std::vector<int> trimType(static_cast<size_t>(cCount), -1);
    std::vector<Pairing> pairings(static_cast<size_t>(cCount));
    for (int i = 0; i < cCount; ++i) {
      c.Measure(i);
      if (!IsBoundary(passes[static_cast<size_t>(i)])) continue;
      Pairing& p = pairings[static_cast<size_t>(i)] = PairRegions(c, i);
      int& type = trimType[static_cast<size_t>(i)];
      if (p.esS.size() != p.esE.size()) throw GiveUp();
      if (!p.esS.empty())
        type = -2;
      else if (p.all.empty())
        type = c.Signed(c.Vertex2d(i, 0)) > 0.0 ? -1 : -3;
      else if (c.ClosedRing(i, p.all))
        type = -4;
      else if (!p.inIn.empty() && !p.outOut.empty())
        throw GiveUp();
      else if (!p.outOut.empty())
        type = -3;
    }
    // Every pass polyline is copied here, those that are not boundaries included, whatever
    // `areaFlag` says.
    if (std::all_of(trimType.begin(), trimType.end(), [](int t) { return t == -1; })) {
      outputStore = MsArray(passStore);
      for (int i = 0; i < cCount; ++i) {
        outputPolylines.emplace_back(passes[static_cast<size_t>(i)]);
        sourceMap.push_back({i, i});
      }
      return UndercutTrimOutcome::Unchanged;
    }
    CLogFilePtr(kInformationLine, context.log)
        .AppendText(u"Trimming undercut(s) from waterline pass at z = ")
        .AppendFloat(static_cast<float>(z));

    // The crossings of every undercut: exit k, entry k.
    TrimState state{c, b, {}, {}};
    for (int i = 0; i < cCount; ++i) {
      if (trimType[static_cast<size_t>(i)] != -2) continue;
      const Pairing& p = pairings[static_cast<size_t>(i)];
      for (size_t k = 0; k < p.esS.size(); ++k) {
        const int exitColumn = c.Colour(c.RegionEnd(i, p.esS[k]));
        const int entryColumn = c.Colour(c.RegionStart(i, p.esE[k]));
        // An undercut must leave and return over the same reference boundary; otherwise there is
        // no single boundary to follow between the two points.
        if (exitColumn != entryColumn) throw GiveUp();
        const int column = exitColumn == -1 ? c.outer : exitColumn;
        // The exit is stored before the entry, so exits have even indices and entries odd ones.
        // The loop building below relies on this.
        FindCrossing(state, i, p.esS[k], column, true);
        FindCrossing(state, i, p.esE[k], column, false);
      }
    }

    // Loops: exit, along the reference to the next crossing, along the pass to the next exit, ...
    const int pairs = static_cast<int>(state.cPositions.size());
    std::vector<int> order(static_cast<size_t>(pairs));
    for (int i = 0; i < pairs; ++i) order[static_cast<size_t>(i)] = i;
    // Puts the crossings in order along each reference polyline. `rank` is the inverse: if `order`
    // is 2, 0, 1, then `rank` is 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      const TrimPosition& p = state.bPositions[static_cast<size_t>(x)];
      const TrimPosition& q = state.bPositions[static_cast<size_t>(y)];
      if (p.polyline != q.polyline) return p.polyline < q.polyline;
      if (p.id != q.id) return p.id < q.id;
      if (p.t != q.t) return p.t < q.t;
      return p.Kind() < q.Kind();
    });
    std::vector<int> rank(static_cast<size_t>(pairs));
    for (int r = 0; r < pairs; ++r) rank[static_cast<size_t>(order[static_cast<size_t>(r)])] = r;
    // The next crossing on the same reference polyline, going back to its first after its last.
    // With ranks 0 to 3 on one polyline and 4 to 5 on another, 3 leads to 0 and 5 to 4. A lone
    // crossing leads to itself, which the caller then rejects as used.
    auto nextOnB = [&](int r) {
      const int polyline = state.bPositions[static_cast<size_t>(order[static_cast<size_t>(r)])].polyline;
      int n = r + 1;
      if (n >= pairs || state.bPositions[static_cast<size_t>(order[static_cast<size_t>(n)])].polyline != polyline) {
        n = r;
        while (n > 0 && state.bPositions[static_cast<size_t>(order[static_cast<size_t>(n - 1)])].polyline == polyline) --n;
      }
      return n;
    };
    // Crossings were added along each pass in travel order, so the next index on the same polyline
    // is the next crossing met, wrapping at the end.
    auto nextOnC = [&](int i) {
      const int polyline = state.cPositions[static_cast<size_t>(i)].polyline;
      for (int step = 1; step <= pairs; ++step) {
        const int j = (i + step) % pairs;
        if (state.cPositions[static_cast<size_t>(j)].polyline == polyline) return j;
      }
      return i;
    };
    std::vector<std::vector<int>> loops;  // C position indices; each with its own B partner
    std::vector<bool> usedC(static_cast<size_t>(pairs)), usedB(static_cast<size_t>(pairs));
    // Loops start at exits. With one undercut, exit 0 leads along the reference to entry 1, and
    // the pass leads from there back to 0, which is used, so the loop is {0, 1}. A loop ends after
    // a partner is added, so its length is always even.
    for (int start = 0; start < pairs; start += 2) {
      if (usedC[static_cast<size_t>(start)]) continue;
      std::vector<int> loop = {start};
      usedC[static_cast<size_t>(start)] = usedB[static_cast<size_t>(rank[static_cast<size_t>(start)])] = true;
      for (;;) {
        const int r = nextOnB(rank[static_cast<size_t>(loop.back())]);
        const int partner = order[static_cast<size_t>(r)];
        // Arriving at a crossing already used means that the order along the reference doesn't fit
        // the order along the passes.
        if (usedB[static_cast<size_t>(r)] || usedC[static_cast<size_t>(partner)]) throw GiveUp();
        loop.push_back(partner);
        usedC[static_cast<size_t>(partner)] = usedB[static_cast<size_t>(r)] = true;
        const int next = nextOnC(partner);
        if (usedC[static_cast<size_t>(next)]) break;
        loop.push_back(next);
        usedC[static_cast<size_t>(next)] = usedB[static_cast<size_t>(rank[static_cast<size_t>(next)])] = true;
      }
      loops.push_back(std::move(loop));
    }
    if (std::find(usedC.begin(), usedC.end(), false) != usedC.end()) throw GiveUp();

    // Reference boundaries no pass boundary crosses, where they bound what is left.
    OutputWriter out(outputStore, z);
    // The output index of the reference boundary that replaces a pass, -1 for no entry and -2 for
    // a pass dropped without replacement; the latter goes into `sourceMap` as -1.
    std::vector<int> map(static_cast<size_t>(cCount), -1);
    if (std::any_of(trimType.begin(), trimType.end(), [](int t) { return t == -3 || t == -4; })) {
      const int bCount = static_cast<int>(reference.size());
      std::vector<bool> crossed(static_cast<size_t>(bCount));
      for (const TrimPosition& p : state.bPositions) crossed[static_cast<size_t>(p.polyline)] = true;
      for (int j = 0; j < bCount; ++j) {
        if (!IsBoundary(reference[static_cast<size_t>(j)]) || crossed[static_cast<size_t>(j)]) continue;
        // The pass boundary it lies nearest to, by its moves' votes.
        std::map<int, int> votes;
        b.ForEachMove(j, [&](int m) {
          int tag = -1;
          b.NearestToMove(j, m, 1000.0 * context.maxUndercut, 1, -1, tag);
          if (tag >= 0) ++votes[tag % cCount];
        });
        int h = -1, most = 0;
        for (const auto& [polyline, n] : votes)
          if (n >= most) h = polyline, most = n;
        // The nearest pass boundary is kept whole, so this reference boundary doesn't bound what
        // is left of it.
        if (h >= 0 && trimType[static_cast<size_t>(h)] == -1) continue;
        b.Measure(j);
        const std::vector<Region> regions = b.CollectRegions(j);
        if (h < 0) {
          if (!regions.empty()) throw GiveUp();
          continue;
        }
        int& type = trimType[static_cast<size_t>(h)];
        bool add = false;
        if (!regions.empty()) {
          const SortedRegions sorted = ClassifyRegions(b, j, regions);
          // An end of some region lies on the inner side of the pass, so the reference boundary
          // takes over, even from a pass that was going to be copied as a ring.
          if (!sorted.inOut.empty() || !sorted.outIn.empty() || !sorted.inIn.empty()) {
            if (type == -4) type = -3;
            add = type == -3;
          } else if (b.ClosedRing(j, regions)) {
            add = type == -3;
          } else if (type == -3 && ShareInteriorPoint(c, h, b, j)) {
            type = -4;
          }
        } else {
          add = b.Signed(b.Vertex2d(j, 0)) > 0.0 && type == -3;
        }
        if (add) {
          // The size is read before the append, so it is the index the new polyline will get.
          map[static_cast<size_t>(h)] = static_cast<int>(outputPolylines.size());
          AppendWholePolyline(b, j, out, outputPolylines);
        }
      }
      for (int i = 0; i < cCount; ++i)
        if (trimType[static_cast<size_t>(i)] == -3 && map[static_cast<size_t>(i)] == -1) map[static_cast<size_t>(i)] = -2;
    }

    for (int i = 0; i < cCount; ++i)
      if (map[static_cast<size_t>(i)] != -1) sourceMap.push_back({i, map[static_cast<size_t>(i)] == -2 ? -1 : map[static_cast<size_t>(i)]});
    for (int i = 0; i < cCount; ++i)
      if (IsBoundary(passes[static_cast<size_t>(i)]) &&
          (trimType[static_cast<size_t>(i)] == -1 || trimType[static_cast<size_t>(i)] == -4)) {
        sourceMap.push_back({i, static_cast<int>(outputPolylines.size())});
        AppendWholePolyline(c, i, out, outputPolylines);
      }
    if (std::find(trimType.begin(), trimType.end(), -2) != trimType.end()) {
      for (const std::vector<int>& loop : loops) {
        const int index = static_cast<int>(outputPolylines.size());
        bool outerLoop = false;
        std::vector<int> touched;
        for (const int i : loop) {
          const int cp = state.cPositions[static_cast<size_t>(i)].polyline;
          const int bp = state.bPositions[static_cast<size_t>(i)].polyline;
          // One outer polyline on either side is enough to make the whole loop an outer one.
          outerLoop = outerLoop || passes[static_cast<size_t>(cp)].tag == kOuterTag ||
                      reference[static_cast<size_t>(bp)].tag == kOuterTag;
          // A pass is entered once per loop, but it may appear again with other loops when it is
          // cut into several pieces.
          if (std::find(touched.begin(), touched.end(), cp) == touched.end()) {
            touched.push_back(cp);
            sourceMap.push_back({cp, index});
          }
        }
        out.Start(outerLoop ? kOuterTag : kInnerTag);
        for (size_t k = 0; k < loop.size(); k += 2) {
          // `p0` is an exit, `p1` the entry reached along the reference, and `p2` the next exit
          // reached along the pass, wrapping to the front of the loop. For the loop {0, 1} they
          // are 0, 1 and 0.
          const int p0 = loop[k], p1 = loop[(k + 1) % loop.size()], p2 = loop[(k + 2) % loop.size()];
          const TrimPosition& b0 = state.bPositions[static_cast<size_t>(p0)];
          const TrimPosition& b1 = state.bPositions[static_cast<size_t>(p1)];
          out.Point({b0.point.x, b0.point.y}, false);
          // Two crossings at one spot would be read by `CopyBetweenGArrayPoints` as a full lap and
          // copy the whole reference boundary.
          if (!(b0.polyline == b1.polyline && b0.id == b1.id && b0.t == b1.t))
            CopyBetweenGArrayPoints(b, b0, b1, out, context.duplicateDistance);
          const TrimPosition& c1 = state.cPositions[static_cast<size_t>(p1)];
          out.Point({c1.point.x, c1.point.y}, false);
          CopyBetweenGArrayPoints(c, c1, state.cPositions[static_cast<size_t>(p2)], out, context.duplicateDistance);
        }
        const TrimPosition& first = state.cPositions[static_cast<size_t>(loop.front())];
        // Written even when it repeats the last point, because it closes the loop and ends an arc
        // that was left as its centre.
        out.Point({first.point.x, first.point.y}, true);
        outputPolylines.push_back(out.Finish());
      }
    }
    // With no boundary left, the other polylines are not copied either; the outcome is still
    // `Trimmed`, with empty output.
    if (outputPolylines.empty()) return UndercutTrimOutcome::Trimmed;
    if (areaFlag)
      for (int i = 0; i < cCount; ++i)
        if (!IsBoundary(passes[static_cast<size_t>(i)])) {
          sourceMap.push_back({i, static_cast<int>(outputPolylines.size())});
          AppendWholePolyline(c, i, out, outputPolylines);
        }
    return UndercutTrimOutcome::Trimmed;
  } catch (const GiveUp&) {
    return fail();
  }
}
