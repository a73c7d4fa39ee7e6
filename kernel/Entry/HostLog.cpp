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

std::unique_ptr<CLogSink> HostLogSinkFromEnvironment(const char* text) {
  if (!text) return nullptr;
  // Stateless, so one receiver of each kind serves every call and outlives every sink.
  static CHostLogReceiver everything(LogSeverity::Information), warnings(LogSeverity::Warning),
      errors(LogSeverity::Error);
  CHostLogReceiver* receiver = nullptr;
  if (std::strcmp(text, "all") == 0) receiver = &everything;
  else if (std::strcmp(text, "stderr") == 0) receiver = &warnings;
  else if (std::strcmp(text, "errors") == 0) receiver = &errors;
  if (!receiver) return nullptr;
  auto sink = std::make_unique<CLogSink>(CString(u"stderr"));
  sink->AttachReceiver(receiver);
  return sink;
}
