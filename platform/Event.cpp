#include "platform/Event.h"

namespace platform {

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
    generation_.fetch_add(1);
  }
  changed_.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

void Event::Pulse() {
  generation_.fetch_add(1);
  // A waiter registers before it checks the generation under the mutex; taking the mutex here means it is
  // either still to check (and sees the new generation) or already asleep (and is notified).
  if (waiters_.load() == 0) return;
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

std::uint64_t Event::Generation() const { return generation_.load(); }

bool Event::WaitForPulse(std::uint64_t seen, std::chrono::milliseconds timeout) const {
  waiters_.fetch_add(1);
  std::unique_lock lock(mutex_);
  const bool woken = changed_.wait_for(lock, timeout, [&] { return set_ || generation_.load() != seen; });
  waiters_.fetch_sub(1);
  return woken;
}

bool Event::WaitForSet(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return set_; });
}

}  // namespace platform
