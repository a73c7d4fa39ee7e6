/*
 * Passes a macro's logging commands to the report object that an installed finder returns for the
 * program's database. The finder is shared by all programs and guarded by a mutex, so it can be
 * replaced while macros run. Without a database, a finder or a report object, a command does
 * nothing and raises no error.
 */
#include <mutex>

#include "Database/EntityDatabase.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/RunReports.h"

namespace {

std::mutex gFinderMutex;
RunReportsFinder gFinder;

CRunReports* ReportsOf(CMacroProgram& program) {
  CEntityDatabase* database = program.GetDatabase();
  if (!database) return nullptr;
  RunReportsFinder finder;
  {
    // Copied out so that the lock is not held during the call; a finder that itself called
    // SetRunReportsFinder would otherwise deadlock.
    const std::lock_guard lock(gFinderMutex);
    finder = gFinder;
  }
  return finder ? finder(*database) : nullptr;
}

}  // namespace

void SetRunReportsFinder(RunReportsFinder finder) {
  const std::lock_guard lock(gFinderMutex);
  gFinder = std::move(finder);
}

void Native_LoggingStart(CMacroProgram& program, CMacroList*) {
  if (CRunReports* reports = ReportsOf(program)) reports->EnableLogging();
}

void Native_LoggingFinish(CMacroProgram& program, CMacroList*) {
  if (CRunReports* reports = ReportsOf(program)) reports->DisableLogging();
}

void Native_LoggingSummarise(CMacroProgram& program, CMacroList*) {
  const CString& name = StringArgument(program, 0);
  if (CRunReports* reports = ReportsOf(program)) reports->SetSummaryFile(name);
}

void Native_LoggingGetSystemInfo(CMacroProgram& program, CMacroList*) {
  if (CRunReports* reports = ReportsOf(program)) reports->WriteSystemReport();
}
