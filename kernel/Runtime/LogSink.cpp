#include "Runtime/LogSink.h"

#include <cstdio>
#include <memory>
#include <string>

int GetLogSeverityPrefixId(int severity) {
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
