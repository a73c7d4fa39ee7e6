/*
 * Gathers edits to a plan in an evaluator and a few tables, and writes them to the database only
 * when CreatePlan is called. Names are first resolved to ids; input keys then go into the
 * evaluator's program variables, while texts go both into the evaluator, as overrides, and into
 * the tables of edited and initial texts. The checks named First... look at the ids in the order
 * given and answer the first offender, or an empty optional. CreatePlan copies the prototype's
 * parameters and lays the initial texts, the edited texts and the input keys over them.
 */
#include "PlanFramework/PlanEditor.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

#include "Database/EntityDatabase.h"
#include "PlanFramework/ParameterRanges.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

CString IdText(std::int32_t id) { return CString::FromUtf8(std::to_string(id)); }
}

int CPlanEditorNames::Find(const CString& name) const {
  if (sorted) {
    // The list must be sorted by the same < that is used here. lower_bound gives only the place
    // where the name would stand, so equality is checked as well: looking for b in a, c lands on c
    // and answers -1.
    const auto found = std::lower_bound(names.begin(), names.end(), name);
    return found != names.end() && *found == name ? static_cast<int>(found - names.begin()) : -1;
  }
  const auto found = std::find(names.begin(), names.end(), name);
  return found != names.end() ? static_cast<int>(found - names.begin()) : -1;
}

CPlanEditor::CPlanEditor(CEntityDatabase* database, CEntityKey prototype)
    : database_(database), evaluator_(database, prototype) {
  const std::int32_t type = database->GetEntityTypeNumber(prototype);
  // Stored as an initial text, so dropping a later edit of PlanInstance brings this number back. A
  // plan that does not declare the parameter is left as it is.
  SetParameterTextAndInitial(ParameterId::PlanInstance,
                             CString::FromUtf8(std::to_string(database->NextPlanInstance(type))));
}

// The plan's inputs drive the loop, so a given name that matches none is passed over silently;
// UnknownInputNames lists those.
std::vector<ParameterId> CPlanEditor::ApplyInputs(const CPlanEditorNames& names, const std::vector<CEntityKey>& keys) {
  std::vector<ParameterId> set;
  for (const CPlanLink& link : evaluator_.Plan().Inputs()) {
    const int position = names.Find(LoadResourceString(link.id));
    // The key list may be shorter than the name list; a name without a key beside it counts as not
    // given.
    if (position < 0 || static_cast<std::size_t>(position) >= keys.size()) continue;
    if (SetInputKey(link.id, keys[static_cast<std::size_t>(position)])) set.push_back(link.id);
  }
  return set;
}

std::vector<ParameterId> CPlanEditor::ApplyParameters(const CPlanEditorNames& names,
                                                      const std::vector<CString>& texts) {
  std::vector<ParameterId> set;
  for (const auto& [id, parameter] : evaluator_.Plan().Parameters()) {
    const int position = names.Find(parameter.Name());
    if (position < 0 || static_cast<std::size_t>(position) >= texts.size()) continue;
    SetParameterText(id, texts[static_cast<std::size_t>(position)]);
    // The id is listed even when its text did not compile, unlike ApplyInputs, which lists only
    // accepted keys. FirstUncompiledText finds such texts afterwards.
    set.push_back(id);
  }
  return set;
}

// Compares with the same resource texts that ApplyInputs matches. A wrong name given twice is
// reported twice.
std::vector<CString> CPlanEditor::UnknownInputNames(const CPlanEditorNames& names) const {
  std::vector<CString> unknown;
  for (const CString& name : names.names) {
    bool known = false;
    for (const CPlanLink& link : evaluator_.Plan().Inputs()) known = known || LoadResourceString(link.id) == name;
    if (!known) unknown.push_back(name);
  }
  return unknown;
}

std::vector<CString> CPlanEditor::UnknownParameterNames(const CPlanEditorNames& names) const {
  std::vector<CString> unknown;
  for (const CString& name : names.names) {
    bool known = false;
    for (const auto& [id, parameter] : evaluator_.Plan().Parameters()) known = known || parameter.Name() == name;
    if (!known) unknown.push_back(name);
  }
  return unknown;
}

namespace {

// Whether a validation reads nothing but the parameter itself: the validators and plain arithmetic. One that
// reads another parameter may depend on what the input plans have not computed yet.
bool ChecksOnlyItself(const CString& validation, const CString& name) {
  const std::u16string& text = validation.str();
  for (std::size_t i = 0; i < text.size();) {
    if (!(std::iswalpha(text[i]) || text[i] == u'_')) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && (std::iswalnum(text[end]) || text[end] == u'_')) ++end;
    const std::u16string word = text.substr(i, end - i);
    i = end;
    // Only a word directly followed by a parenthesis counts as a call, so true or the e of 1e5 is
    // passed over. For a parameter Foo, Foo() > 0.0 gives true, while Foo() < Bar() stops at Bar
    // and gives false.
    if (end >= text.size() || text[end] != u'(') continue;
    if (word == name.str() || word.starts_with(u"DDV_") || word == u"fabs" || word == u"abs" || word == u"min" ||
        word == u"max")
      continue;
    return false;
  }
  return true;
}

// Whether a formula calls nothing but the language's arithmetic and names nothing else: no other parameter,
// no input, no variable.
bool CallsOnlyArithmetic(const CString& formula) {
  static constexpr std::u16string_view kArithmetic[] = {
      u"abs",  u"fabs",  u"square", u"cube",  u"sqrt",    u"log",     u"log10", u"floor", u"ceil",
      u"pow",  u"round", u"radians", u"arg",  u"integer", u"RoundUp", u"sin",   u"asin",  u"tan",
      u"atan", u"cos",   u"acos",   u"min",   u"max"};
  const std::u16string& text = formula.str();
  for (std::size_t i = 0; i < text.size();) {
    // A letter right after a digit or a point belongs to a number: the e in 1e5 or 2.e3 is skipped
    // instead of being taken for a name.
    const bool digitRun = i > 0 && (std::iswdigit(text[i - 1]) || text[i - 1] == u'.');
    if (!(std::iswalpha(text[i]) || text[i] == u'_') || digitRun) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && (std::iswalnum(text[end]) || text[end] == u'_')) ++end;
    const std::u16string_view word(text.data() + i, end - i);
    i = end;
    while (end < text.size() && text[end] == u' ') ++end;
    // Stricter than ChecksOnlyItself: a bare name is refused too, since its value may come from
    // elsewhere. pow(10.0, 400.0) passes; pow(x, 2.0) fails at x.
    if (end >= text.size() || text[end] != u'(') return false;
    if (std::find(std::begin(kArithmetic), std::end(kArithmetic), word) == std::end(kArithmetic)) return false;
  }
  return true;
}

}  // namespace

std::optional<ParameterId> CPlanEditor::FirstRefusedPlainValue(const std::vector<ParameterId>& ids) {
  for (const ParameterId id : ids) {
    if (!evaluator_.HasParameter(id)) continue;
    const CPlanParameter& parameter = evaluator_.FindParameter(id);
    // A parenthesis anywhere in the text, even one used for grouping, makes it a formula, which is
    // not judged here.
    if (ParameterText(id).Find(u'(') >= 0) continue;
    try {
      if (const CParameterRange* range = FindParameterRange(id)) {
        std::int32_t value = 0;
        // The fixed range is tried before the validation expression. When the value cannot be
        // evaluated, the range decides nothing and the validation is still asked.
        if (evaluator_.EvaluateSinglet(id, value) && !range->Allows(value)) return id;
      }
      if (parameter.validationExpression.IsEmpty() || !ChecksOnlyItself(parameter.validationExpression, parameter.Name()))
        continue;
      bool valid = true;
      // Refused only when the function was evaluated and answered false; a validation that could
      // not be evaluated lets the value pass.
      if (evaluator_.EvaluateBoolFunction(parameter.GetValidateName(), valid) && !valid) return id;
    } catch (const CException&) {
      // A validation that cannot be had yet is the run's to make.
    }
  }
  return std::nullopt;
}

bool CPlanEditor::SetInputKey(ParameterId id, CEntityKey key) {
  CMacroList* variable = evaluator_.Program().FindGlobal(FormatEntityVariableName(id));
  if (!variable) return false;
  // The variable holds the one key of the input; the evaluator's cache goes with the old one.
  variable->Clear();
  return evaluator_.AddKeyToVariable(id, key);
}

bool CPlanEditor::SetParameterText(ParameterId id, const CString& text) {
  if (!evaluator_.HasParameter(id)) return false;
  const bool compiled = WriteParameterText(id, text);
  // The first such edit empties the list of library parameters, so later edits leave the link
  // parameters alone until SetToolLibraryParameters fills it again.
  if (IsToolLibraryParameter(id)) ReleaseToolLibraryLink();
  return compiled;
}

bool CPlanEditor::SetParameterTextAndInitial(ParameterId id, const CString& text) {
  if (!evaluator_.HasParameter(id)) return false;
  // The text goes into both tables: the edited one is what ParameterText answers now, the initial
  // one is what remains once the edit is erased.
  initialTexts_[id] = text;
  return WriteParameterText(id, text);
}

bool CPlanEditor::WriteParameterText(ParameterId id, const CString& text) {
  if (!evaluator_.HasParameter(id)) return false;
  // The text is stored even when it does not compile: the plan's run reports it, as for any stored text.
  editedTexts_[id] = text;
  const bool compiled = evaluator_.OverrideParameter(id, text);
  // Erasing first keeps an id in the list at most once and takes it out as soon as a later text
  // compiles.
  std::erase(uncompiled_, id);
  if (!compiled) uncompiled_.push_back(id);
  return compiled;
}

// The order of ids decides which one is answered, not the order in which the texts failed.
std::optional<ParameterId> CPlanEditor::FirstUncompiledText(const std::vector<ParameterId>& ids) const {
  for (const ParameterId id : ids)
    if (std::find(uncompiled_.begin(), uncompiled_.end(), id) != uncompiled_.end()) return id;
  return std::nullopt;
}

std::optional<ParameterId> CPlanEditor::FirstNonFiniteValue(const std::vector<ParameterId>& ids) {
  for (const ParameterId id : ids) {
    if (!evaluator_.HasParameter(id)) continue;
    const CString text = ParameterText(id);
    if (text.Find(u'(') >= 0) {
      // A formula of arithmetic alone (pow(10.0, 400.0)) computes what it will compute when the plan runs.
      if (CallsOnlyArithmetic(text) && evaluator_.ComputesNonFiniteValue(id)) return id;
      continue;
    }
    const CPlanParameter& parameter = evaluator_.FindParameter(id);
    // Lists are not checked, and of the single values only reals and integers are; a string or
    // bool never makes its id the answer.
    if (!parameter.type.IsSinglet()) continue;
    // A plain value reads no other parameter: a failure to compute it is the value's own.
    try {
      if (parameter.type.GetBase() == CMacroType::Real) {
        double value = 0.0;
        // 0.0/0.0 holds no parenthesis, so it is evaluated here as a plain value, and a result
        // that is not a number is caught by isfinite.
        if (!evaluator_.EvaluateSinglet(id, value) || !std::isfinite(value)) return id;
      } else if (parameter.type.GetBase() == CMacroType::Int) {
        std::int32_t value = 0;
        if (!evaluator_.EvaluateSinglet(id, value)) return id;
      }
    } catch (const CException&) {
      return id;
    }
  }
  return std::nullopt;
}

CString CPlanEditor::ParameterText(ParameterId id) const {
  const auto edited = editedTexts_.find(id);
  return edited != editedTexts_.end() ? edited->second : InitialParameterText(id);
}

CString CPlanEditor::InitialParameterText(ParameterId id) const {
  const auto initial = initialTexts_.find(id);
  if (initial != initialTexts_.end()) return initial->second;
  // An id that the plan does not declare gives an empty text instead of raising an error.
  return evaluator_.HasParameter(id) ? evaluator_.FindParameter(id).defaultExpression : CString();
}

bool CPlanEditor::IsToolLibraryParameter(ParameterId id) const {
  return std::binary_search(toolLibraryParameters_.begin(), toolLibraryParameters_.end(), id);
}

std::vector<ParameterId> CPlanEditor::SetParametersByName(const std::vector<CString>& names,
                                                           const std::vector<CString>& texts) {
  CPlanEditorNames lookup;
  lookup.names = names;
  std::vector<ParameterId> set = ApplyParameters(lookup, texts);
  // The plan's table orders ids as unsigned numbers; this sort uses the ordinary < of ParameterId,
  // as the library parameter list does.
  std::sort(set.begin(), set.end());
  return set;
}

void CPlanEditor::SetToolLibrarySelection(const CString& catalogue, std::int32_t tipId, std::int32_t holderId) {
  const std::pair<ParameterId, CString> selection[] = {
      {ParameterId::ToolLibraryCatalogue, catalogue}, {ParameterId::ToolLibraryToolTipID, IdText(tipId)}, {ParameterId::ToolLibraryToolHolderID, IdText(holderId)}};
  for (const auto& [id, text] : selection) SetParameterText(id, text);
}

void CPlanEditor::ReleaseToolLibraryLink() {
  // Written directly, so that a release never releases again.
  toolLibraryParameters_.clear();
  // WriteParameterText ignores a parameter that the plan does not declare, so this also works for
  // plans without tool library parameters.
  WriteParameterText(ParameterId::ToolLibraryCatalogue, u"\"\"");
  WriteParameterText(ParameterId::ToolLibraryToolTipID, IdText(-1));
  WriteParameterText(ParameterId::ToolLibraryToolHolderID, IdText(-1));
}

void CPlanEditor::SetToolLibraryParameters(std::vector<ParameterId> ids) {
  // IsToolLibraryParameter searches by halving and depends on this order.
  std::sort(ids.begin(), ids.end());
  toolLibraryParameters_ = std::move(ids);
}

CEntityKey CPlanEditor::CreatePlan(bool createOutputs) {
  const CPlanBase& prototype = evaluator_.Plan();
  CEntityKey key;
  // Nothing has been written yet when this fails, and the editor keeps its edits.
  if (!database_->CreateEntity(database_->GetEntityTypeNumber(prototype.Key()), key))
    ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::FailedToCreateEntity);
  {
    CEntityHolderW<CPlanBase> plan(database_, key, true);
    plan->CopyParametersFrom(prototype);
    // Initial texts go in before edited ones, so the edited text wins where an id has both. Texts
    // that do not compile are stored as well.
    for (const auto& [id, text] : initialTexts_) plan->SetDefaultExpression(id, text);
    for (const auto& [id, text] : editedTexts_) plan->SetDefaultExpression(id, text);
    // SetInputKey changed only the evaluator's variables, so the chosen keys have to be fetched
    // from there; the prototype's links still hold the old ones.
    plan->UpdateInputKeysFromEvaluator(evaluator_);
    if (createOutputs) plan->CreateOutputs(evaluator_);
    plan->ApplyDefaultLabel(evaluator_);
  }
  database_->MarkEntityChanged(key);
  return key;
}
