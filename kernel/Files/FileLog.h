#pragma once
// Where the file layer sends its warnings and errors besides each file's own message list: the kernel log of
// the calling thread's database. Tests may install their own writer to see what was logged.

#include "Runtime/KString.h"

using FileMessageWriter = void (*)(int severity, const CString& text);

// Writes one message line with severity 2 (warning) or 3 (error).
void LogFileMessage(int severity, const CString& text);

// Installs `writer` (null: the kernel log) and returns the one it replaces.
FileMessageWriter SetFileMessageWriter(FileMessageWriter writer);
