#pragma once
// The 2D stock model: the stock as slices at the toolpaths' flat levels. At each level the region the tools
// cleared there, inside the stock region, is outlined by a weave and stored as slice toolpaths, one per region,
// at the height of the level above it.

#include <vector>

#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Plans/StockModel/EvaStockModelPlanBase.h"

class CWeave;

class Eva2DStockModelPlan : public EvaStockModelPlanBase {
public:
  Eva2DStockModelPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~Eva2DStockModelPlan() override;
  bool Execute(CPlanProgress* progress) override;

  // The slicing levels of the prepared toolpath sets, highest first.
  void ComputeZLevels();

  std::vector<float> levels;
  ToolpathBuilderParameters builderParameters;

private:
  // The outlines of the weave's regions at height z into the plan's output, one slice entity per region.
  void StoreRegions(CWeave& weave, double z, CProgressScope& progress);
};
