#pragma once
// CPU time (kernel and user) that one thread spends on a plan run, over any number of start/stop intervals.
// Times are in 100-nanosecond units. The running thread starts and stops it while others may read it.

#include <cstdint>
#include <ctime>
#include <mutex>

class CThreadCpuTimer {
public:
  CThreadCpuTimer() = default;
  CThreadCpuTimer(const CThreadCpuTimer&) = delete;
  CThreadCpuTimer& operator=(const CThreadCpuTimer&) = delete;

  void Reset();
  // Measures the calling thread from now on.
  void Start();
  void Stop();
  // The accumulated time, plus the running interval while started.
  std::int64_t GetElapsed() const;
  bool IsStopped() const;
  int IntervalCount() const;

private:
  // The thread's CPU time now, or -1 when its clock can no longer be read (the thread has ended).
  std::int64_t ReadThreadTime() const;

  mutable std::mutex lock_;
  clockid_t clock_{};
  bool hasClock_ = false;
  std::int64_t startTime_ = 0;
  std::int64_t accumulated_ = 0;
  bool stopped_ = true;
  int intervals_ = 0;
};
