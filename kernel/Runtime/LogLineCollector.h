#pragma once
// A receiver that keeps every line it is given, for tests and for tools that show the log after a run.

#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/LogSink.h"

class CLogLineCollector : public CLogLineReceiver {
public:
  struct Line {
    int severity;
    CString text;
  };

  void ReceiveLogLine(int severity, CString line) override;
  // A copy, so the caller can read while other threads still log.
  std::vector<Line> Lines() const;
  std::size_t Count() const;
  void Clear();

private:
  mutable std::mutex lock_;
  std::vector<Line> lines_;
};
