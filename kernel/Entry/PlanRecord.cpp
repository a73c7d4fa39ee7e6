#include "Entry/PlanRecord.h"

#include <thread>

namespace {
constexpr int kPrimaryCategoryName = 38997;
}

CPlanRecord::CPlanRecord(CEntityKey planKey, PlanRecordState state, std::int32_t pendingInputs, bool logging)
    : planKey_(planKey), state_(state), pending_(pendingInputs), logging_(logging), timerCategory_(kPrimaryCategoryName) {}

PlanRecordState CPlanRecord::SetState(PlanRecordState state) {
  const PlanRecordState previous = state_.exchange(state, std::memory_order_acq_rel);
  if (IsFinalState(state) && !timer_.IsStopped()) timer_.Stop();
  return previous;
}

void CPlanRecord::StartTimer() {
  if (!timer_.IsStopped()) timer_.Stop();
  timer_.Start();
}

bool CPlanRecord::WaitWhilePaused() {
  while (GetState() == PlanRecordState::Paused)
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseSleepMs_.load()));
  return GetState() != PlanRecordState::Executing;
}

void CPlanRecord::SetPercent(int percent, bool) noexcept { SetProgress(percent); }
