#include "Runtime/StopPoll.h"

#include <chrono>

#include "Runtime/Exceptions.h"
#include "Runtime/ProgressStatus.h"

namespace {

// Well under the tenth of a second a stop may take, and long enough that the look itself never shows.
constexpr auto kLookPeriod = std::chrono::milliseconds(5);

// Calls between clock reads: loops with light steps (a drop over empty space) pay no more than a decrement.
constexpr int kCallsPerClockRead = 16;

thread_local CProgressStatus* tStatus = nullptr;
thread_local int tCallsLeft = 0;
thread_local std::chrono::steady_clock::time_point tLastLook{};

}  // namespace

void PollStop() {
  if (!tStatus || --tCallsLeft > 0) return;
  tCallsLeft = kCallsPerClockRead;
  const auto now = std::chrono::steady_clock::now();
  if (now - tLastLook < kLookPeriod) return;
  tLastLook = now;
  if (tStatus->IsStopRequested()) throw CPlanTerminationException();
}

bool RunIsStopping() { return tStatus && tStatus->IsStopRequested(); }

CProgressStatus* StopPollStatus() noexcept { return tStatus; }

CStopPollScope::CStopPollScope(CProgressStatus* status) noexcept : previous_(tStatus) {
  if (status) tStatus = status;
}

CStopPollScope::~CStopPollScope() { tStatus = previous_; }
