#pragma once
// The kernel's three small dialogs: the chooser of models in a CATIA file, the input box of the macro language
// and the three-button question. Each shows on screen where the sheet view can; elsewhere it ends with its
// unattended answer.

#include <cstdint>
#include <vector>

#include "Runtime/KString.h"
#include "UI/ZELDialog.h"

class CCATIAModelChooserDlg : public CZELDialog {
public:
  static constexpr std::int32_t kTemplate = 2502;
  static constexpr std::int32_t kList = 2502;
  explicit CCATIAModelChooserDlg(std::vector<CString> names) : CZELDialog(kTemplate), names_(std::move(names)) {}
  // Unattended, the first model is the selected row, and OK takes it.
  int DoModal();
  // The rows as the list shows them: "Number", "Name".
  std::vector<std::vector<CString>> Rows() const;
  // OK with these rows selected, in row order.
  void TakeSelection(const std::vector<int>& selectedRows);
  // Saving: the selected rows that name a model become the chosen models.
  bool UpdateData(bool saving) override;
  const std::vector<int>& GetChosenModels() const { return chosen_; }

private:
  std::vector<CString> names_;
  std::vector<int> selected_;
  std::vector<int> chosen_;
};

class CInputBoxDlg : public CZELDialog {
public:
  static constexpr std::int32_t kTemplate = 861;
  CInputBoxDlg(CString title, CString prompt, CString defaultValue)
      : CZELDialog(kTemplate), title_(std::move(title)), prompt_(std::move(prompt)), value_(defaultValue),
        default_(std::move(defaultValue)) {}
  // 1 when the user confirmed the line, else 2; nobody confirms without a screen.
  int DoModal();
  // The line when the box ended with OK, else the default, even when the text was edited.
  CString GetInput();
  void SetValue(const CString& value) { value_ = value; }
  // Saving: the line the user confirmed becomes the value.
  bool UpdateData(bool saving) override;

private:
  CString title_, prompt_, value_, default_, entered_;
};

class CMessageDialog {
public:
  static constexpr std::int32_t kTemplate = 1005;
  static constexpr int kFirstButton = 999;
  static constexpr int kSecondButton = 1000;
  static constexpr int kThirdButton = 1001;
  CMessageDialog(CString caption, CString first, CString second, CString third, int focused, CString message);
  // The pressed button's id; unattended, the focused one's.
  int DoModal();
  // The control that has the focus: 1000 for index 1, 1001 for 2, 999 for any other.
  int FocusedControl() const;

private:
  CString caption_;
  CString buttons_[3];
  int focused_;
  CString message_;
};
