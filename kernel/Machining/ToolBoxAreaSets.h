#pragma once
// Tool box sets over the closed profiles of areas: waterline areas and total-profile areas over linear
// tessellated entities, and the area-clearance set whose loops chain edges of a horizontal-area toolpath.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/PointStore.h"
#include "Geometry/Polyline.h"
#include "Machining/ToolBoxSet.h"
#include "Machining/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/TessLinearBase.h"

class EvaToolBoxWaterlineArea : public ToolBoxSet {
public:
  using ToolBoxSet::ToolBoxSet;

  const CTessLinearBase* linear = nullptr;
};

// One end of a loop node: a mark on a polyline of the area-clearance toolpath.
struct CAreaLoopNodeEnd {
  int32_t polyline = 0;
  int32_t markIndex = 0;
  int32_t polylineAgain = 0;
  int32_t position = 0;
  float x = 0.0f;
  float y = 0.0f;
};

struct CAreaLoopNode {
  int32_t loopSide0 = -1;
  int32_t loopSide1 = -1;
  CAreaLoopNodeEnd a;
  CAreaLoopNodeEnd b;
};

// side true: the loop reaches the node at end A and leaves it at end B.
struct CAreaLoopRef {
  int32_t node = 0;
  bool side = false;
};

// The closed profiles of one horizontal-area toolpath, as the area walkers read them.
struct CAreaClearToolpath {
  CMsArrayView points;
  std::vector<CGridCView> polylines;
  std::vector<std::vector<int32_t>> marks;  // per polyline, the vertex positions of its marks in order
};

class EvaTessToolpathAreaClear : public EvaToolBoxWaterlineArea {
public:
  EvaTessToolpathAreaClear(CEntityDatabase* database, const CEntityKey& key, int depth)
      : EvaToolBoxWaterlineArea(database, key, depth) {
    tagged = true;
  }

  CAreaClearToolpath toolpath;
  std::vector<CAreaLoopNode> nodes;
  std::vector<std::vector<CAreaLoopRef>> loops;
  double margin = 0.0;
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
