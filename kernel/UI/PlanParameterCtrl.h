#pragma once
// The controls of plan pages without a window: each binds one control state to one plan parameter, shows the
// parameter's value or formula, enables itself through the parameter's "_Enabled" function and writes the
// user's entry back through the sheet. A view copies the state to its widgets and the user's entries back.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Ids.h"
#include "Runtime/KString.h"

class CEditCtrlDropTarget;
class EvaPlan;
class CPlanBasePage;

// The font a control shows its text in, as a font description gives it: an empty face is the sheet's own font.
struct CControlFont {
  CString face;
  int height = 0;  // pixels; negative: of the characters, positive: of the cell
  int weight = 0;  // 100 to 900; 0 normal
  bool italic = false;
};

// What a window would show of one control.
struct CControlWindow {
  enum Check : int { kUnchecked = 0, kChecked = 1, kIndeterminate = 2 };
  CString text;
  // A radio button's own text; the user's entries never change it.
  CString caption;
  int check = kUnchecked;
  // The combo box's selected item; -1 for none.
  int selection = -1;
  std::vector<CString> items;
  // The advanced page's row: parameter, type, evaluation, formula.
  std::vector<CString> columns;
  bool enabled = true;
  bool visible = true;
  CControlFont font;
  // How often the control was redrawn because its flags changed.
  int redraws = 0;
};

class CPlanParameterCtrl {
public:
  enum class Kind { Edit, CheckBox, ComboBox, Radio, Advanced };
  static constexpr int kExpressionMode = 0;
  static constexpr int kValueMode = 1;

  CPlanParameterCtrl(::ParameterId parameterId, EvaPlan* plan);
  virtual ~CPlanParameterCtrl() = default;
  CPlanParameterCtrl(const CPlanParameterCtrl&) = delete;
  CPlanParameterCtrl& operator=(const CPlanParameterCtrl&) = delete;

  virtual Kind GetKind() const = 0;
  // Shows the parameter when the control holds no entry of the user's, or always when forced.
  virtual void Refresh(bool force) = 0;
  // Writes the user's entry, if there is one.
  virtual void Apply() = 0;

  // Writes an expression text through the sheet; in value mode a length is entered in the project's unit.
  void SetText(const CString& text);
  bool Evaluate();
  void UpdateEnabled();
  // The parameter's "_Validate" function ran and answered true.
  bool IsValid();
  // Back to the text the sheet started from.
  void Revert();
  CString GetSheetText() const;

  // An entry of the user's: the view hands over what the window now holds, and the control is modified.
  void Edit(const CControlWindow& entered);

  void SetModified(bool modified) { modified_ = modified; }
  bool IsModified() const { return modified_; }
  bool IsSyntaxOk() const { return syntaxOk_; }
  bool IsEvaluated() const { return evaluated_; }
  void SetPage(CPlanBasePage* page) { page_ = page; }
  void SetDisplayMode(int mode) { displayMode_ = mode; }
  int DisplayMode() const { return displayMode_; }
  ::ParameterId ParameterId() const { return parameterId_; }
  const CString& ValueText() const { return valueText_; }
  CControlWindow& Window() { return window_; }
  const CControlWindow& Window() const { return window_; }

protected:
  EvaPlan& Plan() const { return *plan_; }
  bool IsListParameter() const;
  int BaseType() const;
  // Runs Evaluate and the kind's showing when the control is not modified or when forced.
  bool NeedsShowing(bool force) const { return force || !modified_; }

private:
  void SetSyntaxOk(bool ok);
  class CPlanBaseDlg* Sheet() const;

  EvaPlan* plan_;
  ::ParameterId parameterId_;
  int displayMode_ = kValueMode;
  CString valueText_;
  bool modified_ = false;
  std::int32_t kind_;
  bool syntaxOk_ = true;
  bool evaluated_ = true;
  CPlanBasePage* page_ = nullptr;
  CControlWindow window_;
};

class CPlanParameterEditCtrl : public CPlanParameterCtrl {
public:
  CPlanParameterEditCtrl(::ParameterId parameterId, EvaPlan* plan);
  ~CPlanParameterEditCtrl() override;
  Kind GetKind() const override { return Kind::Edit; }
  void Refresh(bool force) override;
  void Apply() override;
  // What takes text and files dropped on the box.
  CEditCtrlDropTarget& DropTarget() { return *dropTarget_; }

private:
  std::unique_ptr<CEditCtrlDropTarget> dropTarget_;
};

class CPlanParameterButtonCtrl : public CPlanParameterCtrl {
public:
  using CPlanParameterCtrl::CPlanParameterCtrl;
  Kind GetKind() const override { return Kind::CheckBox; }
  void Refresh(bool force) override;
  void Apply() override;
};

class CPlanParameterComboBoxCtrl : public CPlanParameterCtrl {
public:
  using CPlanParameterCtrl::CPlanParameterCtrl;
  Kind GetKind() const override { return Kind::ComboBox; }
  void Refresh(bool force) override;
  void Apply() override;
};

// One button of a radio group; the group's parameter holds the index of the checked button.
class CPlanParameterRadioCtrl : public CPlanParameterCtrl {
public:
  CPlanParameterRadioCtrl(::ParameterId parameterId, EvaPlan* plan, int index)
      : CPlanParameterCtrl(parameterId, plan), index_(index) {}
  Kind GetKind() const override { return Kind::Radio; }
  void Refresh(bool force) override;
  void Apply() override;
  int Index() const { return index_; }

private:
  int index_;
};

// One row of the advanced page: name, type, evaluated value and formula; never writes.
class CPlanAdvancedParameterCtrl : public CPlanParameterCtrl {
public:
  CPlanAdvancedParameterCtrl(::ParameterId parameterId, EvaPlan* plan);
  Kind GetKind() const override { return Kind::Advanced; }
  void Refresh(bool force) override;
  void Apply() override {}
};

// The advanced page's words for a macro type: "constant ", "sorted ", "reference " then the base type.
CString AdvancedTypeText(int flags, int baseType);
// A list entry in value mode as a list literal: "[" + element letter + ":" + text + " ]".
CString ListLiteralOfEntry(int baseType, const CString& text);
