// The holder profile of a touch probe from the process's probe definitions.

#include <vector>

#include "Database/EntityDatabase.h"
#include "Runtime/InspectionProbeDefinitions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/ThreadDatabase.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

// r1, z1, r2, z2, ... in file order; an unknown name or a file that did not load gives an empty list (the
// latter logged).
void Native_GetInspectionProbeHolderDefinition(CMacroProgram& program, CMacroList* result) {
  const CString& name = StringArgument(program, 0);
  const CThreadDatabaseBase* database = program.GetDatabase();
  if (!database) database = GetThreadDatabase();
  std::vector<double> values;
  KernelSettings::Get().GetInspectionProbeDefinitions().GetProbeHolderDefinition(database, name, values, false);
  result->Clear();
  for (const double value : values) result->AddReal(value);
}
