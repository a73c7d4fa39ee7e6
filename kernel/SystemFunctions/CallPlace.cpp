#include "SystemFunctions/CallPlace.h"

#include <string>

#include "Macro/MacroLog.h"
#include "Macro/MacroProgram.h"
#include "Runtime/Exceptions.h"

void LogAtCall(const CMacroProgram& program, int severity, const CString& text) {
  const CString* source = program.CallSource();
  if (!source) return MacroLogLine(severity, text);
  std::string place = "(" + std::to_string(program.CallLine());
  if (program.CallColumn() > 0) place += "," + std::to_string(program.CallColumn());
  MacroLogLine(severity, *source + CString::FromUtf8(place + "): ") + text);
}

void RefuseAtCall(CMacroProgram& program, const CString& text) {
  LogAtCall(program, MacroLogSeverity::Error, text);
  // The line above says what and where: the run-time error that ends "main" says nothing more.
  throw CMacroRuntimeException(program.CallSource() ? *program.CallSource() : CString(), program.CallLine(), true);
}
