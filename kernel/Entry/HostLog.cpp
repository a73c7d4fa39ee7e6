#include "Entry/HostLog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/LogSink.h"

namespace {

class CHostLogReceiver : public CLogLineReceiver {
public:
  void ReceiveLogLine(int severity, CString line) override {
    // What a user acts on: the warnings and errors; the progress notes and the scheduler's trace stay out.
    const int level = severity & ~LogSeverity::DiagnosticFlag;
    if ((severity & LogSeverity::DiagnosticFlag) || (level != LogSeverity::Warning && level != LogSeverity::Error)) return;
    const std::string text = line.ToUtf8();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
};

}  // namespace

std::unique_ptr<CLogSink> HostLogSinkFromEnvironment(const char* text) {
  if (!text || std::strcmp(text, "stderr") != 0) return nullptr;
  // Stateless, so one receiver serves every call and outlives every sink.
  static CHostLogReceiver receiver;
  auto sink = std::make_unique<CLogSink>(CString(u"stderr"));
  sink->AttachReceiver(&receiver);
  return sink;
}
