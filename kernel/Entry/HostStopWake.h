#pragma once
// The host's way to have its stop asked for at once: for its life a run is known by a number, which the host
// is sent with the function that wakes the run's poll (code 1400). The function stays the library's for as
// long as it is loaded, so a host that calls it after the run has ended wakes nothing.

#include <cstdint>

#include "abi/EntryAbi.h"

class CPlanScheduler;

class CHostStopWake {
public:
  explicit CHostStopWake(CPlanScheduler& scheduler);
  ~CHostStopWake();
  CHostStopWake(const CHostStopWake&) = delete;
  CHostStopWake& operator=(const CHostStopWake&) = delete;

  // Sends the run's number and the wake function to the host.
  void Announce(EntryCallback callback) const;
  std::uint64_t Run() const { return run_; }

private:
  std::uint64_t run_;
};

// Wakes the poll of run `run` while it runs; nothing once it has ended.
void WakeHostRun(std::uint64_t run);
