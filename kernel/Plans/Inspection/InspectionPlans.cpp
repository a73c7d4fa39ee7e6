/*
 * Runs the six registration functions for the inspection entities, plans, results display and
 * dialogs once per process, even when several threads call at the same time; the others wait until
 * the first has finished.
 */
#include "Plans/Inspection/InspectionPlans.h"

#include <mutex>

#include "Plans/Inspection/InspectionCNCFilePlan.h"
#include "Plans/Inspection/InspectionPlanDialogs.h"
#include "Plans/Inspection/InspectionResultsDisplay.h"
#include "Plans/Inspection/InspectionResultsPlan.h"
#include "Plans/Inspection/InspectionVectorsPlan.h"
#include "Tessellation/Inspection/InspectionClasses.h"

void RegisterInspectionPlans() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterInspectionClasses();
    RegisterInspectionVectorsPlan();
    RegisterInspectionCNCFilePlan();
    RegisterInspectionResultsPlan();
    RegisterInspectionResultsDisplay();
    RegisterInspectionPlanDialogs();
  });
}
