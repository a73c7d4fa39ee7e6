#pragma once
// Stretches of a query (a 3D segment, a plan segment, an arc or a ray) that come within a reach of the
// elements of a tool box set, and the places where elements cross it.

#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Interval.h"
#include "Geometry/Quaternion.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"

class CToolBoxOwnMarks;

class CCapsuleIntervalVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag);
  CToolBoxCellQuery CellQuery() const;

  double zScale = 1.0;
  CSegment3d query;
  double radius = 0.0;
  IntervalList* intervals = nullptr;
  CMeasuredChain chain;
};

// Merges into the list the stretches of a-b within the radius of the set's segments (arcs do not count).
void CapsuleIntervalsOnToolBoxSet(IntervalList* intervals, const CVector3d& a, const CVector3d& b, double radius,
                                  ToolBoxSet* set, double zScale);
// The same on a built set with one thread's visit marks, so that several threads may ask at once.
void CapsuleIntervalsOnBuiltToolBoxSet(IntervalList* intervals, const CVector3d& a, const CVector3d& b,
                                       double radius, ToolBoxSet* set, double zScale, CToolBoxOwnMarks& marks);

// XY bounds of a query or element, for the culling box test (touching overlaps).
struct CPlanBounds {
  double xmin = kEmptyRangeLo, xmax = kEmptyRangeHi, ymin = kEmptyRangeLo, ymax = kEmptyRangeHi;
  bool Misses(const CPlanBounds& e) const { return xmin > e.xmax || e.xmin > xmax || ymin > e.ymax || e.ymin > ymax; }
};
CPlanBounds ArcElementBounds(const CVector2d& start, const CVector2d& centre, const CVector2d& end, bool clockwise);

class CAlongSegmentVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CAlongSegmentVisitor(IntervalList* intervals_, HitList* hits_, const CVector2d& p0, const CVector2d& p1,
                       double distance_, const CIntervalF* zRange_);
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag);
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
              bool continuesPrevious, int tag);
  CToolBoxCellQuery CellQuery() const;

  CSegment2d query;
  double distance;
  const CIntervalF* zRange;
  IntervalList* intervals;
  HitList* hits;
  CPlanBounds box;
  CMeasuredChain chain;
};

// Hits: (line parameter, tag) sorted by value then tag. Lists are merged into, not cleared.
void QueryToolBoxSetAlongSegment(IntervalList* intervals, HitList* hits, const CVector2d& p0, const CVector2d& p1,
                                 double distance, ToolBoxSet* set, const CIntervalF* zRange);
void QueryToolBoxSetAlongSegment(IntervalList* intervals, HitList* hits, const CVector2d& p0, const CVector2d& p1,
                                 double distance, ToolBoxSet* set, int, int, const CIntervalF* zRange);
// The arc as chords at height z, rotated; results in the arc's chord fractions. The output lists come empty.
void QueryToolBoxSetAlongArc(IntervalList* intervals, HitList* hits, const CArc2d& arc, double& z, double distance,
                             ToolBoxSet* set, const CQuaternion& rotation, double chordTolerance);
// Mode 0: inside the closed elements; 1: inside or within the reach; other: inside and clear of the reach.
void QueryToolBoxSetAlongRay(IntervalList* result, const CVector2d& start, const CVector2d& through, double distance,
                             int mode, ToolBoxSet* set, const CIntervalF* zRange);

// The segment start-through prolonged beyond the set's box: far = start + scale (through - start).
void RayAcrossToolBoxSet(CVector2d& direction, double& scale, CVector2d& far, const CVector2d& start,
                         const CVector2d& through, const ToolBoxSet* set);
void IntervalsAlongRay(IntervalList* result, double scale, int mode, const IntervalList& near, const HitList& hits);

struct CZLevelDistance {
  float z = 0.0f;
  double distance = 0.0;
};
using LevelTable = std::vector<CZLevelDistance>;

class CAlongSegmentLevelsVisitor : public CAlongSegmentVisitor {
public:
  CAlongSegmentLevelsVisitor(std::vector<IntervalList>& intervalLists_, std::vector<HitList>& hitLists_,
                             const CVector2d& p, const CVector2d& f, const LevelTable& levels_);
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag);
  static void AddArc(bool, const CVector3f&, const CVector3f&, const CVector3f&, bool, int) {}

  IntervalList* intervalLists;
  HitList* hitLists;
  const LevelTable* levels;
  int32_t currentLevel = 0;
};

// One traversal for every level of the table (highest first), each level with its own reach.
void QueryToolBoxSetAlongRayByLevel(IntervalList* result, const CVector2d& start, const CVector2d& through,
                                    ToolBoxSet* set, const LevelTable& levels);

class CAlongMoveVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CAlongMoveVisitor(IntervalList* intervals_, HitList* hits_, const CArc2d& move_, double distance_);
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag);
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
              bool continuesPrevious, int tag);
  CToolBoxCellQuery CellQuery() const;

  CArc2d move;
  double arcHeight;
  double distance;
  IntervalList* intervals;
  HitList* hits;
  CPlanBounds box;
  CMeasuredChain chain;
};

// Positions along the arc are chord fractions.
void QueryToolBoxSetAlongMove(IntervalList* intervals, HitList* hits, const CArc2d& move, double distance,
                              ToolBoxSet* set);
