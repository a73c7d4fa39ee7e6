#pragma once
// While one lives, a write on this thread into a pipe or socket whose reader has gone fails with EPIPE instead
// of raising SIGPIPE, whatever the process does with that signal: the signal is blocked on the thread, and one
// raised meanwhile is taken off it before the old mask comes back. Threads started meanwhile inherit the block.

#include <signal.h>

namespace platform {

class PipeSignalBlock {
public:
  PipeSignalBlock();
  ~PipeSignalBlock();
  PipeSignalBlock(const PipeSignalBlock&) = delete;
  PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

private:
  sigset_t before_;
  bool pendingBefore_ = false;
};

}  // namespace platform
