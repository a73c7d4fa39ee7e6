/*
 * Implements the native functions that macro expressions call to read other plans' parameters,
 * check limits, and write to the log. The Evaluate family goes through AskPlan, which picks the
 * evaluator, and leaves a typed empty value when there is nothing to read. The DDV checks compare
 * a value with its limits, report a failure through the program's DDV_Fail and still return a
 * bool. RegisterPlanNatives binds each function to its macro name and has to run before
 * expressions can find them.
 */
#include "Plans/PlanNatives.h"

#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemNativeRegistry.h"
#include "Plans/EvaPlan.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// These are resource message numbers; Fail loads the text and puts the limit in place of its %1.
constexpr int kGreaterThan = 68;
constexpr int kLessThan = 69;
constexpr int kAtLeast = 70;
constexpr int kAtMost = 71;
constexpr int kErrorSeverity = 3;

// Macro entities are plain numbers here, and 0 becomes the null key that callers test for.
CEntityKey EntityArgument(CMacroProgram& program, int index) {
  return CEntityKey(SingletArgument(program, index, CMacroType::Entity).GetEntity(0));
}

// The evaluator of another plan: kept with the evaluator whose expression asks, so that one run builds it
// once; outside every evaluator a temporary one answers.
template <class Answer>
void AskPlan(CMacroProgram& program, CEntityKey key, Answer&& answer) {
  program.Require(!key.IsNull() && program.GetDatabase() != nullptr);
  // A key has meaning only within its own database, so the current evaluator is used only if it
  // works on the program's database.
  if (EvaPlan* current = EvaPlan::Current(); current && current->GetDatabase() == program.GetDatabase()) {
    answer(current->OnDemandEvaluator(key));
    return;
  }
  // This evaluator is gone when AskPlan returns, so an answer must copy out what it needs and keep
  // no reference to the plan.
  EvaPlan evaluator(program.GetDatabase(), key);
  answer(evaluator);
}

// The value of an absent plan or parameter: false, 0, 0.0, the empty string or the null key.
void SetEmptySinglet(CMacroList* result, int base) {
  result->Clear();
  switch (base) {
    case CMacroType::Bool: result->AddBool(false); break;
    case CMacroType::Int: result->AddInt(0); break;
    case CMacroType::Real: result->AddReal(0.0); break;
    case CMacroType::String: result->AddString(CString()); break;
    case CMacroType::Entity: result->AddEntity(0); break;
    default: break;
  }
}

// Shared body of the single-value Evaluate functions; base is the macro type that the caller's
// name promises.
void Native_EvaluateSinglet(CMacroProgram& program, CMacroList* result, int base) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  // Set before anything can return early, so a null key, a failed evaluation or an empty list all
  // leave one element of the right type.
  SetEmptySinglet(result, base);
  if (key.IsNull()) return;
  AskPlan(program, key, [&](EvaPlan& plan) {
    CMacroList value(base, false);
    if (!plan.EvaluateParameter(id, value) || value.IsEmpty()) return;
    // Types are not converted: an Int parameter asked for through EvaluateR does not meet this
    // requirement.
    program.Require(value.GetBase() == base);
    // A singlet takes the first element of the evaluated list.
    result->Clear();
    switch (base) {
      case CMacroType::Bool: result->AddBool(value.GetBool(0)); break;
      case CMacroType::Int: result->AddInt(value.GetInt(0)); break;
      case CMacroType::Real: result->AddReal(value.GetReal(0)); break;
      case CMacroType::String: result->AddString(value.GetString(0)); break;
      default: result->AddEntity(value.GetEntity(0)); break;
    }
  });
}

void Native_EvaluateB(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Bool); }
void Native_EvaluateI(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Int); }
void Native_EvaluateR(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Real); }
// Gives the same result as EvaluateR, since both ask for the Real type.
void Native_EvaluateA(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Real); }
void Native_EvaluateS(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::String); }
void Native_EvaluateE(CMacroProgram& program, CMacroList* result) { Native_EvaluateSinglet(program, result, CMacroType::Entity); }

// Returns the whole list. Unlike the single-value functions, a null key or a failed evaluation
// gives an empty list, not one 0.0.
void Native_EvaluateRL(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  result->Clear();
  if (key.IsNull()) return;
  AskPlan(program, key, [&](EvaPlan& plan) {
    CMacroList value(CMacroType::Real, false);
    if (!plan.EvaluateParameter(id, value)) return;
    program.Require(value.GetBase() == CMacroType::Real);
    result->Union(value);
  });
}

// Asks the plan entity whether it declares the parameter, without evaluating it. A null key, an
// absent entity or an entity that is not a plan gives false.
void Native_IsParameter(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  bool declared = false;
  if (!key.IsNull() && program.GetDatabase()) {
    CEntityBase* entity = program.GetDatabase()->AcquireEntity(key, 0, true);
    if (entity) {
      // The plan pointer is confined to this statement because the entity is released on the next
      // one.
      if (const auto* plan = dynamic_cast<const CPlanBase*>(entity)) declared = plan->HasParameter(id);
      program.GetDatabase()->ReleaseEntity(key);
    }
  }
  SetResult(result, declared);
}

void Native_IsNullKey(CMacroProgram& program, CMacroList* result) { SetResult(result, EntityArgument(program, 0).IsNull()); }

void Native_EntityLabel(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  CString label;
  if (!key.IsNull() && program.GetDatabase()) {
    CEntityAttributesHolderR attributes(program.GetDatabase(), key, true);
    // A null key, or an entity whose attributes cannot be had, leaves the label empty.
    if (attributes) label = attributes->GetName();
  }
  SetResult(result, label);
}

void Native_LogFile(CMacroProgram& program, CMacroList*) {
  const std::int32_t severity = IntArgument(program, 0);
  const CString& text = StringArgument(program, 1);
  CLogFilePtr(severity, program.GetDatabase()).AppendString(text);
}

// The kernel is headless: the text goes to the log and the box's default button (OK, 1) is the answer.
void Native_MessageBox(CMacroProgram& program, CMacroList* result) {
  const CString& text = StringArgument(program, 0);
  IntArgument(program, 1);
  CLogFilePtr(kErrorSeverity, program.GetDatabase()).AppendString(text);
  SetResult(result, std::int32_t{1});
}

void Native_GetDecimalPlaces(CMacroProgram&, CMacroList* result) { SetResult(result, std::int32_t{GetDisplayDecimalPlaces()}); }
void Native_GetDecimalSymbol(CMacroProgram&, CMacroList* result) { SetResult(result, GetDecimalSeparator()); }

constexpr std::int32_t kStockModelPlanType = 5141;
constexpr std::int32_t k2DStockModelPlanType = 5211;

// How much thicker the passes being trimmed are than the thinnest passes a stock model was computed from,
// plus a tolerance; never less than the default, and the default for anything but a stock model plan.
void Native_TrimToSurfOverThickness(CMacroProgram& program, CMacroList* result) {
  const CEntityKey stockPlan = EntityArgument(program, 0);
  const std::int32_t passesId = IntArgument(program, 1);
  const std::int32_t thicknessZId = IntArgument(program, 2);
  const std::int32_t thicknessXYId = IntArgument(program, 3);
  const double passesZ = RealArgument(program, 4);
  const double passesXY = RealArgument(program, 5);
  const double tolerance = RealArgument(program, 6);
  const double fallback = RealArgument(program, 7);
  // The fallback is the answer for every early return below, so it is stored first.
  SetResult(result, fallback);
  CEntityDatabase* database = program.GetDatabase();
  if (stockPlan.IsNull() || !database) return;
  CEntityKey passesPlan;
  {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, stockPlan, true);
    const std::int32_t type = database->GetEntityTypeNumber(stockPlan);
    if (type != kStockModelPlanType && type != k2DStockModelPlanType) return;
    // Keys lead from the stock model plan to its input passes plan, then to that plan's first
    // output, the collection whose members are measured. Each read pointer ends with its block, so
    // none is held while AskPlan evaluates the members.
    passesPlan = plan->GetInputKey(passesId);
  }
  CEntityKey passes;
  {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, passesPlan, true);
    passes = plan->GetOutputKeyAt(0);
  }
  EntityList members;
  {
    const CTypedDtbObjectPtrR<CEntityCollection> collection(database, passes, true);
    members = collection->members;
  }
  // A stock model without passes has no thickness to compare with.
  if (members.IsEmpty()) return;
  double thinnest = 0;
  // thinnest starts at 0, which would beat every positive thickness, so the first member has to be
  // taken unconditionally.
  bool first = true;
  for (CEntityKey member : members) {
    AskPlan(program, member, [&](EvaPlan& plan) {
      double z = 0, xy = 0;
      program.Require(plan.GetParameter(thicknessZId, z) && plan.GetParameter(thicknessXYId, xy));
      // A member counts with the smaller of its two thicknesses, while the passes being trimmed
      // count with the larger, which gives the greatest difference between them.
      const double thickness = xy < z ? xy : z;
      if (first || thickness < thinnest) thinnest = thickness;
      first = false;
    });
  }
  const double passesThickness = passesXY > passesZ ? passesXY : passesZ;
  // Equal thicknesses keep the fallback, whatever the tolerance.
  if (passesThickness == thinnest) return;
  // Passes of 0.5 (XY) and 0.3 (Z) count as 0.5; against a thinnest member of 0.1 and a tolerance
  // of 0.01 this gives 0.41. A fallback of 0.3 is replaced by 0.41, but a fallback of 0.5 stays.
  const double over = (passesThickness - thinnest) + tolerance;
  if (over >= fallback) SetResult(result, over);
}

// A failed check reports through the program's own DDV_Fail, which logs or shows the text.
void Fail(CMacroProgram& program, int messageId, const CString& limit) {
  CMacroList text(CMacroType::String, false);
  CString message = LoadResourceString(messageId);
  message.Replace(u"%1", limit.str());
  text.AddString(message);
  CMacroList* arguments[] = {&text};
  // No result list is passed, so whatever DDV_Fail returns is dropped and the calling check sets
  // its own false.
  program.CallFunction(u"DDV_Fail", nullptr, arguments);
}

// The limit is shown with the display's decimal places and separator, while the comparison itself
// uses the unrounded value. Distances have their own formatter.
CString LimitText(double limit, bool distance) {
  const int places = GetDisplayDecimalPlaces();
  return distance ? FormatDistance(limit, places, false, GetDecimalSeparator().str(), true, false)
                  : FormatReal(limit, places, false, GetDecimalSeparator().str(), true, false);
}

// The Ex forms exclude the limit itself: a value of 0 against a limit of 0 passes Min and Max but
// fails MinEx and MaxEx.
enum class Bound { Min, MinEx, Max, MaxEx };

bool Passes(double value, double limit, Bound bound) {
  switch (bound) {
    case Bound::Min: return value >= limit;
    case Bound::MinEx: return value > limit;
    case Bound::Max: return value <= limit;
    case Bound::MaxEx: return value < limit;
  }
  // Reached only by a value outside the four enumerators, which then counts as failed.
  return false;
}

// Names the condition that was required, not the one found: a failed Min reports "at least". Keep
// its cases in step with Passes.
int FailureMessage(Bound bound) {
  switch (bound) {
    case Bound::Min: return kAtLeast;
    case Bound::MinEx: return kGreaterThan;
    case Bound::Max: return kAtMost;
    case Bound::MaxEx: return kLessThan;
  }
  return kAtLeast;
}

// One body serves eight macro names. The bound selects both comparison and message, and Distance
// affects only how the limit is written in the message.
template <Bound B, bool Distance>
void Native_RealBound(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0);
  const double limit = RealArgument(program, 1);
  const bool passed = Passes(value, limit, B);
  if (!passed) Fail(program, FailureMessage(B), LimitText(limit, Distance));
  SetResult(result, passed);
}

// Integer counterpart of Native_RealBound; the limit needs no unit or decimal formatting.
template <Bound B>
void Native_IntBound(CMacroProgram& program, CMacroList* result) {
  const std::int32_t value = IntArgument(program, 0);
  const std::int32_t limit = IntArgument(program, 1);
  const bool passed = Passes(value, limit, B);
  if (!passed) Fail(program, FailureMessage(B), IntToString(limit));
  SetResult(result, passed);
}

// Both limits are allowed values. At most one failure is reported, and it names the limit that was
// crossed: 5 in a range of 1 to 3 reports the upper limit 3.
template <bool Distance>
void Native_RealRange(CMacroProgram& program, CMacroList* result) {
  const double value = RealArgument(program, 0);
  const double low = RealArgument(program, 1);
  const double high = RealArgument(program, 2);
  bool passed = true;
  if (value < low) {
    Fail(program, kAtLeast, LimitText(low, Distance));
    passed = false;
  } else if (value > high) {
    Fail(program, kAtMost, LimitText(high, Distance));
    passed = false;
  }
  SetResult(result, passed);
}

void Native_MinMaxInt(CMacroProgram& program, CMacroList* result) {
  const std::int32_t value = IntArgument(program, 0);
  const std::int32_t low = IntArgument(program, 1);
  const std::int32_t high = IntArgument(program, 2);
  bool passed = true;
  // The lower limit is tested first, so if low exceeds high, a value below both is reported
  // against low.
  if (value < low) {
    Fail(program, kAtLeast, IntToString(low));
    passed = false;
  } else if (value > high) {
    Fail(program, kAtMost, IntToString(high));
    passed = false;
  }
  SetResult(result, passed);
}

}  // namespace

void RegisterPlanNatives() {
  // The static initialiser runs once per process, even with concurrent first calls, so calling
  // this function again registers nothing twice.
  static const bool registered = [] {
    RegisterSystemNative(u"EvaluateB", Native_EvaluateB);
    RegisterSystemNative(u"EvaluateI", Native_EvaluateI);
    RegisterSystemNative(u"EvaluateR", Native_EvaluateR);
    RegisterSystemNative(u"EvaluateRL", Native_EvaluateRL);
    RegisterSystemNative(u"EvaluateA", Native_EvaluateA);
    RegisterSystemNative(u"EvaluateS", Native_EvaluateS);
    RegisterSystemNative(u"EvaluateE", Native_EvaluateE);
    RegisterSystemNative(u"IsParameter", Native_IsParameter);
    RegisterSystemNative(u"TrimToSurfOverThickness", Native_TrimToSurfOverThickness);
    RegisterSystemNative(u"IsNullKey", Native_IsNullKey);
    RegisterSystemNative(u"EntityLabel", Native_EntityLabel);
    RegisterSystemNative(u"LogFile", Native_LogFile);
    RegisterSystemNative(u"MessageBox", Native_MessageBox);
    RegisterSystemNative(u"GetDecimalPlaces", Native_GetDecimalPlaces);
    RegisterSystemNative(u"GetDecimalSymbol", Native_GetDecimalSymbol);
    // The names used in parameter check expressions must match these strings exactly; the template
    // arguments decide what each one does.
    RegisterSystemNative(u"DDV_MinDistance", Native_RealBound<Bound::Min, true>);
    RegisterSystemNative(u"DDV_MinDistanceEx", Native_RealBound<Bound::MinEx, true>);
    RegisterSystemNative(u"DDV_MaxDistance", Native_RealBound<Bound::Max, true>);
    RegisterSystemNative(u"DDV_MaxDistanceEx", Native_RealBound<Bound::MaxEx, true>);
    RegisterSystemNative(u"DDV_MinReal", Native_RealBound<Bound::Min, false>);
    RegisterSystemNative(u"DDV_MinRealEx", Native_RealBound<Bound::MinEx, false>);
    RegisterSystemNative(u"DDV_MaxReal", Native_RealBound<Bound::Max, false>);
    RegisterSystemNative(u"DDV_MaxRealEx", Native_RealBound<Bound::MaxEx, false>);
    RegisterSystemNative(u"DDV_MinInt", Native_IntBound<Bound::Min>);
    RegisterSystemNative(u"DDV_MinIntEx", Native_IntBound<Bound::MinEx>);
    RegisterSystemNative(u"DDV_MaxInt", Native_IntBound<Bound::Max>);
    RegisterSystemNative(u"DDV_MaxIntEx", Native_IntBound<Bound::MaxEx>);
    RegisterSystemNative(u"DDV_MinMaxReal", Native_RealRange<false>);
    RegisterSystemNative(u"DDV_MinMaxDistance", Native_RealRange<true>);
    RegisterSystemNative(u"DDV_MinMaxInt", Native_MinMaxInt);
    return true;
  }();
  (void)registered;
}
