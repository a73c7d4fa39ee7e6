#pragma once
// Where the macro language writes its log lines. Until the kernel log is in place the lines go to a sink that
// hosts and tests can replace; by default they are written to standard error.

#include <functional>

#include "Runtime/KString.h"

namespace MacroLogSeverity {
constexpr int Information = 1;
constexpr int Warning = 2;
constexpr int Error = 3;
}  // namespace MacroLogSeverity

using MacroLogSink = std::function<void(int severity, const CString& text)>;

void MacroLogLine(int severity, const CString& text);
// Installs `sink` (an empty one restores the default) and returns the previous one.
MacroLogSink SetMacroLogSink(MacroLogSink sink);
