#pragma once
// Which parts of a straight or circular move lie within distance a of another move: the region swept by a disc
// of radius a along a segment (a stadium) or along an arc (an annular sector with round ends), optionally with a
// flat end at the sweep's start. The region's boundary is walked clockwise; each boundary piece reports where it
// crosses the queried move, and the sorted crossings pair up into inside intervals. Also the circle and tangent
// constructions that linking builds on.
//
// Intervals of a queried arc are fractions of its chord-parameter range; those of a queried segment are its
// parameters in [0, 1].

#include <cstdint>
#include <utility>
#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Interval.h"
#include "Geometry/Curves/Segment.h"
#include "Geometry/SortedLists.h"
#include "Runtime/Memory/HeapAllocator.h"

struct CCircle2d {
  CVector2d centre;
  double radius = 0.0;
};

// A crossing of the region's boundary with a queried arc: its chord parameter on that arc and whether the arc
// leaves the region there. Ordered by parameter, entering before leaving.
struct CArcCrossing {
  double chordParameter = 0.0;
  std::uint8_t leaving = 0;

  friend bool operator<(const CArcCrossing& a, const CArcCrossing& b) {
    return a.chordParameter < b.chordParameter || (a.chordParameter == b.chordParameter && a.leaving < b.leaving);
  }
};

using CArcCrossingList = std::vector<CArcCrossing, HeapAllocator<CArcCrossing>>;
// Crossings of a queried segment: value = its parameter (unclamped), index = boundary piece tag + side bit
// (1 where the segment leaves the region).
using CSegmentCrossingList = std::vector<CValueIndexPair, HeapAllocator<CValueIndexPair>>;
using CIntervalList = std::vector<CInterval>;

// Corner bits of an arc-swept region's boundary; a piece's tag is the union of its two end corners.
namespace SweepCorner {
constexpr int kOuterB = 0x100, kSideB = 0x200, kInnerB = 0x400, kInnerA = 0x800, kSideA = 0x1000, kOuterA = 0x2000;
}
namespace SweepPiece {
constexpr int kOuterArc = 0x2100, kCapBFirst = 0x300, kCapBSecond = 0x600, kFlatCapB = 0x500, kInnerArc = 0xC00,
              kCapAFirst = 0x1800, kCapASecond = 0x3000, kFlatCapA = 0x2800;
}

// False when the centres coincide or the circles do not meet; touching circles give p = q. p lies to the left
// of the line from the first centre to the second.
bool IntersectCircles(const CCircle2d& c1, const CCircle2d& c2, CVector2d& p, CVector2d& q);
// Angular fractions on the arc of the two points where its circle meets the circle (centre, r), smaller first;
// (-1, -1) when they do not meet.
std::pair<double, double> CircleCrossingFractions(const CArc2d& arc, const CVector2d& centre, double r);
// Tangent points of a common tangent; sides that differ select an inner tangent. `touching` forces the
// tangent through the circles' touching point.
bool CommonTangentPoints(const CCircle2d& c1, bool side1, const CCircle2d& c2, bool side2, bool touching,
                         CVector2d& p1, CVector2d& p2);

// Crossing records of a boundary segment or arc with the queried arc.
void CrossSegment(const CArc2d& arc, CArcCrossingList& records, const CSegment2d& segment);
void CrossArc(const CArc2d& arc, CArcCrossingList& records, const CArc2d& other);
// Sorts the records and appends the inside intervals.
void InsideIntervals(const CArc2d& arc, CIntervalList& intervals, CArcCrossingList& records);

void ClipToSegmentSweep(const CArc2d& arc, CIntervalList& intervals, const CSegment2d& segment, double a,
                        bool flatStart);
void ClipToArcSweep(const CArc2d& arc, CIntervalList& intervals, const CArc2d& other, double a, bool flatStart);
void ClipToArcSweep(const CSegment2d& segment, CIntervalList& intervals, const CArc2d& arc, double a, bool flatStart);

// Crossing records of a boundary arc or segment with a queried segment's line. `level` is the side value of the
// queried segment's own line; `side` carries the side value of the boundary's last point from call to call
// (its old value goes to `prevSide`).
void CrossArcRecords(const CSegment2d& query, CSegmentCrossingList& records, const CArc2d& arc, int tag, double level,
                     double& prevSide, double& side);
void CrossSegmentRecord(const CSegment2d& query, CSegmentCrossingList& records, const CSegment2d& segment, int tag,
                        double level, double& prevSide, double& side);

// The parameter interval of the queried segment within distance a of the sweep segment S (a stadium, or with
// a flat end at S's start); false when there is none.
bool IntervalInSegmentSweep(const CSegment2d& query, CInterval& interval, const CSegment2d& sweep, double a,
                            bool flatStart);
// The same in 3D: a cylinder with spherical ends.
bool IntervalInSegmentSweep(const CSegment3d& query, CInterval& interval, const CSegment3d& sweep, double a,
                            bool flatStart);
