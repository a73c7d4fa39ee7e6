/*
 * Passes finished lines to at most one receiver; a single mutex guards the receiver pointer, the
 * nesting depth and the counted lines. Deliver forwards a line as it was built, while tallied text
 * gets its prefix and newline here. Between BeginTally and the outermost EndTally, repeated lines
 * are only counted, then delivered in the order they first appeared.
 */
#include "Runtime/LogSink.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

int GetLogSeverityPrefixId(int severity) {
  // The flag bit is masked off first, so a diagnostic information line still gets prefix 21.
  switch (severity & ~LogSeverity::DiagnosticFlag) {
    case LogSeverity::Information: return 21;
    case LogSeverity::Warning: return 22;
    case LogSeverity::Error: return 23;
    default: return 20;
  }
}

CLogSink::CLogSink(CString name) : name_(std::move(name)) {}

CLogSink::~CLogSink() {
  const std::lock_guard<std::mutex> hold(lock_);
  receiver_ = nullptr;
}

void CLogSink::AttachReceiver(CLogLineReceiver* receiver) {
  const std::lock_guard<std::mutex> hold(lock_);
  receiver_ = receiver;
}

bool CLogSink::HasReceiver() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return receiver_ != nullptr;
}

void CLogSink::Deliver(int severity, CString line) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (receiver_) receiver_->ReceiveLogLine(severity, std::move(line));
}

// The caller must already hold lock_. The mutex is not recursive, so calling Deliver from here
// instead would deadlock.
void CLogSink::DeliverLocked(int severity, const CString& text) {
  if (!receiver_) return;
  receiver_->ReceiveLogLine(severity, LoadResourceString(GetLogSeverityPrefixId(severity)) + text + u"\n");
}

void CLogSink::Tally(int severity, const CString& key, const CString& text, int times) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (tallyDepth_ == 0) {
    for (int i = 0; i < times; ++i) DeliverLocked(severity, text);
    return;
  }
  // Severity and key must both match; the text of a repeat is dropped, since only the first one is
  // kept.
  for (Tallied& line : tallied_)
    if (line.severity == severity && line.key == key) {
      line.count += times;
      return;
    }
  if (times > 0) tallied_.push_back({severity, key, text, times});
}

void CLogSink::BeginTally() {
  const std::lock_guard<std::mutex> hold(lock_);
  ++tallyDepth_;
}

void CLogSink::EndTally(std::int32_t planType, const CString& planName) {
  const std::lock_guard<std::mutex> hold(lock_);
  // An end without a begin returns with the depth still 0. With two nested runs the inner end
  // lowers the depth to 1 and returns, and the outer one reaches 0 and delivers.
  if (tallyDepth_ == 0 || --tallyDepth_ > 0) return;
  for (const Tallied& line : tallied_) {
    if (line.count == 1) {
      DeliverLocked(line.severity, line.text);
      continue;
    }
    const int count = static_cast<int>(line.count);
    DeliverLocked(line.severity, FormatResourceString(MessageId::RepeatedInPlan, line.key, count, planType, planName));
  }
  tallied_.clear();
}

void CStderrLogReceiver::ReceiveLogLine(int, CString line) {
  const std::string text = line.ToUtf8();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::unique_ptr<CLogSink> MakeStderrLogSink() {
  // One receiver serves every stderr sink; it has no state, and outlives them all.
  static CStderrLogReceiver receiver;
  auto sink = std::make_unique<CLogSink>(CString(u"stderr"));
  sink->AttachReceiver(&receiver);
  return sink;
}
