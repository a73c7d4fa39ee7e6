#pragma once
// A probe is one extra fibre of a weave: a straight line in XY at the weave's level, clipped to one weave cell.
// It collects the stretches of the line along which the weave's cutter, its tip on the line, would touch the
// part. It takes geometry as a tool box visitor, as a triangle feeder and from the drop cutter's ring walk over
// a surface box set; the contact geometry itself is the weave's, reached through WeaveContactCalculator.

#include <memory>
#include <utility>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Curves/WeaveInterval.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"
#include "Runtime/Memory/HeapAllocator.h"

class EvaBoxSet;

// The weave's contact routine for one cutter. Points come in a fibre's local frame (along, across, up); a
// preparation says whether the element can touch the fibre at all; the interval is clipped to the along-range
// and is empty when lo >= hi.
class WeaveContactCalculator {
public:
  virtual ~WeaveContactCalculator() = default;
  virtual bool PrepareTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c) = 0;
  virtual bool PrepareEdge(const CVector3d& a, const CVector3d& b) = 0;
  virtual CWeaveInterval CoveredInterval(float lo, float hi, const CVector2f& across, const CVector2f& along) = 0;
};

// What a probe reads of its weave: the cutter, the Z level, the coordinates of the X fibres (family 0) and of
// the Y fibres (family 1), and a contact calculator for the cutter.
class CWeaveProbeSource {
public:
  virtual ~CWeaveProbeSource() = default;
  virtual const CCutterShape& WeaveCutter() const = 0;
  virtual double WeaveLevel() const = 0;
  virtual float FibreCoordinate(int family, int index) const = 0;
  virtual std::unique_ptr<WeaveContactCalculator> NewContactCalculator(const CCutterShape& cutter) const = 0;
};

// A weave crossing: the cell that holds it, its weave point, and an index into a table of point pairs (-1: none).
struct CWeaveCrossing {
  int column = 0;
  int row = 0;
  float point[2] = {0.0f, 0.0f};
  int link = -1;
};

using CWeaveLinkPair = std::pair<CVector2d, CVector2d>;

// The line {c·n + s·a}, n = (-a.y, a.x), clipped to the rectangle: its entry and exit points. A line that misses
// the rectangle is not detected (its entry then lies beyond its exit).
std::pair<CVector2d, CVector2d> ClipLineToRect(const CVector2d& a, double c, const float xRange[2],
                                               const float yRange[2]);

class CWeaveProbe {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Split;

  // Across the span between the node's weave point and the other's (or the node's link pair), in the node's
  // cell; placed with SetPosition. The two points must differ.
  CWeaveProbe(const CWeaveProbeSource& weave, const CWeaveCrossing& node, const CWeaveCrossing& other,
              const std::vector<CWeaveLinkPair>& links);
  // Through A and B, clipped to cell (column, row).
  CWeaveProbe(const float A[2], const float B[2], const CWeaveProbeSource& weave, int column, int row);

  // Across the span at fraction p of it; the intervals are kept.
  void SetPosition(float p);

  bool AcceptsBox(const CBox3f& box, unsigned sides) const;
  void AddTriangle(const CVector3f& p, const CVector3f& q, const CVector3f& r, int = 0);
  void AddSegment(const CVector3f& p, const CVector3f& q, bool = false, int = 0);

  // Tool box traversal: vertices and arcs are ignored, frag arcs come as one chord.
  static void AddVertex(const CVector3f&) {}
  static void AddArc(bool, const CVector3f&, const CVector3f&, const CVector3f&, bool, int) {}
  static void AddVerticalArc(bool, const CVector3d&, const CVector3d&, const CVector3d&, bool, int) {}
  static double ChordTolerance() { return 1e30; }

  // The radius within which the probe can be reached: the grown cutter's outermost.
  double ReachRadius() const { return reachCutter.profileTable.back().x; }

  std::vector<CWeaveInterval, HeapAllocator<CWeaveInterval>> intervals;
  CVector2d acrossDirection;
  CVector2d alongDirection;
  float paramRange[2];
  CVector2d start, end;
  CCutterShape cutter;
  double height = 0.0;
  double offset = 0.0;
  CVector2d midpoint;
  CCutterShape reachCutter;
  CVector2d spanDirection;
  double spanLength = 0.0;
  double spanAcrossBase = 0.0, spanAlongBase = 0.0;
  float cellRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float position = 0.0f;

private:
  void SetEnds(const CVector2d& s, const CVector2d& e);
  CVector3d Local(const CVector3f& p) const;
  void Collect();

  std::unique_ptr<WeaveContactCalculator> contacts_;
};

// Feeds the probe from the set by the drop cutter's ring walk about its midpoint (every surface where the walk
// cannot serve); true when the walk reached a grid border.
bool RunWeaveProbe(CWeaveProbe& probe, EvaBoxSet& set);
// Every surface of the set whose box the probe accepts; true when any did.
bool RunWeaveProbeOnAllAreas(CWeaveProbe& probe, EvaBoxSet& set);
