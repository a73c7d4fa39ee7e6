#include "Entry/PlanPauseGuard.h"

#include <exception>

#include "Database/EntityDatabase.h"
#include "Entry/PlanExecution.h"

CPlanPauseGuard::CPlanPauseGuard(CEntityDatabase& database)
    : database_(database), uncaughtAtStart_(std::uncaught_exceptions()) {
  if (!database_.IsPlansPaused()) {
    database_.SetPlansPaused(true);
    paused_ = true;
  }
}

void CPlanPauseGuard::Resume() {
  accepted_ = true;
  if (paused_) database_.SetPlansPaused(false);
  paused_ = false;
}

CPlanPauseGuard::~CPlanPauseGuard() {
  if (!paused_) return;
  if (!accepted_ || std::uncaught_exceptions() > uncaughtAtStart_) {
    if (auto* execution = dynamic_cast<CPlanExecution*>(database_.PlanExecution())) execution->Scheduler().CancelAll();
  }
  database_.SetPlansPaused(false);
}
