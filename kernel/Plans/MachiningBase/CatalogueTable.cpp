/*
 * Turns the rows of the family tables into parameter declarations on a plan. DeclareRows asks
 * PlanSetContains whether a row names the plan, then builds the default and validation texts and
 * passes them to the plan. PlanSetContains reads one bit of a mask that Compiled gets from
 * Evaluate and GroupMask. The masks live in a cache shared by the whole process and guarded by a
 * mutex. A text that fails to evaluate throws before anything is cached, so it throws again at the
 * next lookup.
 */
#include "Plans/MachiningBase/CatalogueTable.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroType.h"
#include "PlanFramework/MachiningPlanGroups.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"

namespace catalogue {

namespace {

using Mask = std::uint64_t;

// Bit i stands for the i-th catalogue plan type.
Mask MaskOf(bool (*member)(std::int32_t)) {
  Mask mask = 0;
  const auto types = MachiningPlanGroups::CataloguePlanTypes();
  // The shift needs i below 64, so the list of catalogue types may not outgrow the mask.
  for (std::size_t i = 0; i < types.size(); ++i)
    if (member(types[i])) mask |= Mask{1} << i;
  return mask;
}

// Searches the same list that MaskOf walks, so the position found is also the bit number of the
// type. A type outside the catalogue gives -1, which must not be used as a shift.
int IndexOf(std::int32_t planType) {
  const auto types = MachiningPlanGroups::CataloguePlanTypes();
  const auto found = std::find(types.begin(), types.end(), planType);
  return found == types.end() ? -1 : static_cast<int>(found - types.begin());
}

// Feeds two groups at once: "derived" takes these types and "own-tool" leaves them out, so a
// change here alters every plan set that uses either word.
bool IsDerived(std::int32_t type) {
  return MachiningPlanGroups::IsPassInputPlan(type) || MachiningPlanGroups::IsLinkingPlan(type) || type == 5134 ||
         type == 5189 || type == 5207;
}

// A plan-set text evaluated twice: once for plans with a ProtectedSurfaces input, once for plans without.
struct CompiledSet {
  Mask withProtected = 0;
  Mask withoutProtected = 0;
};

Mask GroupMask(const std::u16string& word, bool protectedInput) {
  using namespace MachiningPlanGroups;
  if (word == u"catalogue") return MaskOf(IsCataloguePlan);
  if (word == u"own-tool") return MaskOf([](std::int32_t t) { return IsCataloguePlan(t) && !IsDerived(t); });
  if (word == u"derived") return MaskOf(IsDerived);
  if (word == u"pass-input") return MaskOf(IsPassInputPlan);
  if (word == u"linking") return MaskOf(IsLinkingPlan);
  if (word == u"z-level") return MaskOf(IsZLevelPlan);
  if (word == u"area-detection") return MaskOf(IsAreaDetectionPlan);
  if (word == u"constant-stepover") return MaskOf(IsConstantStepoverPlan);
  if (word == u"smoothed-surface") return MaskOf(IsSmoothedSurfacePlan);
  if (word == u"trimmable") return MaskOf(IsTrimmablePlan);
  if (word == u"boundary-trimmed") return MaskOf(IsBoundaryTrimmedPlan);
  // The one group that depends on the input: without ProtectedSurfaces it is empty, which is why
  // each text is evaluated twice.
  if (word == u"surface-trimmed") return protectedInput ? MaskOf(IsBoundaryTrimmedPlan) : 0;
  // all_of is true for an empty word, hence the test before it. A number selects a single type:
  // one at position 3 of the list gives the mask 8. A number that is not in the list falls through
  // to the throw, so a mistyped type is reported and not ignored.
  if (!word.empty() && std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    std::int32_t type = 0;
    for (char16_t c : word) type = type * 10 + (c - u'0');
    const int index = IndexOf(type);
    if (index >= 0) return Mask{1} << index;
  }
  throw std::invalid_argument("catalogue plan set: unknown group or plan type " + CString(word).ToUtf8());
}

Mask Evaluate(const char16_t* plans, bool protectedInput) {
  Mask set = 0;
  // The operator stays in force until the next one, and the first operand is added to an empty
  // set. In "z-level - 5173 5216" the minus therefore removes both numbers.
  char16_t op = u'+';
  bool expectOperand = true;
  const std::u16string text(plans);
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == u' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(u' ', at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string word = text.substr(at, end - at);
    at = end;
    if (word == u"+" || word == u"-") {
      // Raised for a text that starts with an operator and for two operators in a row.
      if (expectOperand) throw std::invalid_argument("catalogue plan set: operator without operand");
      op = word[0];
      expectOperand = true;
      continue;
    }
    const Mask operand = GroupMask(word, protectedInput);
    // Strictly left to right without precedence, so a later word overrides an earlier one:
    // "z-level - 5173 + 5173" contains 5173 again.
    set = op == u'+' ? (set | operand) : (set & ~operand);
    expectOperand = false;
  }
  // Catches an empty text, one of spaces only, and one such as "z-level -".
  if (expectOperand) throw std::invalid_argument("catalogue plan set: empty or ends with an operator");
  return set;
}

const CompiledSet& Compiled(const char16_t* plans) {
  // The tables are static, so their texts are keyed by address and compiled once per process.
  static std::mutex lock;
  // The key is the pointer, not the characters. A text must keep its address and content for the
  // life of the process; a reused buffer would get the set of its former text.
  static std::unordered_map<const char16_t*, CompiledSet> compiled;
  const std::scoped_lock guard(lock);
  const auto found = compiled.find(plans);
  // The reference outlives the lock. That holds because an unordered_map keeps its elements in
  // place when it grows, and entries are never changed or erased here.
  if (found != compiled.end()) return found->second;
  const CompiledSet set{Evaluate(plans, true), Evaluate(plans, false)};
  return compiled.emplace(plans, set).first->second;
}

CMacroType MacroTypeOf(ValueType type) {
  switch (type) {
    case ValueType::Bool: return CMacroType(CMacroType::Bool, CMacroType::Singlet);
    case ValueType::Int: return CMacroType(CMacroType::Int, CMacroType::Singlet);
    case ValueType::Real: return CMacroType(CMacroType::Real, CMacroType::Singlet);
    case ValueType::String: return CMacroType(CMacroType::String, CMacroType::Singlet);
    case ValueType::RealList: return CMacroType(CMacroType::Real, 0);
    case ValueType::PointList: return CMacroType(CMacroType::Point, 0);
  }
  return CMacroType();
}

// Picks the ending of the Evaluate function that reads the value from the tool source. Reals are
// split by quantity kind: an angle gives "A", any other kind "R".
const char16_t* EvaluateSuffix(const Row& row) {
  switch (row.type) {
    case ValueType::Bool: return u"B";
    case ValueType::Int: return u"I";
    case ValueType::Real: return row.quantityKind == QuantityKind::Angle ? u"A" : u"R";
    case ValueType::String: return u"S";
    case ValueType::RealList: return u"RL";
    case ValueType::PointList: break;
  }
  throw std::invalid_argument("catalogue: a point list has no inherited form");
}

// The lower bounds of the cutter thicknesses: minus the corner radius when negative thickness is restrained,
// else minus the adjusted diameter.
CString WithThicknessBounds(const char16_t* validation, bool restrain) {
  CString text(validation);
  // Most work is skipped for a text without markers. Otherwise "%1 >= $bound" becomes "%1 >=
  // -ToolCornerRadius()" when negative thickness is restrained.
  if (text.Find(u'$') < 0) return text;
  text.Replace(u"$linkerBound", restrain ? u"-LinkerToolCornerRadius()" : u"-ToolCutterDiameterAdjusted()");
  text.Replace(u"$bound", restrain ? u"-ToolCornerRadius()" : u"-ToolCutterDiameterAdjusted()");
  text.Replace(u"$restrain", restrain ? u"true" : u"false");
  return text;
}

}  // namespace

bool PlanSetContains(const char16_t* plans, const PlanContext& context) {
  const int index = IndexOf(context.planType);
  // Returns before the text is compiled, so a malformed text raises only when asked about a
  // catalogue type.
  if (index < 0) return false;
  const CompiledSet& set = Compiled(plans);
  const Mask mask = context.hasProtectedSurfacesInput ? set.withProtected : set.withoutProtected;
  return (mask >> index) & 1;
}

CString DefaultText(const Row& row, ParameterId toolSource) {
  // These two forms return before the suffix is worked out, since EvaluateSuffix throws for a
  // point list. A row of that type can thus have only one of them.
  if (row.form == DefaultForm::Text) return row.text;
  if (row.form == DefaultForm::DefaultCatalogue) return QuoteMacroString(KernelSettings::Get().GetDefaultToolCatalogue());
  const CString source = FormatParameterCall(toolSource);
  const CString id = IntToString(ToInt(row.id));
  // With a source call S, a length row of id 70 gives "EvaluateR(S, 70)". The guarded form falls
  // back to the row's text when S lacks the parameter, the null-guarded form when S is a null key,
  // so its branches are the other way round.
  const CString inherited = u"Evaluate" + CString(EvaluateSuffix(row)) + u"(" + source + u", " + id + u")";
  switch (row.form) {
    case DefaultForm::Inherited: return inherited;
    case DefaultForm::GuardedInherited:
      return u"(IsParameter(" + source + u"," + id + u")) ? " + inherited + u" : " + row.text;
    case DefaultForm::NullGuardedInherited: return u"IsNullKey(" + source + u") ? " + CString(row.text) + u" : " + inherited;
    case DefaultForm::Text:
    case DefaultForm::DefaultCatalogue: break;
  }
  return row.text;
}

void DeclareRows(CPlanBase& plan, std::span<const Row> rows, const PlanContext& context, ParameterId toolSource) {
  for (const Row& row : rows) {
    if (!PlanSetContains(row.plans, context)) continue;
    // The declaration keeps the first row of an id, so later cases of a declared entry change nothing.
    plan.AddParameter(row.id, MacroTypeOf(row.type), row.quantityKind, DefaultText(row, toolSource),
                      WithThicknessBounds(row.validation, context.restrainNegativeThickness), row.enabled, row.option);
  }
}

std::span<const std::span<const Row>> Families() {
  // Static because the returned span only points at the array and must stay valid after the call.
  static const std::span<const Row> families[] = {CutterRows(),   SurfaceModelRows(), TrimmingRows(), StepRows(),
                                                  StepoverRows(), StrategyRows(),     ZLevelRows(), CuttingDataRows()};
  return families;
}

}  // namespace catalogue
