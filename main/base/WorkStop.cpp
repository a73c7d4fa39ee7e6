/*
 * Keeps one stop question for the whole process, which a scope sets and its end clears to null, so
 * scopes must not nest.
 */
#include "base/WorkStop.h"

#include <atomic>

namespace {

std::atomic<bool (*)()> installed{nullptr};

}  // namespace

TWorkStopScope::TWorkStopScope(bool (*requested)()) { installed.store(requested); }

TWorkStopScope::~TWorkStopScope() { installed.store(nullptr); }

bool WorkStopRequested() noexcept {
  // Read once, so that the pointer tested is the pointer called.
  bool (*const requested)() = installed.load(std::memory_order_relaxed);
  return requested && requested();
}

void ThrowIfWorkStopped() {
  if (WorkStopRequested()) throw TWorkStopped();
}
