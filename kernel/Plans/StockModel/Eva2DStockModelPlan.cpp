#include "Plans/StockModel/Eva2DStockModelPlan.h"

#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Plans/Framework/PlanProgress.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/StockModel/StockModelPlanIds.h"
#include "Plans/StockModel/StockSliceVisitor.h"
#include "Runtime/ProgressScope.h"


Eva2DStockModelPlan::Eva2DStockModelPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaStockModelPlanBase(database, key, record) {}

Eva2DStockModelPlan::~Eva2DStockModelPlan() = default;

void Eva2DStockModelPlan::ComputeZLevels() {
  CStockSliceVisitor visitor(zLow, zHigh);
  for (EvaluatorHolder<ToolBoxSet>& set : toolpathSets) {
    visitor.cornerRadius = static_cast<float>(set->cutter.cornerRadius);
    TraverseToolBoxSet(visitor, set.get(), -1, CQuaternion(), false);
  }
  levels = ChooseStockLevels(visitor.flats, visitor.raised, zLow, zHigh,
                             static_cast<float>(ReadReal(stock_ids::StockModelMinZStep)),
                             static_cast<float>(ReadReal(stock_ids::StockModelMaxZStep)));
}

bool Eva2DStockModelPlan::Execute(CPlanProgress* progress) {
  {
    CProgressScope stage = CProgressScope::ConstructStage(*progress, stock_stages::SetUp, 0.01f);
    if (!PrepareToolpathSets(stage)) return false;
  }
  if (!HasStockRegion()) return true;
  ComputeZLevels();
  if (!levels.empty()) levels.push_back(levels.back() - static_cast<float>(ReadReal(stock_ids::StockModelMinZStep)));
  if (levels.size() < 2) return true;
  AbortUnavailable(u"The 2D stock model's slicing", u"the Z-level slicer");
  return false;
}
