#include "Runtime/PlanRunState.h"

PlanState CPlanRunState::SetState(PlanState state) {
  PlanState previous;
  {
    // Changed under the lock, so a paused run between its check and its wait cannot miss the change.
    const std::lock_guard<std::mutex> hold(lock_);
    previous = state_.exchange(state, std::memory_order_acq_rel);
  }
  changed_.notify_all();
  return previous;
}

bool CPlanRunState::IsStopRequested() {
  if (GetState() == PlanState::Paused) {
    std::unique_lock<std::mutex> hold(lock_);
    while (GetState() == PlanState::Paused) changed_.wait_for(hold, std::chrono::milliseconds(pausePollMs_.load()));
  }
  return GetState() != PlanState::Executing;
}

void CPlanRunState::SetPercent(int percent, bool committed) noexcept {
  shown_.store(percent, std::memory_order_release);
  if (committed) committed_.store(percent, std::memory_order_release);
}

void CPlanRunState::RestoreCommittedPercent() noexcept {
  shown_.store(committed_.load(std::memory_order_acquire), std::memory_order_release);
}
