#include "Database/SpinLock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr unsigned kLongBudget = 1000;
constexpr unsigned kShortBudget = 30;
constexpr unsigned kFirstSleepRound = 6;
constexpr unsigned kLastSleepRound = 27;

std::atomic<unsigned> spinBudget{kLongBudget};
std::atomic<unsigned> lastSuccessfulSpin{kLongBudget};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

}  // namespace

unsigned SpinBackoffMilliseconds(unsigned round) {
  round = std::min(round, kLastSleepRound);
  return round <= 20 ? 0 : 1u << (round - 20);
}

void SpinBackoffSleep(unsigned round) {
  const unsigned milliseconds = SpinBackoffMilliseconds(round);
  if (milliseconds == 0) std::this_thread::yield();
  else std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CSpinLock::Acquire() {
  if (TryAcquire()) return;
  const unsigned budget = spinBudget.load(std::memory_order_relaxed);
  const unsigned skip = lastSuccessfulSpin.load(std::memory_order_relaxed) / 2;
  for (unsigned i = 0; i < budget; ++i) {
    if (i < skip || word_.load(std::memory_order_relaxed) != 0) {
      CpuRelax();
      continue;
    }
    if (TryAcquire()) {
      lastSuccessfulSpin.store(i, std::memory_order_relaxed);
      spinBudget.store(kLongBudget, std::memory_order_relaxed);
      return;
    }
  }
  spinBudget.store(kShortBudget, std::memory_order_relaxed);
  for (unsigned round = kFirstSleepRound;; ++round) {
    if (TryAcquire()) return;
    SpinBackoffSleep(std::min(round, kLastSleepRound));
  }
}

void StlSpinLockAcquire(CSpinLock& lock) { lock.Acquire(); }
void StlSpinLockRelease(CSpinLock& lock) { lock.Release(); }

CSpinStatistics GetSpinStatistics() {
  return {spinBudget.load(std::memory_order_relaxed), lastSuccessfulSpin.load(std::memory_order_relaxed)};
}

void ResetSpinStatistics() {
  spinBudget.store(kLongBudget, std::memory_order_relaxed);
  lastSuccessfulSpin.store(kLongBudget, std::memory_order_relaxed);
}
