#pragma once
// Tool box sets over the closed profiles of areas: waterline areas and total-profile areas over linear
// tessellated entities, and the area-clearance set whose faces chain pieces of the region profiles of a horizontal-area toolpath.

#include <cstdint>
#include <utility>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessLinearBase.h"

class EvaToolBoxWaterlineArea : public ToolBoxSet {
public:
  using ToolBoxSet::ToolBoxSet;

  const CTessLinearBase* linear = nullptr;
};

class EvaTessToolpathAreaClear;

// One end of a bridge: a connection point on a region profile of the area-clearance toolpath.
struct CAreaClearBridgeEnd {
  int32_t profile = 0;      // region polyline index
  int32_t slot = 0;         // position in that polyline's connection list
  int32_t pathProfile = 0;  // the region polyline again
  int32_t vertex = 0;       // vertex position in the polyline
  float x = 0.0f;
  float y = 0.0f;
};

// Two connection points with one connection id, joining region profiles into one planar graph.
struct CAreaClearBridge {
  int32_t backwardFace = -1;  // the face that walks the bridge from B to A
  int32_t forwardFace = -1;   // the face that walks it from A to B
  CAreaClearBridgeEnd a;
  CAreaClearBridgeEnd b;
  // Owned by the link-path planner of the frag linker.
  int32_t plannerState = 0;
  double plannerValues[2] = {0.0, 0.0};
  bool plannerFlag = false;
  int32_t plannerInts[3] = {0, 0, 0};
  void* plannerLink = nullptr;
  int32_t plannerCount = 0;
};

// forward true: the face reaches the bridge at end A and leaves it at end B.
struct CAreaClearFaceStep {
  int32_t bridge = 0;
  bool forward = false;
};
using CAreaClearFace = std::vector<CAreaClearFaceStep>;

// How much room lies beyond one region-profile vertex, on the bisector of its turn.
struct CAreaClearCorner {
  // > 0: radius of the circle that fits; 0: no room; -1: not a candidate, or the probe is not inside.
  double clearance = -1.0;
  double forwardX = 0.0, forwardY = 0.0;
  double backwardX = 0.0, backwardY = 0.0;
  double diamond = 0.0;

  void Evaluate(const CVector2d& forward, const CVector2d& backward, const CVector2d& point, double offset,
                EvaTessToolpathAreaClear& evaluator, double clearance);
};

// The closed profiles of one horizontal-area toolpath, as the area walkers read them.
struct CAreaClearToolpath {
  CMsArrayView points;
  std::vector<CGridCView> polylines;
  std::vector<std::vector<int32_t>> marks;  // per polyline, the vertex positions of its connection points in order
};

// One level of an area clearance: its region profiles joined by bridges into faces, the room beyond every
// profile corner, and a tool box set over the level's region polylines.
class EvaTessToolpathAreaClear : public EvaToolBoxWaterlineArea {
public:
  // Builds the bridges and faces when the entity is a horizontal-area toolpath; otherwise the set is empty.
  EvaTessToolpathAreaClear(CEntityDatabase* database, const CEntityKey& key, int depth);
  ~EvaTessToolpathAreaClear() override;

  // Walks one face from a bridge side, marking each bridge side it takes with the face index; stops at a
  // side already marked or where no bridge holds the next connection point.
  CAreaClearFace TraceFace(int bridge, bool forward, int face);
  // Fills the corner lists; the box grid must be built and the tolerance set first.
  void ComputeCorners(double clearance);

  const CTessToolpathHorizontalArea* horizontalArea = nullptr;  // null when the entity is of another kind
  CAreaClearToolpath toolpath;
  std::vector<std::vector<CAreaClearCorner>> cornerLists;  // per region polyline index
  std::vector<CAreaClearFace> faces;
  std::vector<CAreaClearBridge> bridges;
  double tolerance = 0.0;
  bool finished = false;  // set by the frag linker once every pass of the level is emitted

private:
  struct CBridgeEndEntry {
    std::pair<int32_t, int32_t> place;  // (profile, slot)
    int32_t bridge;
    bool endA;
  };
  void IndexBridgeEnds();
  std::vector<CAreaClearCorner> ProfileCorners(const CGridCView& polyline, double clearance);

  std::vector<CBridgeEndEntry> bridgeEnds_;
  std::size_t indexedBridges_ = 0;
};

class EvaToolBoxTotalProfileArea : public ToolBoxSet {
public:
  using ToolBoxSet::ToolBoxSet;

  // Set: the polylines of `linears` count only when their tag is 30 or 31. Clear: every polyline of `entries`.
  bool profilesTagged = false;
  std::vector<const CTessLinearBase*> linears;
  std::vector<const CTessLinearBase*> entries;
  // What a set built from entities holds: their keys, the level height, and read access to each toolpath.
  EntityList keys;
  double height = 0.0;
  std::vector<CEntityHolderR<CTessToolpathMill>> holders;
};
