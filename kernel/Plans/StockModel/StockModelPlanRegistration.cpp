/*
 * Ties each of the two stock model plans to its type number in three tables: the factory that
 * creates the plan, the evaluator that runs it and the dialog that edits it.
 */
#include "Plans/StockModel/StockModelPlanRegistration.h"

#include "Database/EntityFactory.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Plans/StockModel/Eva2DStockModelPlan.h"
#include "Plans/StockModel/EvaStockModelPlan.h"
#include "Plans/StockModel/StockModelPlanDialogs.h"
#include "Plans/StockModel/StockModelPlans.h"

void RegisterStockModelPlans() {
  // The initialiser of a local static runs once, even with several threads calling; if it throws,
  // the next call tries again.
  static const bool registered = [] {
    RegisterEntityClass(CStockModelPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CStockModelPlan(); });
    RegisterEntityClass(C2DStockModelPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new C2DStockModelPlan(); });
    RegisterPlanEvaluatorClass<EvaStockModelPlan>(CStockModelPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<Eva2DStockModelPlan>(C2DStockModelPlan::kTypeNumber);
    RegisterPlanDialog(CStockModelPlan::kTypeNumber, MakePlanDialog<CStockModelDlg>);
    RegisterPlanDialog(C2DStockModelPlan::kTypeNumber, MakePlanDialog<C2DStockModelDlg>);
    return true;
  }();
  (void)registered;
}
