#include "Entry/HostLog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/LogSink.h"

namespace {

class CHostLogReceiver : public CLogLineReceiver {
public:
  // The least severity shown.
  explicit CHostLogReceiver(int least) : least_(least) {}
  void ReceiveLogLine(int severity, CString line) override {
    // What a user acts on, never the scheduler's trace.
    const int level = severity & ~LogSeverity::DiagnosticFlag;
    if ((severity & LogSeverity::DiagnosticFlag) || level < least_ || level > LogSeverity::Error) return;
    const std::string text = line.ToUtf8();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }

private:
  int least_;
};

}  // namespace

CLogLineReceiver* HostLogReceiverFromEnvironment(const char* text) {
  if (!text) return nullptr;
  // Stateless, so one receiver of each kind serves every call and outlives every sink.
  static CHostLogReceiver everything(LogSeverity::Information), warnings(LogSeverity::Warning),
      errors(LogSeverity::Error);
  if (std::strcmp(text, "all") == 0) return &everything;
  if (std::strcmp(text, "stderr") == 0) return &warnings;
  if (std::strcmp(text, "errors") == 0) return &errors;
  return nullptr;
}

std::unique_ptr<CLogSink> HostLogSinkFromEnvironment(const char* text) {
  CLogLineReceiver* receiver = HostLogReceiverFromEnvironment(text);
  if (!receiver) return nullptr;
  auto sink = std::make_unique<CLogSink>(CString(u"stderr"));
  sink->AttachReceiver(receiver);
  return sink;
}
