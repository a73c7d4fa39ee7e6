#include "Entry/PlanPauseGuard.h"

#include "Database/EntityDatabase.h"
#include "Entry/PlanExecution.h"

CPlanPauseGuard::CPlanPauseGuard(CEntityDatabase& database) : database_(database) {
  if (!database_.IsPlansPaused()) {
    database_.SetPlansPaused(true);
    paused_ = true;
  }
}

void CPlanPauseGuard::Resume() {
  if (paused_) database_.SetPlansPaused(false);
  paused_ = false;
}

CPlanPauseGuard::~CPlanPauseGuard() {
  if (!paused_) return;
  // Still paused here means the run was given up (rejected, or left by an exception): nothing of this call may
  // start, so the plans are cancelled and the scheduler stays paused until the database goes.
  if (auto* execution = dynamic_cast<CPlanExecution*>(database_.PlanExecution())) {
    execution->Scheduler().CancelAll();
    return;
  }
  database_.SetPlansPaused(false);
}
