/*
 * Ties a plan type number to three things: a factory for the entity, the evaluator that runs it
 * and the dialog that edits it. One template does this for a plan, and the public function applies
 * it to the five plans, once per process.
 */
#include "Plans/AreaDetection/AreaDetectionRegistration.h"

#include "Database/EntityFactory.h"
#include "Plans/AreaDetection/AreaDetectEvaluators.h"
#include "Plans/AreaDetection/AreaDetectionDialogs.h"
#include "Plans/AreaDetection/AreaDetectionPlans.h"
#include "UI/PlanDialogBase.h"
#include "PlanFramework/PlanEvaluatorTable.h"

namespace {

// The three registrations share Plan::kTypeNumber, so a new plan needs one call with matching
// plan, evaluator and dialog types.
template <class Plan, class Evaluator, class Dialog>
void RegisterAreaPlan() {
  RegisterEntityClass(Plan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new Plan(); });
  RegisterPlanEvaluatorClass<Evaluator>(Plan::kTypeNumber);
  RegisterPlanDialog(Plan::kTypeNumber, MakePlanDialog<Dialog>);
}

}  // namespace

void RegisterAreaDetectionPlans() {
  // A local static is initialised once, even when first calls coincide; later calls skip the
  // lambda.
  static const bool registered = [] {
    RegisterAreaPlan<CDetectShallowAreasPlan, EvaAreaDetectShallowPlan, CDetectShallowAreasDlg>();
    RegisterAreaPlan<CDetectContactAreasPlan, EvaAreaDetectCutterContactPlan, CDetectContactAreasDlg>();
    RegisterAreaPlan<CDetectRestAreasPlan, EvaAreaDetectRestPlan, CDetectRestAreasDlg>();
    RegisterAreaPlan<CDetectTheoreticalRestAreasPlan, EvaAreaDetectTheoreticalRestPlan, CDetectTheoreticalRestAreasDlg>();
    RegisterAreaPlan<CWaterlinePlusParallelPencilPassesPlan, EvaWaterlinePlusParallelPencilPassesPlan,
                     CWaterlinePlusParallelPencilPassesDlg>();
    return true;
  }();
  (void)registered;
}
