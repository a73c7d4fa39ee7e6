#pragma once
// Where finished log lines go. A database holds at most one sink; a receiver (the log window of the user
// interface, standard error for the command-line tools, a collector in tests) may be attached to it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/KString.h"

namespace LogSeverity {
constexpr int Information = 1;
constexpr int Warning = 2;
constexpr int Error = 3;
// Marks the runtime's own diagnostic lines; it travels with the line and does not change its prefix.
constexpr int DiagnosticFlag = 0x8000000;
}  // namespace LogSeverity

// The window message that carries a finished line to an attached log window.
constexpr unsigned kLogLineWindowMessage = 0x8063;

// String-table id of a line's prefix: 21 "information: ", 22 "warning: ", 23 "error: ", 20 ": " otherwise.
int GetLogSeverityPrefixId(int severity);

// Takes finished lines. Called with the sink's lock held, so lines arrive one at a time and whole; a receiver
// must therefore not build log lines itself.
class CLogLineReceiver {
public:
  virtual ~CLogLineReceiver() = default;
  // `severity` as the line was started (flag included); `line` ends with "\n".
  virtual void ReceiveLogLine(int severity, CString line) = 0;
};

class CLogSink {
public:
  explicit CLogSink(CString name = CString());
  ~CLogSink();
  CLogSink(const CLogSink&) = delete;
  CLogSink& operator=(const CLogSink&) = delete;

  const CString& Name() const { return name_; }
  // The receiver is not owned; detach (or destroy the sink) before the receiver goes away. Null detaches.
  void AttachReceiver(CLogLineReceiver* receiver);
  void DetachReceiver() { AttachReceiver(nullptr); }
  bool HasReceiver() const;

  // Hands one finished line to the receiver, or drops it when none is attached.
  void Deliver(int severity, CString line);

  // A line a plan may meet many times over (once per area, once per edge), said `times` more times: while a
  // plan runs it is counted and said once when the plan ends; outside a plan it is delivered at once. `key`
  // is the line's fixed part, `text` the whole text of its first time, both without the severity's prefix.
  void Tally(int severity, const CString& key, const CString& text, int times);
  // Around one plan's run (nested runs count with the outer one). The end delivers each counted line: its
  // first text when it came once, else its key with the count and the plan.
  void BeginTally();
  void EndTally(std::int32_t planType, const CString& planName);

private:
  struct Tallied {
    int severity;
    CString key, text;
    long long count;
  };

  void DeliverLocked(int severity, const CString& text);

  CString name_;
  mutable std::mutex lock_;
  CLogLineReceiver* receiver_ = nullptr;
  int tallyDepth_ = 0;
  std::vector<Tallied> tallied_;
};

// Writes each line to standard error in UTF-8, in one write so that lines of several processes do not mix.
class CStderrLogReceiver : public CLogLineReceiver {
public:
  void ReceiveLogLine(int severity, CString line) override;
};

// A sink that writes to standard error, for the command-line tools.
std::unique_ptr<CLogSink> MakeStderrLogSink();
