#pragma once
// The 2D stock model: the stock as slices at the toolpaths' flat levels. The levels are chosen here; the
// slicing of the cleared region at each level waits for the Z-level slicer, so a run that has levels to
// slice ends with the kernel's message naming it.

#include <vector>

#include "Plans/StockModel/EvaStockModelPlanBase.h"

class Eva2DStockModelPlan : public EvaStockModelPlanBase {
public:
  Eva2DStockModelPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~Eva2DStockModelPlan() override;
  bool Execute(CPlanProgress* progress) override;

  // The slicing levels of the prepared toolpath sets, highest first.
  void ComputeZLevels();

  std::vector<float> levels;
};
