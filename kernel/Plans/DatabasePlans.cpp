#include "Plans/DatabasePlans.h"

#include "Database/EntityFactory.h"
#include "Plans/DatabaseArchiverPlan.h"
#include "Plans/DatabaseFileType.h"
#include "Plans/DatabaseLoaderPlan.h"

void RegisterDatabasePlans() {
  static const bool registered = [] {
    RegisterEntityClass(CDatabaseLoaderPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CDatabaseLoaderPlan(); });
    RegisterEntityClass(CDatabaseArchiverPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CDatabaseArchiverPlan(); });
    RegisterEntityClass(CDatabaseCloserPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CDatabaseCloserPlan(); });
    RegisterInterimRecognisers();
    return true;
  }();
  (void)registered;
}
