#pragma once
// A manual-reset event that can also be pulsed. A pulse is a generation counter: a waiter notes the generation
// before it looks at the shared state and then waits for a newer one, so a pulse that falls between its look and
// its wait still wakes it.

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class Event {
public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Signals the event until Reset; every waiter wakes.
  void Set();
  void Reset();
  bool IsSet() const;

  // Wakes every thread waiting now or that noted an earlier generation; the event stays unsignalled.
  void Pulse();
  std::uint64_t Generation() const;

  // Waits until the event is set or the generation has moved past `seen`. True when woken, false on time-out.
  bool WaitForPulse(std::uint64_t seen, std::chrono::milliseconds timeout) const;
  // Waits until the event is set. True when set, false on time-out.
  bool WaitForSet(std::chrono::milliseconds timeout) const;

private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
  // Atomic so that a pulse with nobody waiting costs no lock.
  std::atomic<std::uint64_t> generation_{0};
  mutable std::atomic<int> waiters_{0};
};

}  // namespace platform
