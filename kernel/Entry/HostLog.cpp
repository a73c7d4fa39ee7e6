#include "Entry/HostLog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/LogSink.h"

namespace {

class CHostLogReceiver : public CLogLineReceiver {
public:
  explicit CHostLogReceiver(bool information) : information_(information) {}
  void ReceiveLogLine(int severity, CString line) override {
    // What a user acts on: the warnings and errors, and when asked the information lines; never the
    // scheduler's trace.
    const int level = severity & ~LogSeverity::DiagnosticFlag;
    if (severity & LogSeverity::DiagnosticFlag) return;
    if (level != LogSeverity::Warning && level != LogSeverity::Error && !information_) return;
    const std::string text = line.ToUtf8();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }

private:
  bool information_;
};

}  // namespace

std::unique_ptr<CLogSink> HostLogSinkFromEnvironment(const char* text) {
  if (!text) return nullptr;
  const bool all = std::strcmp(text, "all") == 0;
  if (!all && std::strcmp(text, "stderr") != 0) return nullptr;
  // Stateless, so one receiver of each kind serves every call and outlives every sink.
  static CHostLogReceiver warnings(false), everything(true);
  auto sink = std::make_unique<CLogSink>(CString(u"stderr"));
  sink->AttachReceiver(all ? &everything : &warnings);
  return sink;
}
