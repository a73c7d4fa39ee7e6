#pragma once
// How wide the tool above its cutting end may be at each height without touching the part, for a tool axis
// standing at one or more positions. Heights above the tip are cut into slices of equal thickness; each slice
// keeps the largest radius clear of all geometry in it or above it (what the tool passes on its way down),
// clamped between the minimum and the maximum shaft radius. One profile accumulates over every position.

#include <cstdint>

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"

class CDropVisitStamps;
class EvaBoxSet;
struct CAreaEdge;

class ShaftProfileDropper {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  // A maximum radius of exactly -1 sets no upper clamp.
  static constexpr double kNoMaximum = -1.0;

  ShaftProfileDropper(double minShaftRadius, double sliceHeight, double maxShaftRadius, double thicknessXY);

  // The profile is kept: positions accumulate.
  void SetPosition(const CVector3f& tip);

  void AddVertex(const CVector3f& p);
  void AddSegment(const CVector3f& start, const CVector3f& end);
  void AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c);
  // The records of a box set: the facet on the record's side, the record's edge.
  void AddFacet(const CAreaEdge& record);
  void AddEdgeRecord(const CAreaEdge& record);
  // False when nothing in the box can narrow a slice.
  bool AcceptsBox(const CBox3f& box, unsigned sides) const;
  // The one update: slice `slice` narrows to the distance less the radial thickness, within the clamps;
  // `propagate` carries a narrowing down to the slices below.
  void RecordLayerDistance(int slice, double distance, bool propagate);

  // Tool box traversal: arcs are ignored, frag arcs come as chords.
  void AddSegment(const CVector3f& start, const CVector3f& end, bool, int) { AddSegment(start, end); }
  static void AddArc(bool, const CVector3f&, const CVector3f&, const CVector3f&, bool, int) {}
  static void AddVerticalArc(bool, const CVector3d&, const CVector3d&, const CVector3d&, bool, int) {}

  // Each slice narrows to the other profile's (a profile of the other's positions too); slices only the other
  // holds are taken as they are. The same at any order of positions, as every update only narrows.
  void NarrowTo(const ShaftProfileDropper& other);

  // Slices held, and the radius of slice i.
  int SliceCount() const { return static_cast<int>(shaft.profileTable.size() / 2); }
  double SliceRadius(int i) const { return shaft.profileTable[2 * static_cast<std::size_t>(i)].x; }
  double MinShaftRadius() const { return shaft.radius; }

  double sliceHeight;
  double maxShaftRadius;
  CVector2d axisPosition;
  double tipHeight = 0.0;
  double thicknessXY;
  // Flat, of the minimum shaft radius; its table holds the profile as two (radius, height) points per slice.
  CCutterShape shaft;
  const EvaBoxSet* regionSet = nullptr;

private:
  int SliceOf(double z) const;
  void SetSlice(int i, double r);
};

// Feeds the profile from every element of the set the shaft can reach at its position; true when the walk
// reached a grid border (and so offered every surface).
bool MeasureShaftProfile(ShaftProfileDropper& profile, EvaBoxSet& set);
// The same walk with a worker's own marks, the set only read, so that several positions are measured at once;
// for a set of stored meshes (whose members feed without being prepared).
bool MeasureShaftProfile(ShaftProfileDropper& profile, const EvaBoxSet& set, CDropVisitStamps& stamps);
// Whether workers may walk the set at once with marks of their own: its members are stored meshes.
bool ShaftWalksMayShare(const EvaBoxSet& set);
