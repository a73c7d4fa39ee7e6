#pragma once
// The scheduler's record of one submitted plan: its state, the inputs it still waits for, and the figures of
// its run (percent, CPU time, memory). States change by atomic exchange, so the running plan's progress checks
// and the polling thread read them without the scheduler's lock.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "Database/EntityKey.h"
#include "Runtime/PlanRunState.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/ThreadCpuTimer.h"
#include "Runtime/TimerCategory.h"

// A record's state is the state of the plan's run.
using PlanRecordState = PlanState;

class CPlanRecord : public CProgressStatus {
public:
  // How long a paused plan sleeps between looks at its state; tests shorten it.
  static constexpr std::chrono::milliseconds kPauseSleep{1000};

  CPlanRecord(CEntityKey planKey, PlanRecordState state, std::int32_t pendingInputs, bool logging);

  CEntityKey GetPlanKey() const { return planKey_; }
  // Returns the previous state. The final states stop the CPU timer.
  PlanRecordState SetState(PlanRecordState state);
  // Called by the thread that runs the plan: whoever hands the record out, pauses or resumes it may be another
  // thread, and a paused plan sleeps without spending CPU time, so only the runner's own clock is measured.
  void StartTimer();
  PlanRecordState GetState() const { return state_.load(std::memory_order_acquire); }
  bool IsPending() const { return IsPendingState(GetState()); }

  std::int32_t GetPendingInputs() const { return pending_.load(std::memory_order_acquire); }
  // Returns the count after the decrement.
  std::int32_t DecrementPendingInputs() { return pending_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  void ClearPendingInputs() { pending_.exchange(0, std::memory_order_acq_rel); }

  // Sleeps while paused; then true when the plan should stop (its state is no longer executing).
  bool WaitWhilePaused();
  bool IsStopRequested() override { return WaitWhilePaused(); }
  void SetPercent(int percent, bool committed) noexcept override;

  void SetProgress(int percent) { progress_.store(percent, std::memory_order_release); }
  int GetProgress() const { return progress_.load(std::memory_order_acquire); }
  void SetMemory(std::int64_t bytes) { memory_.store(bytes, std::memory_order_release); }
  std::int64_t GetMemory() const { return memory_.load(std::memory_order_acquire); }
  // CPU time of the run in 100-nanosecond units.
  std::int64_t GetElapsed() const { return timer_.GetElapsed(); }

  bool IsLogged() const { return logging_; }
  CTimerCategory& TimerCategory() { return timerCategory_; }

  // A failure that its own "SuppressFail" or the suppression granted to every dependant let through; the poll
  // does not treat it as the end of the run.
  void SetFailureSuppressed(bool suppressed) { failureSuppressed_.store(suppressed, std::memory_order_release); }
  bool IsFailureSuppressed() const { return failureSuppressed_.load(std::memory_order_acquire); }

  void SetPauseSleep(std::chrono::milliseconds sleep) { pauseSleepMs_.store(sleep.count()); }

private:
  const CEntityKey planKey_;
  std::atomic<PlanRecordState> state_;
  std::atomic<std::int32_t> pending_;
  std::atomic<int> progress_{0};
  std::atomic<std::int64_t> memory_{0};
  std::atomic<bool> failureSuppressed_{false};
  std::atomic<std::chrono::milliseconds::rep> pauseSleepMs_{kPauseSleep.count()};
  const bool logging_;
  CThreadCpuTimer timer_;
  CTimerCategory timerCategory_;
};
