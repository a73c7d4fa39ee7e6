/*
 * Compiles a plan's parameters into a macro program and answers what their values are by calling
 * the function of each parameter's name. The typed getters look in a cache first, then go through
 * EvaluateParameter, which passes a parameter the plan does not have on to the plan's source
 * plans, each with a nested evaluator made when first needed. Two stacks per thread follow the
 * nesting: one stops reference cycles, the other tells which evaluator is running. Validate and
 * the value texts use the same getters, so they see the values already cached. Changing an
 * expression or a variable empties the cache.
 */
#include "PlanFramework/EvaPlan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Macro/MacroListBridge.h"
#include "PlanFramework/MachiningPlanGroups.h"
#include "PlanFramework/ParameterRanges.h"
#include "PlanFramework/SharedPlanTables.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr int kErrorSeverity = 3;

std::atomic<long long> gCompiledPrograms{0};

// The (plan, parameter) questions being answered on this thread, outermost first. Asking one of them again
// before it is answered can only go round a reference cycle.
struct ActiveQuestion {
  CEntityKey plan;
  ParameterId id;
};
thread_local std::vector<ActiveQuestion> tActiveQuestions;
// The evaluators whose macro functions run on this thread, innermost last: the system functions that read
// other plans keep their evaluators with the innermost one.
thread_local std::vector<EvaPlan*> tRunningEvaluators;

// Keeps the stack balanced when a macro function throws, since the destructor also runs while the
// exception unwinds.
class RunningEvaluatorScope {
public:
  explicit RunningEvaluatorScope(EvaPlan* evaluator) { tRunningEvaluators.push_back(evaluator); }
  ~RunningEvaluatorScope() { tRunningEvaluators.pop_back(); }
  RunningEvaluatorScope(const RunningEvaluatorScope&) = delete;
  RunningEvaluatorScope& operator=(const RunningEvaluatorScope&) = delete;
};

// Holds one question open for the length of a scope. Questions compare by plan key and not by
// evaluator, so a cycle is found even when it comes back to the plan through a different nested
// evaluator. Example: X of plan A reads Y of plan B, which reads X of A again; the third guard
// finds the first entry and throws.
class QuestionGuard {
public:
  QuestionGuard(CEntityKey plan, ParameterId id) {
    for (const ActiveQuestion& active : tActiveQuestions)
      if (active.plan == plan && active.id == id) ThrowAtSourceLocation("Plans\\EvaPlan", 60, MessageId::BadInputData);
    // Pushed only after the search has passed: when the constructor throws, the destructor does
    // not run, so nothing may be on the stack for it to pop.
    tActiveQuestions.push_back({plan, id});
  }
  ~QuestionGuard() { tActiveQuestions.pop_back(); }
  QuestionGuard(const QuestionGuard&) = delete;
  QuestionGuard& operator=(const QuestionGuard&) = delete;
};

// A null entity fails the cast like one of another class, so the plan pointer an evaluator is
// built with is not null.
const CPlanBase* AsPlan(const CEntityBase* entity) {
  const auto* plan = dynamic_cast<const CPlanBase*>(entity);
  if (!plan) throw std::bad_cast();
  return plan;
}

// Any type other than bool, int32 and double falls through to Entity, here and in FirstElement, so
// the two must be extended together.
template <class T>
constexpr int ElementBase() {
  if constexpr (std::is_same_v<T, bool>) return CMacroType::Bool;
  else if constexpr (std::is_same_v<T, std::int32_t>) return CMacroType::Int;
  else if constexpr (std::is_same_v<T, double>) return CMacroType::Real;
  else return CMacroType::Entity;
}

template <class T>
T FirstElement(const CMacroList& list) {
  if constexpr (std::is_same_v<T, bool>) return list.GetBool(0);
  else if constexpr (std::is_same_v<T, std::int32_t>) return list.GetInt(0);
  else if constexpr (std::is_same_v<T, double>) return list.GetReal(0);
  else return CEntityKey(list.GetEntity(0));
}

CString FormatDisplayReal(double value, bool length) {
  const int places = GetDisplayDecimalPlaces();
  return length ? FormatDistance(value, places, false, GetDecimalSeparator().str(), true, false)
                : FormatReal(value, places, false, GetDecimalSeparator().str(), true, false);
}

}  // namespace

// Gives the id of the one input through which a plan type reaches its source plan, or 0 for a type
// without such an input; Construct takes 0 as the sign to try the linking plans.
std::int32_t SourceInputIdOfPlanType(std::int32_t planType) {
  switch (planType) {
    case 5134: case 5158: case 5208: case 5210: case 5212: return 6841;
    case 5142: case 5151: case 5179: case 5209: return 7088;
    case 5197: case 5206: case 5198: case 5199: case 5200: return 6806;
    case 5207: return 6966;
    default: return 0;
  }
}

// The record argument is not read; it only selects this overload, which asks for the run-time
// variant. The initialisers build on one another: the table needs the plan and the environment
// needs the table. As C++ initialises members in the order of their declaration, the class must
// declare them in that order.
EvaPlan::EvaPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord*, int depth)
    : EvaBase(database, key, depth),
      plan_(AsPlan(Entity())),
      table_(SharedPlanTable(*plan_, true)),
      environment_(database, table_ ? table_->environment : nullptr),
      depth_(depth) {
  Construct(true);
}

EvaPlan::EvaPlan(CEntityDatabase* database, const CEntityKey& key, int depth)
    : EvaBase(database, key, depth),
      plan_(AsPlan(Entity())),
      table_(SharedPlanTable(*plan_, false)),
      environment_(database, table_ ? table_->environment : nullptr),
      depth_(depth) {
  Construct(false);
}

// Shared part of both constructors. With a shared table, the program is compiled over the table's
// parameters in an environment based on the table's own; without one, the validation failure
// functions and then all parameters are compiled into this evaluator's environment.
void EvaPlan::Construct(bool runTime) {
  if (table_) {
    program_ = plan_->CompileParametersOver(environment_, table_->parameters, environment_.GetDatabase());
  } else {
    // A fixed text: a failure would be the program's own fault, and the parameters compile without it.
    static_cast<void>(environment_.CompileText(ValidationFailureFunctionText(runTime)));
    program_ = plan_->CompileParameters(environment_, environment_.GetDatabase());
  }
  // Counts every evaluator built, nested ones included, on all threads; hence the atomic.
  ++gCompiledPrograms;
  // Only the keys are noted here and the holders stay empty, so a source plan costs no compilation
  // until a parameter is asked of it. A type with a source input whose key is null gets no sources
  // at all; the linking branch is not tried for it.
  if (const std::int32_t sourceInput = SourceInputIdOfPlanType(plan_->GetTypeNumber())) {
    const CEntityKey source = plan_->GetInputKey(static_cast<ParameterId>(sourceInput));
    if (!source.IsNull()) sources_.push_back({source, EvaluatorHolder<EvaPlan>()});
  } else if (MachiningPlanGroups::IsLinkingPlan(plan_->GetTypeNumber())) {
    // A linking plan asks its input plans in turn.
    for (const CPlanLink& input : plan_->Inputs())
      if (!input.key.IsNull()) sources_.push_back({input.key, EvaluatorHolder<EvaPlan>()});
  }
}

// Cached values go first, then the nested evaluators, then the program. All of this happens before
// the environment is destroyed, as members go only after this body has run.
EvaPlan::~EvaPlan() {
  cache_.clear();
  sources_.clear();
  program_.reset();
}

bool EvaPlan::Execute(CPlanProgress*) { return false; }

// Null when no evaluator's function is running on this thread.
EvaPlan* EvaPlan::Current() { return tRunningEvaluators.empty() ? nullptr : tRunningEvaluators.back(); }

long long EvaPlan::CompiledPrograms() { return gCompiledPrograms.load(); }

// The plan's own parameter wins: if it has one, the result of that call is final and no source is
// asked, even when the call fails. Otherwise the sources are asked in order and the first that
// answers ends the search. Each source does the same with its own sources, so a question can
// travel up a whole chain of plans.
bool EvaPlan::EvaluateParameter(ParameterId id, CMacroList& result) {
  const QuestionGuard guard(plan_->Key(), id);
  const RunningEvaluatorScope running(this);
  if (plan_->HasParameter(id)) return program_->CallFunction(plan_->FindParameter(id).Name(), &result);
  for (SourceEntry& source : sources_) {
    // The nested evaluator is kept in the entry, so later questions reuse its compiled program and
    // its cache.
    if (!source.evaluator) source.evaluator.Assign(new EvaPlan(GetDatabase(), source.key, depth_ + 1));
    if (source.evaluator->EvaluateParameter(id, result)) return true;
  }
  return false;
}

// Calls any function of the program by name, past both the cache and the cycle check. False means
// there was no answer, and then `result` is left as it was; the answer itself is in `result`.
bool EvaPlan::EvaluateBoolFunction(const CString& name, bool& result) {
  const RunningEvaluatorScope running(this);
  CMacroList list(CMacroType::Bool, false);
  if (!program_->CallFunction(name, &list) || list.IsEmpty()) return false;
  result = list.GetBool(0);
  return true;
}

// An id has to be asked for with the same type each time: any_cast throws std::bad_any_cast when
// the value was cached as another type.
template <class T>
bool EvaPlan::FindCachedValue(ParameterId id, T& value) const {
  const auto found = cache_.find(id);
  if (found == cache_.end()) return false;
  value = std::any_cast<T>(found->second);
  return true;
}

// Takes the first element of the result. A result of another base type counts as no value and is
// not converted, and `value` is then left unchanged.
template <class T>
bool EvaPlan::EvaluateSinglet(ParameterId id, T& value) {
  CMacroList list(ElementBase<T>(), false);
  if (!EvaluateParameter(id, list) || list.IsEmpty() || list.GetBase() != ElementBase<T>()) return false;
  value = FirstElement<T>(list);
  return true;
}

template <class T>
bool EvaPlan::CacheValue(ParameterId id, const T& value) {
  cache_.emplace(id, std::any(value));
  return true;
}

// A failed evaluation is not cached, so the next call evaluates the parameter again.
template <class T>
bool EvaPlan::GetParameter(ParameterId id, T& value) {
  if (FindCachedValue(id, value)) return true;
  if (!EvaluateSinglet(id, value)) return false;
  return CacheValue(id, value);
}

bool EvaPlan::FindCachedString(ParameterId id, CString& value) const {
  const auto found = cache_.find(id);
  if (found == cache_.end()) return false;
  value = std::any_cast<CString>(found->second);
  return true;
}

bool EvaPlan::GetParameter(ParameterId id, CString& value) {
  if (FindCachedString(id, value)) return true;
  CMacroList list(CMacroType::String, false);
  if (!EvaluateParameter(id, list) || list.IsEmpty() || list.GetBase() != CMacroType::String) return false;
  value = list.GetString(0);
  cache_.emplace(id, std::any(value));
  return true;
}

// An empty string comes back both for an empty value and for no value; callers that must tell them
// apart use GetParameter.
CString EvaPlan::GetStringParameter(ParameterId id) {
  CString value;
  return GetParameter(id, value) ? value : CString();
}

template <class L>
bool EvaPlan::FindCachedList(ParameterId id, L& list) const {
  const auto found = cache_.find(id);
  if (found == cache_.end()) return false;
  // The cast to a reference avoids a temporary list; the assignment makes the only copy.
  list = std::any_cast<const L&>(found->second);
  return true;
}

template <class L>
bool EvaPlan::CacheList(ParameterId id, const L& list) {
  cache_.emplace(id, std::any(list));
  return true;
}

// The caller's list decides the kind of the macro list that receives the result, so it must have
// its proper type before the call.
template <class L>
bool EvaPlan::GetListParameter(ParameterId id, L& list) {
  if (FindCachedList(id, list)) return true;
  CMacroList values(list.GetKind(), false);
  if (!EvaluateParameter(id, values) || !AssignDatabaseList(list, values)) return false;
  return CacheList(id, list);
}

bool EvaPlan::OverrideParameter(ParameterId id, const CString& expression) {
  // The whole cache goes, not just this id, because other cached values may have been computed
  // from the old expression.
  cache_.clear();
  if (!plan_->HasParameter(id)) return false;
  return plan_->FindParameter(id).RedefineValue(environment_, expression);
}

// Goes from the input parameter to the plan it names, from there to that plan's output and to the
// collection stored under it. The members are returned by value, so they outlive the two holders.
EntityList EvaPlan::GetInputPlanOutputMembers(ParameterId inputId, ParameterId outputId) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey input;
  GetParameter(inputId, input);
  CEntityHolderR<CPlanBase> inputPlan(database, input, true);
  CEntityHolderR<CEntityCollection> collection(database, inputPlan->GetOutputKey(outputId), true);
  return collection->members;
}

bool EvaPlan::AddKeyToVariable(ParameterId id, CEntityKey key) {
  CMacroList* variable = program_->FindGlobal(FormatEntityVariableName(id));
  if (!variable) return false;
  variable->AddEntity(key.Value());
  // Values computed from the variable before the key was added would be out of date.
  cache_.clear();
  return true;
}

// Only Real and Point parameters can hold such a value; the rest return false at once, as does a
// parameter without a value.
bool EvaPlan::ComputesNonFiniteValue(ParameterId id) {
  if (!plan_->HasParameter(id)) return false;
  const CPlanParameter& parameter = plan_->FindParameter(id);
  const int base = parameter.type.GetBase();
  if (base != CMacroType::Real && base != CMacroType::Point) return false;
  try {
    if (base == CMacroType::Real && parameter.type.IsSinglet()) {
      double value = 0.0;
      return GetParameter(id, value) && !std::isfinite(value);
    }
    RealList reals;
    PointList points;
    // A point list is read here as the flat list of its coordinates, so one loop serves both
    // types.
    RealList& values = base == CMacroType::Point ? points : reals;
    if (!(base == CMacroType::Point ? GetListParameter(id, points) : GetListParameter(id, reals))) return false;
    for (int i = 0; i < values.GetCount(); ++i)
      if (!std::isfinite(values[i])) return true;
  } catch (const CException&) {
    // A value that cannot be had is the validation's or the run's to report.
  }
  return false;
}

// Checks in three passes: finite values, then each parameter's declared check, then the numbered
// styles. The first failure is logged and ends the validation, so at most one message is written
// per call.
bool EvaPlan::Validate() {
  // A number past the doubles passes a check with only a lower bound, and every check after it means nothing.
  std::vector<ParameterId> nonFinite;
  for (const auto& [id, parameter] : plan_->Parameters())
    if (ComputesNonFiniteValue(id)) nonFinite.push_back(id);
  if (!nonFinite.empty()) {
    // The value to name is the one whose own formula goes past the doubles, not those computed from it.
    const auto readsAnother = [&](ParameterId id) {
      const std::u16string& text = plan_->FindParameter(id).defaultExpression.str();
      return std::any_of(nonFinite.begin(), nonFinite.end(), [&](ParameterId other) {
        return other != id && text.find((plan_->FindParameter(other).Name() + u"(").str()) != std::u16string::npos;
      });
    };
    const auto cause = std::find_if_not(nonFinite.begin(), nonFinite.end(), readsAnother);
    const CPlanParameter& parameter = plan_->FindParameter(cause != nonFinite.end() ? *cause : nonFinite.front());
    CLogFilePtr(kErrorSeverity, GetDatabase())
        .AppendString(FormatResourceString(MessageId::ValueNotFinite, Plan().GetTypeNumber(),
                                           GetEntityTypeName(Plan().GetTypeNumber()), parameter.defaultExpression,
                                           parameter.Name()));
    return false;
  }
  for (const auto& [id, parameter] : plan_->Parameters()) {
    bool valid = false;
    // A missing check function, or one that returns nothing, fails the parameter just as false
    // does, since `valid` then stays false.
    if (EvaluateBoolFunction(parameter.Name() + u"_Validate", valid) && valid) continue;
    CString value;
    if (!GetParameterValueText(id, value)) value = LoadResourceString(MessageId::UnknownValue);
    CLogFilePtr(kErrorSeverity, GetDatabase())
        .AppendString(FormatResourceString(MessageId::ValidationFailed, parameter.Name(), id,
                                           parameter.defaultExpression, parameter.validationExpression, value));
    return false;
  }
  // A style picked by number allows only the numbers that have a style, whatever its declared check says.
  for (const auto& [id, parameter] : plan_->Parameters()) {
    const CParameterRange* range = FindParameterRange(id);
    std::int32_t value = 0;
    // Parameters without a listed range or without an integer value are passed over here.
    if (!range || !GetParameter(id, value) || range->Allows(value)) continue;
    CLogFilePtr(kErrorSeverity, GetDatabase())
        .AppendString(FormatResourceString(MessageId::ValueOutsideRange, Plan().GetTypeNumber(),
                                           GetEntityTypeName(Plan().GetTypeNumber()),
                                           CString::FromUtf8(std::to_string(value)), parameter.Name(), range->Text()));
    return false;
  }
  return true;
}

// Outputs are marked as changed whatever Execute returns, but not if it throws. The three plan
// types below are left out of the marking.
bool EvaPlan::Run(CPlanProgress* progress) {
  const bool result = Execute(progress);
  const std::int32_t type = plan_->GetTypeNumber();
  if (type != 5160 && type != 5218 && type != 5221)
    for (const CPlanLink& output : plan_->Outputs()) GetDatabase()->MarkEntityChanged(output.key);
  return result;
}

// Covers only parameters the plan itself has, not those answered by its sources. On false `text`
// is unchanged, and Validate then shows the text for an unknown value instead.
bool EvaPlan::GetParameterValueText(ParameterId id, CString& text) {
  if (!plan_->HasParameter(id)) return false;
  const CPlanParameter& parameter = plan_->FindParameter(id);
  const bool singlet = parameter.type.IsSinglet();
  switch (parameter.type.GetBase()) {
    case CMacroType::Bool:
      if (singlet) {
        bool value = false;
        if (!GetParameter(id, value)) return false;
        text = value ? u"true" : u"false";
      } else {
        BoolList list;
        if (!GetListParameter(id, list)) return false;
        text = list.ToString();
      }
      return true;
    case CMacroType::Int:
      if (singlet) {
        std::int32_t value = 0;
        if (!GetParameter(id, value)) return false;
        text = IntToString(value);
      } else {
        IntList list;
        if (!GetListParameter(id, list)) return false;
        text = list.ToString();
      }
      return true;
    case CMacroType::Real: {
      const bool length = parameter.quantityKind == QuantityKind::Length;
      if (singlet) {
        double value = 0;
        if (!GetParameter(id, value)) return false;
        text = FormatDisplayReal(value, length);
      } else {
        RealList list;
        if (!GetListParameter(id, list)) return false;
        // Built by hand because each element needs the display format, with lengths handled as
        // distances; an empty list gives `[r: ]`.
        text = u"[r: ";
        for (int i = 0; i < list.GetCount(); ++i) text += (i ? u", " : u"") + FormatDisplayReal(list[i], length);
        text += u"]";
      }
      return true;
    }
    case CMacroType::String:
      if (singlet) {
        CString value;
        if (!GetParameter(id, value)) return false;
        text = value;
      } else {
        StringList list;
        if (!GetListParameter(id, list)) return false;
        text = list.ToString();
      }
      return true;
    // There is no singlet case: a single point is read as a list too.
    case CMacroType::Point: {
      PointList list;
      if (!GetListParameter(id, list)) return false;
      text = list.ToString();
      return true;
    }
    // Other types, entities among them, have no text.
    default:
      return false;
  }
}

// The template bodies are in this source file, so other sources can link only to the types
// instantiated here; using a getter with a new type needs a line in this list.
template bool EvaPlan::GetParameter<bool>(ParameterId, bool&);
template bool EvaPlan::GetParameter<std::int32_t>(ParameterId, std::int32_t&);
template bool EvaPlan::GetParameter<double>(ParameterId, double&);
template bool EvaPlan::GetParameter<CEntityKey>(ParameterId, CEntityKey&);
template bool EvaPlan::FindCachedValue<bool>(ParameterId, bool&) const;
template bool EvaPlan::FindCachedValue<std::int32_t>(ParameterId, std::int32_t&) const;
template bool EvaPlan::FindCachedValue<double>(ParameterId, double&) const;
template bool EvaPlan::FindCachedValue<CEntityKey>(ParameterId, CEntityKey&) const;
template bool EvaPlan::CacheValue<bool>(ParameterId, const bool&);
template bool EvaPlan::CacheValue<std::int32_t>(ParameterId, const std::int32_t&);
template bool EvaPlan::CacheValue<double>(ParameterId, const double&);
template bool EvaPlan::CacheValue<CEntityKey>(ParameterId, const CEntityKey&);
template bool EvaPlan::EvaluateSinglet<bool>(ParameterId, bool&);
template bool EvaPlan::EvaluateSinglet<std::int32_t>(ParameterId, std::int32_t&);
template bool EvaPlan::EvaluateSinglet<double>(ParameterId, double&);
template bool EvaPlan::EvaluateSinglet<CEntityKey>(ParameterId, CEntityKey&);
template bool EvaPlan::GetListParameter<BoolList>(ParameterId, BoolList&);
template bool EvaPlan::GetListParameter<IntList>(ParameterId, IntList&);
template bool EvaPlan::GetListParameter<RealList>(ParameterId, RealList&);
template bool EvaPlan::GetListParameter<StringList>(ParameterId, StringList&);
template bool EvaPlan::GetListParameter<PointList>(ParameterId, PointList&);
template bool EvaPlan::FindCachedList<RealList>(ParameterId, RealList&) const;
template bool EvaPlan::CacheList<RealList>(ParameterId, const RealList&);
