/*
 * Writes each line through a temporary CLogFilePtr that ends with the statement.
 */
#include "Macro/MacroLog.h"

#include "Runtime/LogFilePtr.h"

void MacroLogLine(int severity, const CString& text) { CLogFilePtr(severity).AppendString(text); }
