#include "platform/PipeSignalBlock.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace platform {

namespace {

sigset_t PipeSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

bool PipeSignalPending() {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

PipeSignalBlock::PipeSignalBlock() {
  const sigset_t pipe = PipeSignal();
  pthread_sigmask(SIG_BLOCK, &pipe, &before_);
  pendingBefore_ = PipeSignalPending();
}

PipeSignalBlock::~PipeSignalBlock() {
  // The caller reads errno of the write that failed after this ends.
  const int error = errno;
  const sigset_t pipe = PipeSignal();
  // A signal pending before was the process's own business and stays; one a write raised here is taken, so
  // that it is not delivered (and the process ended) once the mask comes back.
  if (!pendingBefore_ && PipeSignalPending()) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  errno = error;
}

}  // namespace platform
