/*
 * Carries parameter text between a plan and the controls of its dialog. Refresh evaluates the
 * parameter and fills the control's window state; Edit records what the user entered and marks it
 * modified; Apply turns that entry into macro text and passes it to SetText, which stores it in
 * the sheet. The control classes differ in how they map a value to text, check state, selection or
 * columns. Without a page there is no sheet, and SetText and Revert then do nothing.
 */
#include "UI/PlanParameterCtrl.h"

#include "UI/EditDropTarget.h"

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroType.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanParameter.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "UI/PlanDialogBase.h"

namespace {

constexpr int kInches = 1;

CString Trimmed(const CString& text) {
  CString copy = text;
  copy.Trim();
  return copy;
}

// "[r: 1, 2]" -> "1, 2".
CString ListElements(const CString& literal) {
  const CString trimmed = Trimmed(literal);
  // The shortest literal is "[r:]", four characters. "[r: 1, 2]" has nine, so Mid(3, 5) takes " 1,
  // 2", which is then trimmed. The offsets rely on a one-letter type mark.
  if (trimmed.GetLength() < 4) return CString();
  return Trimmed(trimmed.Mid(3, trimmed.GetLength() - 4));
}

// The result counts only when ok is true, since 0 is also a valid value.
int ParseInt(const CString& text, bool& ok) {
  int value = 0;
  ok = ParseIntStrict(Trimmed(text).str(), value);
  return value;
}

CString IntText(int value) { return CString::FromUtf8(std::to_string(value)); }

}  // namespace

// Const and Sorted with base type 4 give "constant sorted real". The word table is indexed by base
// type, so its order must follow the numbering in CMacroType.
CString AdvancedTypeText(int flags, int baseType) {
  CString text;
  if (flags & CMacroType::Const) text += u"constant ";
  if (flags & CMacroType::Sorted) text += u"sorted ";
  if (flags & CMacroType::Reference) text += u"reference ";
  static const char16_t* const kWords[] = {u"unknown_type", u"void", u"bool", u"int", u"real", u"entity", u"string", u"point"};
  text += baseType >= 1 && baseType <= 7 ? kWords[baseType] : kWords[0];
  return text;
}

// The reverse of ListElements: with the letter r, "1, 2" becomes "[r:1, 2 ]", and ListElements
// trims it back to "1, 2".
CString ListLiteralOfEntry(int baseType, const CString& text) {
  return u"[" + CMacroType(baseType, 0).GetListLetter() + u":" + text + u" ]";
}

// The plan must not be null, as it is queried here. The type is written ::ParameterId because the
// class has a member function of that name.
CPlanParameterCtrl::CPlanParameterCtrl(::ParameterId parameterId, EvaPlan* plan)
    : plan_(plan), parameterId_(parameterId),
      kind_(plan->HasParameter(parameterId) ? plan->FindParameter(parameterId).quantityKind : QuantityKind::Length) {}

CPlanBaseDlg* CPlanParameterCtrl::Sheet() const { return page_ ? page_->Sheet() : nullptr; }

bool CPlanParameterCtrl::IsListParameter() const {
  return plan_->HasParameter(parameterId_) && plan_->FindParameter(parameterId_).type.IsList();
}

int CPlanParameterCtrl::BaseType() const {
  return plan_->HasParameter(parameterId_) ? plan_->FindParameter(parameterId_).type.GetBase() : CMacroType::Unknown;
}

void CPlanParameterCtrl::SetSyntaxOk(bool ok) {
  if (ok != syntaxOk_) ++window_.redraws;
  syntaxOk_ = ok;
}

// In value mode with inches set, a length typed as 2.5 is stored as "inch(2.5)"; expression text
// is stored as typed.
void CPlanParameterCtrl::SetText(const CString& entered) {
  CString text = entered;
  if (displayMode_ == kValueMode && kind_ == QuantityKind::Length && GetLengthUnitIndex() == kInches)
    text = u"inch(" + text + u")";
  CPlanBaseDlg* sheet = Sheet();
  if (!sheet) return;
  SetSyntaxOk(sheet->SetParameterText(parameterId_, text));
  // Value mode then shows the evaluated result in place of the entry.
  if (displayMode_ == kValueMode) Refresh(true);
  sheet->UpdateActivePage();
}

// On failure valueText_ keeps the last good value, so callers that need to know must test the
// result. A change between success and failure counts one redraw.
bool CPlanParameterCtrl::Evaluate() {
  CString text;
  const bool ok = plan_->GetParameterValueText(parameterId_, text);
  if (ok != evaluated_) {
    evaluated_ = ok;
    if (ok) syntaxOk_ = true;
    ++window_.redraws;
  }
  if (ok) valueText_ = IsListParameter() ? ListElements(text) : text;
  return ok;
}

// A missing or failing enabling function leaves the control enabled. IsValid takes the opposite
// default: without a function that runs and gives true, the parameter is invalid.
void CPlanParameterCtrl::UpdateEnabled() {
  bool enabled = true;
  const bool ran = plan_->HasParameter(parameterId_) &&
                   plan_->EvaluateBoolFunction(plan_->FindParameter(parameterId_).GetEnabledName(), enabled);
  window_.enabled = !ran || enabled;
}

bool CPlanParameterCtrl::IsValid() {
  bool valid = false;
  return plan_->HasParameter(parameterId_) &&
         plan_->EvaluateBoolFunction(plan_->FindParameter(parameterId_).GetValidateName(), valid) && valid;
}

void CPlanParameterCtrl::Revert() {
  CPlanBaseDlg* sheet = Sheet();
  if (!sheet) return;
  sheet->RevertParameterText(parameterId_);
  modified_ = false;
  // Storing the initial text again yields the syntax result that resets the control's mark.
  SetSyntaxOk(sheet->SetParameterText(parameterId_, sheet->GetInitialParameterText(parameterId_)));
  Refresh(true);
  if (page_) page_->UpdateControls(true);
}

CString CPlanParameterCtrl::GetSheetText() const {
  const CPlanBaseDlg* sheet = Sheet();
  return sheet ? sheet->GetParameterText(parameterId_) : CString();
}

// Copies just the three fields a user can change; items, columns and the enabled state stay as
// they are.
void CPlanParameterCtrl::Edit(const CControlWindow& entered) {
  window_.text = entered.text;
  window_.check = entered.check;
  window_.selection = entered.selection;
  modified_ = true;
}

CPlanParameterEditCtrl::CPlanParameterEditCtrl(::ParameterId parameterId, EvaPlan* plan)
    : CPlanParameterCtrl(parameterId, plan), dropTarget_(std::make_unique<CEditCtrlDropTarget>(*this)) {}

// Defined here because unique_ptr needs the complete CEditCtrlDropTarget to destroy it, and its
// header is included above.
CPlanParameterEditCtrl::~CPlanParameterEditCtrl() = default;

void CPlanParameterEditCtrl::Refresh(bool force) {
  if (NeedsShowing(force)) {
    Evaluate();
    Window().text = DisplayMode() == kExpressionMode ? GetSheetText() : ValueText();
    SetModified(false);
  }
  // Runs even when the text isn't refreshed, since another parameter may have changed whether this
  // one is enabled.
  UpdateEnabled();
}

void CPlanParameterEditCtrl::Apply() {
  if (!IsModified()) return;
  CString text = Window().text;
  if (DisplayMode() == kValueMode) {
    // The list test comes first: a list of strings also has base type String, and quoting the
    // whole entry would make a single string of it.
    if (IsListParameter()) text = ListLiteralOfEntry(BaseType(), text);
    else if (BaseType() == CMacroType::String) text = QuoteMacroString(text);
  }
  SetText(text);
}

void CPlanParameterButtonCtrl::Refresh(bool force) {
  if (NeedsShowing(force)) {
    const bool evaluated = Evaluate();
    Window().check = !evaluated ? CControlWindow::kIndeterminate
                     : ValueText() == u"true" ? CControlWindow::kChecked
                                              : CControlWindow::kUnchecked;
    SetModified(false);
  }
  UpdateEnabled();
}

void CPlanParameterButtonCtrl::Apply() {
  if (!IsModified()) return;
  // An indeterminate box that was edited is stored as false.
  SetText(Window().check == CControlWindow::kChecked ? u"true" : u"false");
}

void CPlanParameterComboBoxCtrl::Refresh(bool force) {
  if (NeedsShowing(force)) {
    Evaluate();
    CControlWindow& window = Window();
    window.selection = -1;
    if (BaseType() == CMacroType::String) {
      // The first item that starts with the value wins, so where one item extends another, the
      // shorter must come first: with "Zig" before "Zigzag", both values find their own item.
      for (std::size_t i = 0; i < window.items.size(); ++i)
        if (window.items[i].str().starts_with(ValueText().str())) {
          window.selection = static_cast<int>(i);
          break;
        }
    } else if (BaseType() == CMacroType::Int) {
      bool ok = false;
      const int index = ParseInt(ValueText(), ok);
      if (ok && index >= 0 && static_cast<std::size_t>(index) < window.items.size()) window.selection = index;
    } else if (BaseType() == CMacroType::Bool) {
      window.selection = ValueText() == u"true" ? 1 : 0;
    }
    // Without a match the selection is -1 and the window keeps its earlier text.
    if (window.selection >= 0 && static_cast<std::size_t>(window.selection) < window.items.size())
      window.text = window.items[static_cast<std::size_t>(window.selection)];
    SetModified(false);
  }
  UpdateEnabled();
}

// Mirrors Refresh: an int is stored as the zero-based item index, a bool as item 1 for true. Other
// base types store nothing.
void CPlanParameterComboBoxCtrl::Apply() {
  if (!IsModified()) return;
  const CControlWindow& window = Window();
  if (BaseType() == CMacroType::String) SetText(QuoteMacroString(window.text));
  else if (BaseType() == CMacroType::Int) SetText(IntText(window.selection));
  else if (BaseType() == CMacroType::Bool) SetText(window.selection == 1 ? u"true" : u"false");
}

void CPlanParameterRadioCtrl::Refresh(bool force) {
  if (NeedsShowing(force)) {
    Evaluate();
    bool ok = false;
    const int value = ParseInt(ValueText(), ok);
    Window().check = ok && value == index_ ? CControlWindow::kChecked : CControlWindow::kUnchecked;
    SetModified(false);
  }
  UpdateEnabled();
}

// Stores index_ without reading the check state, so an edited button counts as the chosen one.
void CPlanParameterRadioCtrl::Apply() {
  if (!IsModified()) return;
  SetText(IntText(index_));
}

CPlanAdvancedParameterCtrl::CPlanAdvancedParameterCtrl(::ParameterId parameterId, EvaPlan* plan)
    : CPlanParameterCtrl(parameterId, plan) {
  // Refresh writes columns 1 to 3 without a size check, so the four must exist from here on. The
  // name in column 0 is filled just once.
  Window().columns.assign(4, CString());
  if (plan->HasParameter(parameterId)) Window().columns[0] = plan->FindParameter(parameterId).Name();
}

void CPlanAdvancedParameterCtrl::Refresh(bool force) {
  if (!NeedsShowing(force)) return;
  Evaluate();
  std::vector<CString>& columns = Window().columns;
  if (Plan().HasParameter(ParameterId())) {
    const CMacroType& type = Plan().FindParameter(ParameterId()).type;
    columns[1] = AdvancedTypeText(type.GetFlags(), type.GetBase());
  }
  columns[2] = ValueText();
  columns[3] = GetSheetText();
  SetModified(false);
}
