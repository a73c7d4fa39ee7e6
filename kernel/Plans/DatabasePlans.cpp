#include "Plans/DatabasePlans.h"

#include "Database/EntityFactory.h"
#include "Plans/DatabaseArchiverPlan.h"
#include "Plans/DatabaseFileType.h"
#include "Plans/DatabaseLoaderPlan.h"
#include "Plans/PlanEvaluatorTable.h"

void RegisterDatabasePlans() {
  static const bool registered = [] {
    RegisterEntityClass(CDatabaseLoaderPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CDatabaseLoaderPlan(); });
    RegisterEntityClass(CDatabaseArchiverPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CDatabaseArchiverPlan(); });
    RegisterEntityClass(CDatabaseCloserPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CDatabaseCloserPlan(); });
    RegisterPlanEvaluator(CDatabaseLoaderPlan::kTypeNumber,
                          [](CEntityDatabase* db, const CEntityKey& key, const CPlanRecord* record) -> EvaPlan* {
                            return new EvaDatabaseLoaderPlan(db, key, record);
                          });
    RegisterPlanEvaluator(CDatabaseArchiverPlan::kTypeNumber,
                          [](CEntityDatabase* db, const CEntityKey& key, const CPlanRecord* record) -> EvaPlan* {
                            return new EvaDatabaseArchiverPlan(db, key, record);
                          });
    RegisterPlanEvaluator(CDatabaseCloserPlan::kTypeNumber,
                          [](CEntityDatabase* db, const CEntityKey& key, const CPlanRecord* record) -> EvaPlan* {
                            return new EvaDatabaseCloserPlan(db, key, record);
                          });
    RegisterInterimRecognisers();
    return true;
  }();
  (void)registered;
}
