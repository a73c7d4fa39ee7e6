#pragma once
// Where a query segment or arc comes within a reach of an element segment or arc, and where elements cross
// it. The stretches are found by cutting the query at every place a boundary of the reach region can cross
// it and testing one point of each piece, so every bound is an exact crossing of that boundary.

#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Interval.h"
#include "Geometry/Curves/Segment.h"
#include "Geometry/SortedLists.h"
#include "Geometry/WorkAllocator.h"

using IntervalList = std::vector<CInterval, WorkAllocator<CInterval>>;
using HitList = std::vector<CValueIndexPair, WorkAllocator<CValueIndexPair>>;

inline IntervalList MakeIntervalList() { return IntervalList(WorkAllocator<CInterval>(GetThreadHeap())); }
inline HitList MakeHitList() { return HitList(WorkAllocator<CValueIndexPair>(GetThreadHeap())); }

// Whether a piece really continues the last one measured: a query that skips pieces (arcs it ignores, heights
// outside its range) or meets them out of order must keep the start cap, which nothing else covered.
class CMeasuredChain {
public:
  bool Continues(bool continuesPrevious, const CVector3f& start) const {
    return continuesPrevious && measured_ && start == lastEnd_;
  }
  void Measured(const CVector3f& end) {
    measured_ = true;
    lastEnd_ = end;
  }

private:
  bool measured_ = false;
  CVector3f lastEnd_;
};

// The element region: within the distance of the element; with continuesPrevious the cap at its start is
// replaced by the straight line across it.
bool IsNearSegment(const CVector2d& p, const CSegment2d& element, double distance, bool continuesPrevious);
bool IsNearArc(const CVector2d& p, const CArc2d& element, double distance, bool continuesPrevious);

// The parameter interval of the query in [0, 1] within the distance of the element segment.
bool IntervalNearSegment(CInterval& out, const CSegment2d& query, const CSegment2d& element, double distance,
                         bool continuesPrevious);
// The parameter intervals of the query in [0, 1] within the distance of the element arc, appended.
template <class Allocator>
void IntervalsNearArc(std::vector<CInterval, Allocator>& out, const CSegment2d& query, const CArc2d& element,
                      double distance, bool continuesPrevious);
// A hit {line parameter of the crossing, 0} when the element's ends lie on different sides of the query's line
// (n . p greater than n . p0 of the query, n its left normal).
bool SegmentCrossing(HitList& hits, const CSegment2d& query, const CSegment2d& element);
// One hit per crossing of the element arc with the query's line, by the same side rule.
void ArcCrossings(HitList& hits, const CSegment2d& query, const CArc2d& element);

// The parameter interval of the query in [0, 1] inside the capsule of the radius about the element.
bool CapsuleInterval(CInterval& out, const CSegment3d& query, const CSegment3d& element, double radius,
                     bool continuesPrevious);

// Stretches of the arc `move` within the distance of an element, as chord fractions in [0, 1], appended.
void ArcIntervalsNearSegment(IntervalList& out, const CArc2d& move, const CSegment2d& element, double distance,
                             bool continuesPrevious);
void ArcIntervalsNearArc(IntervalList& out, const CArc2d& move, const CArc2d& element, double distance,
                         bool continuesPrevious);
// Chord parameters, strictly inside (-1, 1), where the element crosses the circle of `move`.
void ArcSegmentCrossings(std::vector<double>& out, const CArc2d& move, const CSegment2d& element);
void ArcArcCrossings(std::vector<double>& out, const CArc2d& move, const CArc2d& element);

// The two crossings of the circles of two arcs (equal when they touch); false when the centres coincide or the
// circles do not meet.
bool CircleCircleCrossings(CVector2d& first, CVector2d& second, const CArc2d& a, const CArc2d& b);

// An element arc built from traversal points: radius |start - centre|, the chord range derived afresh.
CArc2d ElementArc(bool clockwise, const CVector2d& start, const CVector2d& centre, const CVector2d& end);

namespace ReachDetail {
// Parameters of the query segment where it meets each listed boundary, then the pieces inside kept.
void LineCircleParameters(std::vector<double>& out, const CSegment2d& query, const CVector2d& centre, double radius);
void LineLineParameter(std::vector<double>& out, const CSegment2d& query, const CVector2d& point,
                       const CVector2d& direction);
template <class Inside, class Allocator>
void KeepInsidePieces(std::vector<double>& breaks, Inside inside, std::vector<CInterval, Allocator>& out);
}  // namespace ReachDetail

template <class Inside, class Allocator>
void ReachDetail::KeepInsidePieces(std::vector<double>& breaks, Inside inside, std::vector<CInterval, Allocator>& out) {
  breaks.push_back(0.0);
  breaks.push_back(1.0);
  for (double& b : breaks) b = b < 0.0 ? 0.0 : (b > 1.0 ? 1.0 : b);
  std::sort(breaks.begin(), breaks.end());
  bool open = false;
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    const double a = breaks[i], b = breaks[i + 1];
    if (!(b > a)) continue;
    if (inside((a + b) / 2.0)) {
      if (open && out.back().hi == a) out.back().hi = b;
      else out.push_back({a, b});
      open = true;
    } else {
      open = false;
    }
  }
}

template <class Allocator>
void IntervalsNearArc(std::vector<CInterval, Allocator>& out, const CSegment2d& query, const CArc2d& element,
                      double distance, bool continuesPrevious) {
  std::vector<double> breaks;
  using ReachDetail::LineCircleParameters;
  LineCircleParameters(breaks, query, element.centre, element.radius + distance);
  if (element.radius - distance > 0.0) LineCircleParameters(breaks, query, element.centre, element.radius - distance);
  LineCircleParameters(breaks, query, element.start, distance);
  LineCircleParameters(breaks, query, element.end, distance);
  ReachDetail::LineLineParameter(breaks, query, element.centre, element.start - element.centre);
  ReachDetail::LineLineParameter(breaks, query, element.centre, element.end - element.centre);
  ReachDetail::KeepInsidePieces(
      breaks, [&](double t) { return IsNearArc(query.PointAt(t), element, distance, continuesPrevious); }, out);
}
