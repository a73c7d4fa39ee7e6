#pragma once
// The macro language's log lines: written to the kernel log of the calling thread's database.

#include "Runtime/KString.h"
#include "Runtime/LogSink.h"

void MacroLogLine(int severity, const CString& text);

namespace MacroLogSeverity {
constexpr int Information = LogSeverity::Information;
constexpr int Warning = LogSeverity::Warning;
constexpr int Error = LogSeverity::Error;
}  // namespace MacroLogSeverity
