#pragma once
// The kernel's spin lock: one word taken by atomic exchange. Store and database locks are held for a few map
// operations only, so a waiter spins first (a longer budget after a round it won by spinning) and only then
// backs off with sleeps of growing length.

#include <atomic>
#include <cstdint>

class CSpinLock {
public:
  CSpinLock() = default;
  CSpinLock(const CSpinLock&) = delete;
  CSpinLock& operator=(const CSpinLock&) = delete;

  void Acquire();
  void Release() { word_.store(0, std::memory_order_release); }
  bool TryAcquire() { return word_.exchange(1, std::memory_order_acquire) == 0; }
  bool IsHeld() const { return word_.load(std::memory_order_relaxed) != 0; }

private:
  std::atomic<std::int32_t> word_{0};
};

// Held for the scope, so an exception never leaves the lock taken.
class CSpinLockGuard {
public:
  explicit CSpinLockGuard(CSpinLock& lock) : lock_(lock) { lock_.Acquire(); }
  ~CSpinLockGuard() { lock_.Release(); }
  CSpinLockGuard(const CSpinLockGuard&) = delete;
  CSpinLockGuard& operator=(const CSpinLockGuard&) = delete;

private:
  CSpinLock& lock_;
};

void StlSpinLockAcquire(CSpinLock& lock);
void StlSpinLockRelease(CSpinLock& lock);
// One back-off sleep: a yield up to round 20, then 2^(round-20) milliseconds; rounds above 27 count as 27.
void SpinBackoffSleep(unsigned round);
// The sleep of a back-off round in milliseconds (0 means a yield).
unsigned SpinBackoffMilliseconds(unsigned round);

// The tuning shared by every kernel spin lock of the process (only tunes the spinning; races are harmless).
struct CSpinStatistics {
  unsigned budget;
  unsigned lastSuccess;
};
CSpinStatistics GetSpinStatistics();
void ResetSpinStatistics();
