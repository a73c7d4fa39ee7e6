#include "Plans/PlanNatives.h"

#include "Database/EntityDatabase.h"
#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemNativeRegistry.h"
#include "Plans/EvaPlan.h"

namespace {

CEntityKey EntityArgument(CMacroProgram& program, int index) {
  return CEntityKey(SingletArgument(program, index, CMacroType::Entity).GetEntity(0));
}

void Native_EvaluateSinglet(CMacroProgram& program, CMacroList* result, int base) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  AskPlanEvaluator(program, key, [&](EvaPlan& plan) {
    CMacroList value(base, false);
    program.Require(plan.EvaluateParameter(id, value) && value.GetBase() == base && !value.IsEmpty());
    result->Clear();
    result->Union(value);
  });
}

void Native_EvaluateB(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Bool); }
void Native_EvaluateI(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Int); }
void Native_EvaluateR(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Real); }
void Native_EvaluateA(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Real); }
void Native_EvaluateS(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::String); }
void Native_EvaluateE(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Entity); }

void Native_EvaluateRL(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  AskPlanEvaluator(program, key, [&](EvaPlan& plan) {
    CMacroList value(CMacroType::Real, false);
    program.Require(plan.EvaluateParameter(id, value) && value.GetBase() == CMacroType::Real);
    result->Clear();
    result->Union(value);
  });
}

void Native_IsParameter(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  bool declared = false;
  if (!key.IsNull() && program.GetDatabase()) {
    CEntityBase* entity = program.GetDatabase()->AcquireEntity(key, 0, true);
    if (entity) {
      if (const auto* plan = dynamic_cast<const CPlanBase*>(entity)) declared = plan->HasParameter(id);
      program.GetDatabase()->ReleaseEntity(key);
    }
  }
  SetResult(result, declared);
}

}  // namespace

void AskPlanEvaluator(CMacroProgram& program, CEntityKey key, const std::function<void(EvaPlan&)>& answer) {
  CEntityDatabase* database = program.GetDatabase();
  program.Require(!key.IsNull() && database != nullptr);
  if (EvaPlan* current = EvaPlan::Current(); current && current->GetDatabase() == database) {
    answer(current->OnDemandEvaluator(key));
    return;
  }
  EvaPlan evaluator(database, key);
  answer(evaluator);
}

void RegisterPlanNatives() {
  static const bool registered = [] {
    RegisterSystemNative(u"EvaluateB", Native_EvaluateB);
    RegisterSystemNative(u"EvaluateI", Native_EvaluateI);
    RegisterSystemNative(u"EvaluateR", Native_EvaluateR);
    RegisterSystemNative(u"EvaluateRL", Native_EvaluateRL);
    RegisterSystemNative(u"EvaluateA", Native_EvaluateA);
    RegisterSystemNative(u"EvaluateS", Native_EvaluateS);
    RegisterSystemNative(u"EvaluateE", Native_EvaluateE);
    RegisterSystemNative(u"IsParameter", Native_IsParameter);
    return true;
  }();
  (void)registered;
}
