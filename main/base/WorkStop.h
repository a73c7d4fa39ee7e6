#pragma once
// A stop asked for while the program prepares a model outside the kernel (a signal to the batch run): the
// loops of the preparation look at it between slices, on whichever thread runs them, and the preparation ends
// with TWorkStopped, which whoever installed the stop catches. Without one installed nothing ever stops.

struct TWorkStopped {};

// For the object's life, `requested` says whether to stop; it is called from any thread.
class TWorkStopScope {
public:
  explicit TWorkStopScope(bool (*requested)());
  ~TWorkStopScope();
  TWorkStopScope(const TWorkStopScope&) = delete;
  TWorkStopScope& operator=(const TWorkStopScope&) = delete;
};

// Cheap enough for every few thousand items of a loop, on any thread.
bool WorkStopRequested() noexcept;
// Throws TWorkStopped when a stop was asked for; not inside a range of RunInRanges, which must not throw.
void ThrowIfWorkStopped();
