/*
 * Turns a plan type number into a new linking plan and registers that one function with the entity
 * factory for each linking type in the plan catalogue. The factory can then create these plans by
 * number alone.
 */
#include "Plans/Linking/LinkingPlanClasses.h"

#include "Database/EntityFactory.h"
#include "Plans/Linking/LinkingAreaPlans.h"
#include "Plans/Linking/LinkingGridPlans.h"
#include "PlanFramework/MachiningPlanGroups.h"

CEntityBase* CreateLinkingPlan(std::int32_t planType) {
  switch (planType) {
    case CWaterlineLinkingPlan::kTypeNumber: return new CWaterlineLinkingPlan();
    case CAreaClearanceLinkingPlan::kTypeNumber: return new CAreaClearanceLinkingPlan();
    case CConstantStepoverLinkingPlan::kTypeNumber: return new CConstantStepoverLinkingPlan();
    case CRasterLinkingPlan::kTypeNumber: return new CRasterLinkingPlan();
    case CSpiralLinkingPlan::kTypeNumber: return new CSpiralLinkingPlan();
    case CRadialLinkingPlan::kTypeNumber: return new CRadialLinkingPlan();
    case CBoundaryLinkingPlan::kTypeNumber: return new CBoundaryLinkingPlan();
    case CMorphedLinkingPlan::kTypeNumber: return new CMorphedLinkingPlan();
    case CPencilLinkingPlan::kTypeNumber: return new CPencilLinkingPlan();
    case CHorizontalAreaLinkingPlan::kTypeNumber: return new CHorizontalAreaLinkingPlan();
    case CCommonParametersLinkingPlan::kTypeNumber: return new CCommonParametersLinkingPlan();
    case CCoreRoughingLinkingPlan::kTypeNumber: return new CCoreRoughingLinkingPlan();
    case CDrillingCycleLinkingPlan::kTypeNumber: return new CDrillingCycleLinkingPlan();
    // Registration does not check that a type has a case above, so a linking type added to the
    // catalogue without one would register and then yield null.
    default: return nullptr;
  }
}

void RegisterLinkingPlanClasses() {
  // The initialiser of a local static runs once, even with concurrent first calls, so later calls
  // register nothing again.
  static const bool registered = [] {
    for (std::int32_t type : MachiningPlanGroups::CataloguePlanTypes())
      if (MachiningPlanGroups::IsLinkingPlan(type)) RegisterEntityClass(type, CreateLinkingPlan);
    return true;
  }();
  (void)registered;
}
