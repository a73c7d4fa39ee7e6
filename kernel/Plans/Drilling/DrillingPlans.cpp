#include "Plans/Drilling/DrillingPlans.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "Plans/Drilling/DetectHolesPlan.h"
#include "Plans/Drilling/DrillingCycleEvaluator.h"
#include "Plans/Drilling/DrillingCyclePlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Plans/Drilling/DrillingDialogs.h"
#include "Plans/Drilling/DrillingToolPage.h"
#include "Tessellation/Holes/HoleClasses.h"

void RegisterDrillingPlans() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterHoleClasses();
    RegisterDrillingDataPlan();
    RegisterEntityClass(CDrillingCyclePlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CDrillingCyclePlan(); });
    RegisterDrillingCycleEvaluator();
    RegisterDetectHolesPlan();
    RegisterPlanDialog(CDrillingDataPlan::kTypeNumber, MakePlanDialog<CDrillingDataDlg>);
    RegisterPlanDialog(CDrillingCyclePlan::kTypeNumber, MakePlanDialog<CDrillingCycleDlg>);
    RegisterPlanDialog(CDetectHolesPlan::kTypeNumber, MakePlanDialog<CDetectHolesDlg>);
    // The tool pages of the machining plans' sheets and of the drilling cycle's.
    RegisterCutterPage();
    RegisterDrillingToolPage();
  });
}
