/*
 * Lays the box set over a part with every size derived from the cutter. Areas and edge tables are
 * prepared before the grid is built, and the skip spans come last because they compare the top
 * heights of finished cells.
 */
#include "Machining/BoxSets/MachiningModel.h"

#include <algorithm>

#include "Machining/BoxSets/EvaBoxSet.h"

float MachiningFloorHeight(const CBox3f& partBox, const CCutterShape& cutter) {
  return static_cast<float>(double(partBox.zmin) - cutter.cornerRadius - 1.0);
}

void BuildMachiningModel(EvaBoxSet& set, const CCutterShape& cutter, const CBox3f& partBox, CProgressScope& progress) {
  set.Prepare();
  set.BuildEdgeTables(false, progress, set.BuildThreadCount());
  BoxSetGrid& grid = set.Grid();
  grid.facetListFlag = true;
  grid.cutter = cutter;
  grid.smoothingFlag = false;
  const float floor = MachiningFloorHeight(partBox, cutter);
  set.floorHeight = floor;
  set.cutterRadius = cutter.radius;
  set.cornerRadius = cutter.cornerRadius;
  // A radius of 10 gives cells of 2 and a margin of 4 + 10 + 0.1 = 14.1; a radius of 3 is held to
  // cells of 1, margin 5.1.
  const float width = static_cast<float>(std::max(1.0, cutter.radius / 5.0));
  const float margin = static_cast<float>(2.0 * width + cutter.radius + 0.1);
  const float xRange[2] = {partBox.xmin, partBox.xmax}, yRange[2] = {partBox.ymin, partBox.ymax};
  const float zRange[2] = {floor - 1.0f, std::max(floor, partBox.zmax) + 1.0f};
  set.Build(xRange, yRange, margin, zRange, width, false, progress);
  set.ComputeSkipSpans(10.0f);
}
