#pragma once
// How low the material lies at one plan point after a cutter travelled along every element of a tool box set:
// the least P.z + H(|P.xy - q|) over the tool-tip positions P on the elements, H the cutter's profile height,
// with the tool position where it was reached and a normal of the swept surface there.

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Interval.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"

class CToolBoxDropQuery {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Split;

  CToolBoxDropQuery(const CVector2d& point, double startHeight, const CCutterShape* cutter, double chordTolerance);

  // The frag filter: frags whose box misses the reach of the cutter are passed over.
  bool AcceptsBox(const CBox3f& box, unsigned) const { return box.IsEmpty() || box.Intersects(queryBox); }
  static void AddVertex(const CVector3f&) {}
  void AddSegment(const CVector3f& start, const CVector3f& end, bool, int) {
    DropOnSegment(ToVector3d(start), ToVector3d(end), *cutter);
  }
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool, int);
  void AddVerticalArc(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end, bool,
                      int);
  double ChordTolerance() const { return chordTolerance; }

  void DropOnSegment(const CVector3d& p0, const CVector3d& p1, const CCutterShape& cutter);
  // The least height above an element's own that any element inside the rectangle can give.
  double CellFloorHeight(const CInterval& xRange, const CInterval& yRange) const;

  double x, y;
  double bestHeight;
  CVector3d contactPoint;
  CVector3d contactNormal{0.0, 0.0, 1.0};
  const CCutterShape* cutter;
  CBox3f queryBox;
  double chordTolerance;
  // Segments dropped on, chords included: how much a run looked at.
  std::int64_t segmentsDropped = 0;
};

// Through the grid cells within the cutter's reach, nearest first, each element once; without a grid the full
// traversal.
void QueryToolBoxSetNearTool(CToolBoxDropQuery& query, ToolBoxSet& set);
// The same through a built grid without visit stamps, so that several threads may query one set at once: an
// element spanning cells may be dropped on more than once: the height found is the same, a contact of equal
// height may be the other one.
void QueryBuiltToolBoxSetNearToolShared(CToolBoxDropQuery& query, ToolBoxSet& set);
