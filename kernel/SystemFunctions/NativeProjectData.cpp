// What a macro learns of its surroundings: the project data of its database, the program's folder, version and
// number-format settings, assertions, log lines and message boxes.

#include "Database/EntityDatabase.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Paths.h"
#include "Runtime/ThreadDatabase.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "SystemFunctions/UnattendedMessageBox.h"

namespace {

// Counts on Require not returning when its condition is false, because the pointer is dereferenced
// right after it. The project getters below all reach their data through here.
CEntityDatabase& Database(CMacroProgram& program) {
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  return *database;
}

}  // namespace

// A macro's own assertion goes through the same Require as the native checks, so a false one ends
// like a failed precondition.
void Native_Assert(CMacroProgram& program, CMacroList*) { program.Require(BoolArgument(program, 0)); }

// The value returned for the box goes back to the macro as an integer, so the macro can branch on
// the answer.
void Native_MessageBox(CMacroProgram& program, CMacroList* result) {
  const CString& text = StringArgument(program, 0);
  const int style = IntArgument(program, 1);
  SetResult(result, static_cast<std::int32_t>(ShowUnattendedMessageBox(text, style)));
}

void Native_LogFile(CMacroProgram& program, CMacroList*) {
  const int severity = IntArgument(program, 0);
  const CString& text = StringArgument(program, 1);
  // The program's own database is preferred and the thread's is the fallback. Unlike the project
  // getters, a missing database is no failure here, so a macro that runs without one can still
  // log.
  const CThreadDatabaseBase* database = program.GetDatabase();
  if (!database) database = GetThreadDatabase();
  // The log object is a temporary and is destroyed at the end of this statement, so nothing of it
  // is held between two lines.
  CLogFilePtr(severity, database).AppendString(text);
}

void Native_GetProjectDirectory(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Database(program).ProjectDirectory());
}
void Native_GetProjectPrefix(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Database(program).ProjectPrefix());
}
void Native_GetProjectEngineer(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Database(program).ProjectEngineer());
}
void Native_GetProjectTapeDirectory(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Database(program).ProjectTapeDirectory());
}
void Native_GetProjectNextTapeNumber(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Database(program).GetNextTapeNumber());
}
void Native_SparkGap(CMacroProgram& program, CMacroList* result) { SetResult(result, Database(program).GetSparkGap()); }
void Native_GetProjectComment(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Database(program).ProjectComment());
}
void Native_GetProjectDefaultsProfileName(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Database(program).PlanDefaultsProfileName());
}
void Native_GetDatabaseName(CMacroProgram& program, CMacroList* result) {
  SetResult(result, Database(program).GetDatabaseName());
}

// Gives the directory, not the path of the program file. This function and the three below take
// nothing from the program, so they need no database.
void Native_GetExecutablePath(CMacroProgram&, CMacroList* result) { SetResult(result, GetExecutableDirectory()); }
// A fixed text of four parts separated by commas; macros that split or compare it depend on this
// form.
void Native_GetVersion(CMacroProgram&, CMacroList* result) { SetResult(result, CString(u"1,0,0,0")); }
void Native_GetDecimalSymbol(CMacroProgram&, CMacroList* result) { SetResult(result, GetDecimalSeparator()); }
void Native_GetDecimalPlaces(CMacroProgram&, CMacroList* result) {
  SetResult(result, static_cast<std::int32_t>(GetDisplayDecimalPlaces()));
}
