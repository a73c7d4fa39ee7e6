#pragma once
// The run reports a macro switches on (per-plan performance lines, the summary file, the system report) are
// kept by the plan scheduler, which lives above the system functions: the kernel entry installs how to reach
// the reports of a database, and the Logging* natives go through it.

#include <functional>

#include "Macro/MacroFunction.h"
#include "Runtime/KString.h"

class CEntityDatabase;

class CRunReports {
public:
  virtual ~CRunReports() = default;
  // Plans submitted from now on record (or stop recording) their line of the performance summary.
  virtual void EnableLogging() = 0;
  virtual void DisableLogging() = 0;
  // Arms the summary: a bare name goes into the database's project directory, a path is used as it is.
  virtual void SetSummaryFile(const CString& name) = 0;
  // Runs the system-information program and waits for its report; blocks the calling thread.
  virtual void WriteSystemReport() = 0;
};

// Null when the database has no scheduler (then the natives change nothing).
using RunReportsFinder = std::function<CRunReports*(CEntityDatabase& database)>;
void SetRunReportsFinder(RunReportsFinder finder);

void Native_LoggingStart(CMacroProgram& program, CMacroList* result);
void Native_LoggingFinish(CMacroProgram& program, CMacroList* result);
void Native_LoggingSummarise(CMacroProgram& program, CMacroList* result);
void Native_LoggingGetSystemInfo(CMacroProgram& program, CMacroList* result);
