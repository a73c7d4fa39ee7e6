/*
 * Keeps one process-wide table from run numbers to live schedulers. Construction, destruction and
 * waking share its mutex, so a wake holds off the removal of the scheduler it found, or does
 * nothing.
 */
#include "Entry/HostStopWake.h"

#include <map>
#include <mutex>

#include "Entry/PlanScheduler.h"

namespace {

struct CRuns {
  std::mutex lock;
  std::uint64_t last = 0;
  std::map<std::uint64_t, CPlanScheduler*> schedulers;
};

// Never destroyed: a host may wake a run while the program ends.
CRuns& Runs() {
  static CRuns* const runs = new CRuns;
  return *runs;
}

}  // namespace

CHostStopWake::CHostStopWake(CPlanScheduler& scheduler) {
  CRuns& runs = Runs();
  const std::lock_guard hold(runs.lock);
  // Numbers start at 1 and are not handed out again, so one kept from an ended run cannot wake a
  // later run.
  run_ = ++runs.last;
  runs.schedulers.emplace(run_, &scheduler);
}

CHostStopWake::~CHostStopWake() {
  CRuns& runs = Runs();
  const std::lock_guard hold(runs.lock);
  runs.schedulers.erase(run_);
}

void CHostStopWake::Announce(EntryCallback callback) const {
  StopWakePayload payload{run_, &WakeHostRun};
  callback(CallbackCode::StopWake, &payload);
}

void WakeHostRun(std::uint64_t run) {
  CRuns& runs = Runs();
  const std::lock_guard hold(runs.lock);
  if (const auto found = runs.schedulers.find(run); found != runs.schedulers.end()) found->second->WakePoll();
}
