/*
 * Notes the first stop signal in an atomic that the run polls, and puts the former handlers back
 * when the object ends.
 */
#include "compute/BatchStopSignals.h"

#include <atomic>
#include <csignal>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> received{0};
struct sigaction previous[3];

void OnStopSignal(int signal) {
  int none = 0;
  // Succeeds only from 0: SIGINT, then SIGTERM, keeps SIGINT and falls through.
  if (received.compare_exchange_strong(none, signal)) return;
  // Asked twice: the user wants the program gone now.
  std::signal(signal, SIG_DFL);
  // The signal is blocked while its own handler runs, so the default action ends the program as
  // the handler returns.
  std::raise(signal);
}

}  // namespace

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

TBatchStopSignals::TBatchStopSignals() {
  received.store(0);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &previous[i]);
}

TBatchStopSignals::~TBatchStopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
}

int TBatchStopSignals::Received() { return received.load(); }
