#pragma once
// Crash reports: one ".RPT" file per process in the kernel's temporary-files folder, named after the main
// executable, to which every fault appends a report (code, fault address, registers, call stack, executable
// and time). Reports are written with fixed buffers and plain system calls, so a fault inside the heap can
// still be reported.

#include "Runtime/KString.h"
#include "Runtime/Crash/StructuredException.h"

// <temporary-files folder><executable name>.RPT
CString DefaultCrashReportPath();
CString GetCrashReportPath();
// Chooses another report file (an empty path writes no reports); returns the previous one.
CString SetCrashReportPath(const CString& path);

// Appends one report. `context` is the ucontext of the fault (null: the registers are left out). Reports of
// threads that fail together follow each other whole.
void WriteCrashReport(const CExceptionRecord& record, const void* context);

// Installs the fault handler for SIGSEGV, SIGBUS, SIGILL and SIGFPE on an alternate stack: it writes a report
// and then hands the fault to the handler that was there before, or aborts the process when there was none.
// Computes the report path when none was chosen. Counted: the last remove puts the earlier handlers back.
void InstallCrashReportFilter();
void RemoveCrashReportFilter();

// Gives the calling thread a stack for the fault handler (a stack overflow leaves no room on its own stack).
// Returns false when the thread already had one, so the caller knows not to release it.
bool InstallAlternateSignalStack();
void ReleaseAlternateSignalStack();

// Turns a fault the kernel detected itself into a CStructuredException after appending a report, as a
// processor exception on a plan thread would be; with a debugger attached, it breaks first.
[[noreturn]] void StructuredExceptionTranslator(const CExceptionRecord& record, const void* context);
// The same for a bare code, raised at the caller's address.
[[noreturn]] void RaiseStructuredException(std::uint32_t code);
