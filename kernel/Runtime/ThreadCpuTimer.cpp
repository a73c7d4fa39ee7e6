/*
 * Sums the CPU time of started intervals, with one mutex guarding all state so that other threads
 * can read while the timed thread runs. Start pins the caller's clock, and Stop and GetElapsed
 * read that same clock even from another thread.
 */
#include "Runtime/ThreadCpuTimer.h"

#include <pthread.h>

void CThreadCpuTimer::Reset() {
  const std::lock_guard<std::mutex> hold(lock_);
  hasClock_ = false;
  startTime_ = 0;
  accumulated_ = 0;
  stopped_ = true;
  intervals_ = 0;
}

// Call with `lock_` held; taking it here again would deadlock. One second and 500 ns give
// 10000005.
std::int64_t CThreadCpuTimer::ReadThreadTime() const {
  timespec now{};
  if (!hasClock_ || clock_gettime(clock_, &now) != 0) return -1;
  return static_cast<std::int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

void CThreadCpuTimer::Start() {
  const std::lock_guard<std::mutex> hold(lock_);
  // Every start takes the calling thread's clock: a record run again on another worker measures that worker.
  hasClock_ = pthread_getcpuclockid(pthread_self(), &clock_) == 0;
  const std::int64_t now = ReadThreadTime();
  startTime_ = now < 0 ? 0 : now;
  stopped_ = false;
}

void CThreadCpuTimer::Stop() {
  const std::lock_guard<std::mutex> hold(lock_);
  const std::int64_t now = ReadThreadTime();
  // A failed read gives -1, below any `startTime_`, and adds nothing; nor does a second Stop.
  if (now >= startTime_ && !stopped_) accumulated_ += now - startTime_;
  if (now >= 0) startTime_ = now;
  stopped_ = true;
  ++intervals_;
}

std::int64_t CThreadCpuTimer::GetElapsed() const {
  const std::lock_guard<std::mutex> hold(lock_);
  if (stopped_ || !hasClock_) return accumulated_;
  const std::int64_t now = ReadThreadTime();
  return now >= startTime_ ? accumulated_ + (now - startTime_) : accumulated_;
}

bool CThreadCpuTimer::IsStopped() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return stopped_;
}

int CThreadCpuTimer::IntervalCount() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return intervals_;
}
