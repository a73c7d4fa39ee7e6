#include "Entry/PlanRecord.h"

#include <thread>

namespace {
constexpr int kPrimaryCategoryName = 38997;
}

CPlanRecord::CPlanRecord(CEntityKey planKey, std::int32_t state, std::int32_t pendingInputs, bool logging)
    : planKey_(planKey), state_(state), pending_(pendingInputs), logging_(logging), timerCategory_(kPrimaryCategoryName) {}

std::int32_t CPlanRecord::SetState(std::int32_t state) {
  const std::int32_t previous = state_.exchange(state, std::memory_order_acq_rel);
  if ((state & PlanRecordState::FinalMask) != 0 && !timer_.IsStopped()) timer_.Stop();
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
