#include "SystemFunctions/MachiningNatives.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Database/EntityCollection.h"
#include "Macro/MacroLog.h"
#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemNativeRegistry.h"
#include "Machining/CutterQueries/ToolBoxEvaluators.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// A plan collection stands for the first outputs of its plans, in member order; null keys for nothing.
std::vector<CEntityKey> MeasuredKeys(CEntityDatabase* database, CEntityKey key) {
  std::vector<CEntityKey> collected;
  if (key.IsNull()) return collected;
  if (database->GetEntityTypeNumber(key) != CPlanCollection::kTypeNumber) {
    collected.push_back(key);
    return collected;
  }
  const CTypedDtbObjectPtrR<CPlanCollection> plans(database, key, true);
  for (CEntityKey member : plans->members) {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, member, true);
    collected.push_back(plan->GetOutputKeyAt(0));
  }
  return collected;
}

// "real MeasureMaxDist(const entity& ekPlan, const real& mx, const real& my);": the largest XY distance from
// (mx, my) to the moves of the entities; an entity without a tool box evaluator ends the macro.
void Native_MeasureMaxDist(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = SingletArgument(program, 0, CMacroType::Entity).GetEntity(0);
  const double mx = RealArgument(program, 1), my = RealArgument(program, 2);
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  double largest = 0.0;
  for (CEntityKey measured : MeasuredKeys(database, CEntityKey(key))) {
    if (measured.IsNull()) continue;
    const std::unique_ptr<ToolBoxSet> set = CreateToolBoxEvaluator(database, measured);
    if (!set) {
      MacroLogLine(MacroLogSeverity::Error,
                   FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, static_cast<int>(database->GetEntityTypeNumber(measured))));
      ThrowMacroRuntimeError(CString(), 0);
    }
    largest = std::max(largest, MaxDistanceToToolBoxSet({mx, my}, set.get()));
  }
  SetResult(result, largest);
}

}  // namespace

void InstallMachiningNatives() {
  static std::once_flag installed;
  std::call_once(installed, [] { RegisterSystemNative(u"MeasureMaxDist", Native_MeasureMaxDist); });
}
