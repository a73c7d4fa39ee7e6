#pragma once
// The stop of the run this thread computes, for loops that hold no progress scope: a root scope installs its
// run here, and `PollStop()` in a loop whose work grows with the input ends the computation soon after the
// host's stop, wherever it is. Looks at the run at most every few milliseconds and reads the clock every few calls, so a call costs next to nothing.

#include <algorithm>
#include <cstddef>

class CProgressStatus;

// Throws CPlanTerminationException when this thread's run is to stop; blocks while it is paused.
void PollStop();

// Whether this thread's run is to stop, looked at now; blocks while it is paused. For a wait that must not throw.
bool RunIsStopping();

// `v.assign(n, value)` a slice at a time, looking at the stop between slices: filling a grid's cells for a
// large box takes seconds, and a vector's own fill cannot be interrupted.
template <class Vector>
void AssignPollingStop(Vector& v, std::size_t n, const typename Vector::value_type& value) {
  constexpr std::size_t kSlice = std::size_t(1) << 14;
  v.clear();
  v.reserve(n);
  while (v.size() < n) {
    PollStop();
    v.insert(v.end(), std::min(kSlice, n - v.size()), value);
  }
}

// For the hottest loops (a cell of a shaft's walk): the first step and every `Period`-th after it look at the
// run, counted by the loop's own member, since a thread-local access in the shared kernel costs a call.
template <int Period>
class CStopPollCounter {
public:
  void Step() {
    if (--left_ > 0) return;
    left_ = Period;
    PollStop();
  }

private:
  int left_ = 1;
};

// This thread's run, for the workers of a pool to install on their threads.
CProgressStatus* StopPollStatus() noexcept;

// Installs `status` as this thread's run for the object's life (null keeps the one there), the previous one after.
class CStopPollScope {
public:
  explicit CStopPollScope(CProgressStatus* status) noexcept;
  ~CStopPollScope();
  CStopPollScope(const CStopPollScope&) = delete;
  CStopPollScope& operator=(const CStopPollScope&) = delete;

private:
  CProgressStatus* previous_;
};
