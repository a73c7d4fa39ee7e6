#include "Macro/MacroLog.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex sinkMutex;
MacroLogSink& Sink() {
  static MacroLogSink sink;
  return sink;
}

const char* Prefix(int severity) {
  switch (severity) {
    case MacroLogSeverity::Information: return "information: ";
    case MacroLogSeverity::Warning: return "warning: ";
    case MacroLogSeverity::Error: return "error: ";
    default: return ": ";
  }
}

}  // namespace

void MacroLogLine(int severity, const CString& text) {
  MacroLogSink sink;
  {
    std::lock_guard lock(sinkMutex);
    sink = Sink();
  }
  if (sink) {
    sink(severity, text);
    return;
  }
  std::fprintf(stderr, "%s%s\n", Prefix(severity), text.ToUtf8().c_str());
}

MacroLogSink SetMacroLogSink(MacroLogSink sink) {
  std::lock_guard lock(sinkMutex);
  MacroLogSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}
