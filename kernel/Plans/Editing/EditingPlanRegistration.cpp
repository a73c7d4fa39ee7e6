/*
 * Ties each plan type number to the code that creates the plan, runs it and, for some types, shows
 * its dialog. One function makes all the entries, and the first call does the work for the whole
 * process.
 */
#include "Plans/Editing/EditingPlanRegistration.h"

#include "Database/EntityFactory.h"
#include "Plans/Editing/EditPassesEvaluators.h"
#include "Plans/Editing/CuttingParametersPlan.h"
#include "Plans/Editing/EditTrimSurfacesPlan.h"
#include "Plans/Editing/EditingPlanDialogs.h"
#include "Plans/Editing/PrimaryOutputPlans.h"
#include "Plans/Editing/TrimPassesPlans.h"
#include "PlanFramework/PlanEvaluatorTable.h"

namespace {

template <class Plan>
void RegisterPlanClass() {
  // Plan must be constructible without arguments. The lambda ignores the number it is given,
  // because each class is entered under its own kTypeNumber alone; CEditedPassesPlan hides the
  // inherited 5208 with 5210 and so gets a separate entry.
  RegisterEntityClass(Plan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new Plan(); });
}

}  // namespace

void RegisterEditingPlanFamily() {
  // A function-local static is initialised once, even if threads arrive together, so later calls
  // add no second set of entries.
  static const bool registered = [] {
    RegisterPlanClass<CToolpathEditingPlan>();
    RegisterPlanClass<CTrimPassesToSurfacePlan>();
    RegisterPlanClass<CTrimPassesToHolderPlan>();
    RegisterPlanEvaluatorClass<EvaToolpathEditingPlan>(CToolpathEditingPlan::kTypeNumber);
    // Both plan types run the same evaluator class.
    for (std::int32_t type : {CTrimPassesToSurfacePlan::kTypeNumber, CTrimPassesToHolderPlan::kTypeNumber})
      RegisterPlanEvaluatorClass<EvaTrimPassesToSurfacePlan>(type);
    RegisterPlanClass<CConvertToPrimaryOutputPlan>();
    RegisterPlanClass<CEditedPassesPlan>();
    for (std::int32_t type : {CConvertToPrimaryOutputPlan::kTypeNumber, CEditedPassesPlan::kTypeNumber})
      RegisterPlanEvaluatorClass<EvaConvertToPrimaryOutputPlan>(type);
    RegisterPlanClass<CEditTrimSurfacesPlan>();
    RegisterPlanEvaluatorClass<EvaEditTrimSurfacesPlan>(CEditTrimSurfacesPlan::kTypeNumber);
    RegisterPlanClass<CCuttingParametersPlan>();
    RegisterPlanEvaluatorClass<EvaCuttingParametersPlan>(CCuttingParametersPlan::kTypeNumber);
    RegisterPlanDialog(CCuttingParametersPlan::kTypeNumber, MakePlanDialog<CCuttingParametersDlg>);
    RegisterPlanDialog(CToolpathEditingPlan::kTypeNumber, MakePlanDialog<CToolpathEditingDlg>);
    RegisterPlanDialog(CTrimPassesToSurfacePlan::kTypeNumber, MakePlanDialog<CTrimPassesToSurfaceDlg>);
    RegisterPlanDialog(CTrimPassesToHolderPlan::kTypeNumber, MakePlanDialog<CTrimPassesToToolHolderDlg>);
    return true;
  }();
  (void)registered;
}
