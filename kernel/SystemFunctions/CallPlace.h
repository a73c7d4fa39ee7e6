#pragma once
// Log lines of system functions that begin with the place of the call in its macro file.

#include "Runtime/KString.h"

class CMacroProgram;

// "file(line,column): text" (the column where known), or the text alone outside macro code.
void LogAtCall(const CMacroProgram& program, int severity, const CString& text);

// A refusal says why and where, once; a run-time error that says no more then ends "main".
[[noreturn]] void RefuseAtCall(CMacroProgram& program, const CString& text);
