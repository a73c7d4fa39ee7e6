#pragma once
// The working parts of undercut trimming: one side's polylines with the other side's boundaries in a box grid,
// the stretches of each boundary near the other side, and the crossing pairs that the trim loops are built from.

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/GridVal.h"
#include "Geometry/Interval.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"

namespace undercut {

inline constexpr int kOuterTag = 30, kInnerTag = 31;
inline constexpr int kInside = -2;

inline bool IsBoundary(const CGridCView& p) { return p.tag == kOuterTag || p.tag == kInnerTag; }

// The most cells a side's box grid takes: 5 mm cells up to a box of about 5,000 x 5,000 mm, coarser beyond,
// where 5 mm cells would take gigabytes and a minute to lay out. The grid only speeds up the queries.
inline constexpr double kMaxTrimGridCells = 1 << 20;
inline float TrimGridWidth(const CBox3f& box) {
  constexpr float kWidth = 5.0f;
  if (box.count == 0) return kWidth;
  const double margin = 2.0 * (1.0f + 1.0f);  // BuildBoxes' margin on either side
  const double dx = double(box.xmax) - box.xmin + margin, dy = double(box.ymax) - box.ymin + margin;
  const double area = dx * dy;
  if (!(area / (double(kWidth) * kWidth) > kMaxTrimGridCells)) return kWidth;
  return static_cast<float>(std::sqrt(area / kMaxTrimGridCells) * 1.001);
}


// One stretch of a move that lies within the allowed undercut of the other side's boundaries.
struct MeasureData {
  int position = 0;
  CInterval range;
  std::vector<double> crossings;
  std::vector<int> colorsB;  // the crossed element's tag
};

struct Region {
  int first = 0, last = 0;  // piece indices, cyclic
};

// A point on one side's polyline: the move (its second word), the vertex `id` that ends it, the parameter on it
// (a chord fraction on an arc) and the point.
struct TrimPosition {
  int polyline = 0;
  int move = 0;
  int id = 0;
  double t = 0.0;
  CVector3d point;
  int Kind() const { return t <= 0.0 ? 0 : (t < 1.0 ? 1 : 2); }
};

// One side: its own polylines, and the other side's boundaries in a box grid.
class TrimGrid {
public:
  TrimGrid(const CMsArrayView& ownStore, std::span<const CGridCView> own, const CMsArrayView& otherStore,
           std::span<const CGridCView> other, double maxUndercut_)
      : store(ownStore), maxUndercut(maxUndercut_), otherCount(static_cast<int>(other.size())) {
    for (const CGridCView& p : own) lines.emplace_back(p);
    for (int i = 0; i < otherCount; ++i) {
      if (other[static_cast<size_t>(i)].tag == kOuterTag) outer = i;
      otherCursors.push_back(IsBoundary(other[static_cast<size_t>(i)]) ? CGridCCursor(other[static_cast<size_t>(i)])
                                                                       : CGridCCursor());
    }
    boundaries = std::make_unique<ToolBoxSetRaw>(otherStore, otherCursors, -1.0, true, true, false);
    boundaries->BuildBoxes(nullptr, true, TrimGridWidth(boundaries->box), 1.0f);
    measure.resize(lines.size());
  }

  int Count(int polyline) { return lines[static_cast<size_t>(polyline)].Count(); }
  CVector3f Vertex(int polyline, int position) {
    return store.Get(GridVal::Index(lines[static_cast<size_t>(polyline)].GetVertex(position)));
  }
  CVector2d Vertex2d(int polyline, int position) {
    const CVector3f p = Vertex(polyline, position);
    return {p.x, p.y};
  }
  CGridVal Word(int polyline, int position) { return lines[static_cast<size_t>(polyline)].GetVertex(position); }
  // A move is addressed by its second word: a segment's end vertex, or the centre word of a planar arc whose
  // end vertex follows it.
  bool IsArc(int polyline, int position) {
    return GridVal::IsPlanarArcCentre(Word(polyline, position)) && position + 1 < Count(polyline);
  }
  CArc2d ArcAt(int polyline, int position) {
    return CArc2d(Vertex2d(polyline, position - 1), Vertex2d(polyline, position), Vertex2d(polyline, position + 1),
                  GridVal::Kind(Word(polyline, position)) == GridVal::kClockwiseCentre);
  }
  // The vertex that ends the move.
  int MoveEnd(int polyline, int position) { return IsArc(polyline, position) ? position + 1 : position; }
  // The move after this one; after the last the polyline starts again at 1.
  int NextMove(int polyline, int position) {
    const int next = MoveEnd(polyline, position) + 1;
    return next >= Count(polyline) ? 1 : next;
  }
  CVector2d PointAt(int polyline, int position, double t) {
    if (IsArc(polyline, position)) return ArcAt(polyline, position).PointAtChordFraction(t);
    const CVector2d a = Vertex2d(polyline, position - 1), b = Vertex2d(polyline, position);
    return a * (1.0 - t) + b * t;
  }
  // The move's end vertex; the closing vertex is vertex 0.
  int EndVertex(int polyline, int position) {
    const int end = MoveEnd(polyline, position);
    return end == Count(polyline) - 1 ? 0 : end;
  }
  // Every move with its position, in order.
  template <class Fn>
  void ForEachMove(int polyline, Fn&& fn) {
    for (int j = 1; j < Count(polyline); j = MoveEnd(polyline, j) + 1) fn(j);
  }
  // The parameter on the move of a point on or near it, and how far beyond the move's ends it lies; false for
  // a move of no length.
  bool ParameterOf(int polyline, int position, const CVector2d& point, double& t, double& offEnd) {
    CVector2d a, e;
    if (IsArc(polyline, position)) {
      const CArc2d arc = ArcAt(polyline, position);
      const CInterval chord = arc.chordRange;
      if (!(chord.hi > chord.lo)) return false;
      t = (arc.ChordParameterOf(point) - chord.lo) / (chord.hi - chord.lo);
      a = arc.start, e = arc.end;
    } else {
      a = Vertex2d(polyline, position - 1), e = Vertex2d(polyline, position);
      if (a == e) return false;
      t = CSegment2d(a, e).ProjectParameter(point);
    }
    offEnd = 0.0;
    if (t < 0.0 || t > 1.0) {
      const CVector2d off = point - (t < 0.0 ? a : e);
      offEnd = std::sqrt(off.Dot(off));
    }
    return true;
  }
  // The nearest element of the other boundaries to one move, among those whose tag leaves `residue` by
  // `modulus` (-1: any); t is the parameter on the move.
  CToolBoxDistance NearestToMove(int polyline, int position, double limit, int modulus, int residue, int& tag) {
    tag = -1;
    if (IsArc(polyline, position)) {
      const CArc2d arc = ArcAt(polyline, position);
      CToolBoxDistance near = ArcDistanceToToolBoxSet(arc, limit, boundaries.get(), modulus, residue, &tag);
      if (near.t >= 0.0) near.t = arc.ChordFractionAtFraction(near.t);
      return near;
    }
    return TaggedSegmentDistanceToToolBoxSet2d(Vertex2d(polyline, position - 1), Vertex2d(polyline, position), limit,
                                               boundaries.get(), modulus, residue, &tag);
  }

  void Measure(int polyline) {
    std::vector<MeasureData>& pieces = measure[static_cast<size_t>(polyline)];
    pieces.clear();
    if (!IsBoundary(lines[static_cast<size_t>(polyline)])) return;
    ForEachMove(polyline, [&](int j) {
      const bool arc = IsArc(polyline, j);
      const CVector2d a = Vertex2d(polyline, j - 1), b = Vertex2d(polyline, arc ? j + 1 : j);
      if (a == b) return;
      IntervalList near = MakeIntervalList();
      HitList hits = MakeHitList();
      if (arc)
        QueryToolBoxSetAlongMove(&near, &hits, ArcAt(polyline, j), maxUndercut, boundaries.get());
      else
        QueryToolBoxSetAlongSegment(&near, &hits, a, b, maxUndercut, boundaries.get(), nullptr);
      for (const CInterval& range : near) {
        MeasureData piece;
        piece.position = j;
        piece.range = range;
        for (const CValueIndexPair& hit : hits) {
          if (hit.value < range.lo || hit.value > range.hi) continue;
          if (!piece.crossings.empty() && piece.crossings.back() == hit.value && piece.colorsB.back() == hit.index)
            continue;
          piece.crossings.push_back(hit.value);
          piece.colorsB.push_back(hit.index);
        }
        pieces.push_back(std::move(piece));
      }
    });
  }

  bool Continues(int polyline, const MeasureData& a, const MeasureData& b) {
    return a.range.hi == 1.0 && b.range.lo == 0.0 &&
           Vertex(polyline, EndVertex(polyline, a.position)) == Vertex(polyline, b.position - 1);
  }

  std::vector<Region> CollectRegions(int polyline) {
    const std::vector<MeasureData>& pieces = measure[static_cast<size_t>(polyline)];
    const int n = static_cast<int>(pieces.size());
    std::vector<Region> regions;
    if (n == 0) return regions;
    std::vector<bool> continues(static_cast<size_t>(n));
    int start = -1;
    for (int k = 0; k < n; ++k) {
      continues[static_cast<size_t>(k)] = Continues(polyline, pieces[static_cast<size_t>((k + n - 1) % n)],
                                                    pieces[static_cast<size_t>(k)]);
      if (start < 0 && !continues[static_cast<size_t>(k)]) start = k;
    }
    if (start < 0) return {{0, n - 1}};
    for (int step = 0; step < n; ++step) {
      const int k = (start + step) % n;
      if (!continues[static_cast<size_t>(k)] || regions.empty())
        regions.push_back({k, k});
      else
        regions.back().last = k;
    }
    return regions;
  }
  bool ClosedRing(int polyline, const std::vector<Region>& regions) {
    const std::vector<MeasureData>& pieces = measure[static_cast<size_t>(polyline)];
    return regions.size() == 1 &&
           Continues(polyline, pieces[static_cast<size_t>(regions[0].last)], pieces[static_cast<size_t>(regions[0].first)]);
  }
  CVector2d RegionStart(int polyline, const Region& r) {
    const MeasureData& p = measure[static_cast<size_t>(polyline)][static_cast<size_t>(r.first)];
    return PointAt(polyline, p.position, p.range.lo);
  }
  CVector2d RegionEnd(int polyline, const Region& r) {
    const MeasureData& p = measure[static_cast<size_t>(polyline)][static_cast<size_t>(r.last)];
    return PointAt(polyline, p.position, p.range.hi);
  }

  double Signed(const CVector2d& p) { return SignedDistanceToToolBoxSet(p, maxUndercut, boundaries.get()); }
  // -2 inside the other side's boundaries, else the nearest boundary's polyline, -1 for the outer one.
  int Colour(const CVector2d& p) {
    if (Signed(p) > 0.0) return kInside;
    int tag = -1;
    DistanceToToolBoxSet2d(p, 1e30, boundaries.get(), 1, -1, &tag);
    const int polyline = tag < 0 ? -1 : tag % otherCount;
    return polyline == outer ? -1 : polyline;
  }

  CMsArrayView store;
  std::vector<CGridCCursor> lines;
  double maxUndercut;
  int otherCount;
  int outer = -1;
  std::vector<CGridCCursor> otherCursors;
  std::unique_ptr<ToolBoxSetRaw> boundaries;
  std::vector<std::vector<MeasureData>> measure;
};


struct TrimState {
  TrimGrid& c;
  TrimGrid& b;
  std::vector<TrimPosition> cPositions, bPositions;  // pair i: cPositions[i] with bPositions[i]
};


// Stores the pair for a crossing of C move `position` at t with B element `tag`; refuses a B move of no length
// and, unless lenient, a C point more than 0.00001 beyond the ends of the B move.
bool PushBackGArrayPoints(TrimState& s, int cPolyline, int position, double t, int tag, bool lenient);

// Whether the C polyline and the B polyline have inside stretches in common on the line across the middle of
// their common box.
bool ShareInteriorPoint(TrimGrid& c, int cPolyline, TrimGrid& b, int bPolyline);

}  // namespace undercut
