#include "PlanFramework/PlanNatives.h"

#include "Database/EntityDatabase.h"
#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemNativeRegistry.h"
#include "PlanFramework/EvaPlan.h"

namespace {

// The on-demand evaluator the macro programs make; one level deeper than the evaluator asking, if any.
EvaBase* MakeOnDemandEvaluator(CEntityDatabase* database, CEntityKey key) {
  const EvaPlan* asking = EvaPlan::Current();
  return new EvaPlan(database, key, asking ? asking->Depth() + 1 : 0);
}

CEntityKey EntityArgument(CMacroProgram& program, int index) {
  return CEntityKey(SingletArgument(program, index, CMacroType::Entity).GetEntity(0));
}

// The type's empty value: false, 0, 0.0, the empty string or the null key.
void AddEmptyValue(CMacroList& result, int base) {
  switch (base) {
    case CMacroType::Real: result.AddReal(0.0); break;
    case CMacroType::String: result.AddString(CString()); break;
    default: result.AddInt(0); break;
  }
}

void AddFirstElement(CMacroList& result, const CMacroList& value) {
  switch (value.GetBase()) {
    case CMacroType::Real: result.AddReal(value.GetReal(0)); break;
    case CMacroType::String: result.AddString(value.GetString(0)); break;
    default: result.AddInt(value.GetInt(0)); break;
  }
}

// A null plan, or a parameter that neither the plan nor any of its input plans answers, gives the type's
// empty value (a singlet) or the empty list; a value of another type than asked for is the run-time error.
void Native_Evaluate(CMacroProgram& program, CMacroList* result, int base, bool singlet) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  CMacroList value(base, false);
  if (!key.IsNull()) {
    EvaPlan& plan = ProgramPlanEvaluator(program, key);
    program.Require(!plan.HasParameter(static_cast<ParameterId>(id)) ||
                    plan.Plan().FindParameter(static_cast<ParameterId>(id)).type.GetBase() == base);
    if (!plan.EvaluateParameter(static_cast<ParameterId>(id), value)) value.Clear();
  }
  result->Clear();
  if (!singlet)
    result->Union(value);
  else if (value.IsEmpty())
    AddEmptyValue(*result, base);
  else
    AddFirstElement(*result, value);
}

void Native_EvaluateSinglet(CMacroProgram& program, CMacroList* result, int base) {
  Native_Evaluate(program, result, base, true);
}

void Native_EvaluateB(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Bool); }
void Native_EvaluateI(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Int); }
void Native_EvaluateR(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Real); }
void Native_EvaluateA(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Real); }
void Native_EvaluateS(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::String); }
void Native_EvaluateE(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Entity); }

void Native_EvaluateRL(CMacroProgram& program, CMacroList* result) { Native_Evaluate(program, result, CMacroType::Real, false); }

void Native_IsParameter(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  bool declared = false;
  if (!key.IsNull() && program.GetDatabase()) {
    CEntityBase* entity = program.GetDatabase()->AcquireEntity(key, AccessMode::Read, true);
    if (entity) {
      if (const auto* plan = dynamic_cast<const CPlanBase*>(entity))
        declared = plan->HasParameter(static_cast<ParameterId>(id));
      program.GetDatabase()->ReleaseEntity(key);
    }
  }
  SetResult(result, declared);
}

}  // namespace

EvaPlan& ProgramPlanEvaluator(CMacroProgram& program, CEntityKey key) {
  program.Require(!key.IsNull() && program.GetDatabase() != nullptr);
  auto* evaluator = dynamic_cast<EvaPlan*>(&program.GetPlanEvaluator(key));
  program.Require(evaluator != nullptr);
  return *evaluator;
}

void RegisterPlanNatives() {
  static const bool registered = [] {
    SetMacroPlanEvaluatorMaker(MakeOnDemandEvaluator);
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
