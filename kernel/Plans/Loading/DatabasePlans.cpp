/*
 * Registers the loader, archiver and closer plans, each as an entity class and as an evaluator
 * under the same type number, and then the built-in format recognisers.
 */
#include "Plans/Loading/DatabasePlans.h"

#include "Database/EntityFactory.h"
#include "Plans/Loading/DatabaseArchiverPlan.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Plans/Loading/DatabaseLoaderPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"

void RegisterDatabasePlans() {
  // The static's initialiser runs once even when several threads call at the same time; later
  // calls do nothing.
  static const bool registered = [] {
    RegisterEntityClass(CDatabaseLoaderPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CDatabaseLoaderPlan(); });
    RegisterEntityClass(CDatabaseArchiverPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CDatabaseArchiverPlan(); });
    RegisterEntityClass(CDatabaseCloserPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CDatabaseCloserPlan(); });
    RegisterPlanEvaluatorClass<EvaDatabaseLoaderPlan>(CDatabaseLoaderPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaDatabaseArchiverPlan>(CDatabaseArchiverPlan::kTypeNumber);
    RegisterPlanEvaluatorClass<EvaDatabaseCloserPlan>(CDatabaseCloserPlan::kTypeNumber);
    // Registration replaces an earlier entry for the same type, so full readers have to be
    // registered after this call to stay in effect.
    RegisterInterimRecognisers();
    return true;
  }();
  (void)registered;
}
