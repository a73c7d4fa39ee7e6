#pragma once
// The state word and the percent pair of one plan run. Other threads (the caller of the kernel, the scheduler)
// change the state; the running plan reads it at every progress report and the polling thread reads the
// shown percent.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Runtime/ProgressStatus.h"

// The state of a plan run, one bit each; the values are those the scheduler's records and logs carry.
enum class PlanState : std::int32_t {
  Blocked = 1,
  Ready = 2,
  Executing = 4,
  Paused = 8,
  Completed = 16,
  Failed = 32,
  Cancelled = 64,
};

// Waiting for inputs, ready, running or paused: not yet finished.
constexpr bool IsPendingState(PlanState state) { return (static_cast<std::int32_t>(state) & 15) != 0; }
// Completed, failed or cancelled.
constexpr bool IsFinalState(PlanState state) { return (static_cast<std::int32_t>(state) & 112) != 0; }

class CPlanRunState : public CProgressStatus {
public:
  // How long a paused run sleeps before it looks at its state again; a state change wakes it at once.
  static constexpr std::chrono::milliseconds kPausePoll{1000};

  explicit CPlanRunState(PlanState state = PlanState::Executing) : state_(state) {}

  // Returns the previous state.
  PlanState SetState(PlanState state);
  PlanState GetState() const { return state_.load(std::memory_order_acquire); }

  bool IsStopRequested() override;
  void SetPercent(int percent, bool committed) noexcept override;
  // After a cancelled run: the shown percent goes back to the last committed one.
  void RestoreCommittedPercent() noexcept;
  int GetShownPercent() const { return shown_.load(std::memory_order_acquire); }
  int GetCommittedPercent() const { return committed_.load(std::memory_order_acquire); }

  // Tests shorten the pause poll; production keeps kPausePoll.
  void SetPausePoll(std::chrono::milliseconds poll) { pausePollMs_.store(poll.count()); }

private:
  std::atomic<PlanState> state_;
  std::atomic<int> shown_{0};
  std::atomic<int> committed_{0};
  std::atomic<std::chrono::milliseconds::rep> pausePollMs_{kPausePoll.count()};
  std::mutex lock_;
  std::condition_variable changed_;
};
