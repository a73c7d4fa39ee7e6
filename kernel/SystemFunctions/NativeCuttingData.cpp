// The cutting data a toolpath collection stores, as post-processor scripts ask for it by parameter id.

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

using ToolpathReference = CTypedDtbObjectPtrR<CTessToolpathCollection>;

ToolpathReference ToolpathArgument(CMacroProgram& program) {
  const MacroEntityKey key = SingletArgument(program, 0, CMacroType::Entity).GetEntity(0);
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  return ToolpathReference(database, key, true);
}

void SetRealListResult(CMacroList* result, const RealList& values) {
  result->Clear();
  for (const double value : values) result->AddReal(value);
}

}  // namespace

// The summed length of the frags per feed-rate index, in ascending index (the indexes are not answered).
void Native_GetCuttingMetrics(CMacroProgram& program, CMacroList* result) {
  const ToolpathReference toolpath = ToolpathArgument(program);
  RealList metrics;
  toolpath->GetCuttingMetrics(metrics);
  SetRealListResult(result, metrics);
}

void Native_GetCuttingParameterRealList(CMacroProgram& program, CMacroList* result) {
  const ParameterId id{IntArgument(program, 1)};
  const ToolpathReference toolpath = ToolpathArgument(program);
  RealList values;
  toolpath->GetCuttingParameterRealList(id, values);
  SetRealListResult(result, values);
}

void Native_GetCuttingParameterReal(CMacroProgram& program, CMacroList* result) {
  const ParameterId id{IntArgument(program, 1)};
  SetResult(result, ToolpathArgument(program)->GetCuttingParameterReal(id));
}

void Native_GetCuttingParameterInt(CMacroProgram& program, CMacroList* result) {
  const ParameterId id{IntArgument(program, 1)};
  SetResult(result, ToolpathArgument(program)->GetCuttingParameterInt(id));
}
