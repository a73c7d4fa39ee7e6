/*
 * Gives each dialog an answer whether or not a screen is there. The input box and the three-button
 * question ask the sheet view first and treat a negative result as nobody present: the question is
 * logged and a fixed reply returned. The chooser asks nobody and takes its first row. Rows and
 * entered text wait in a member of their own until UpdateData(true) turns them into the result.
 */
#include "UI/SmallDialogs.h"

#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/TextFormat.h"
#include "UI/SheetView.h"

int CCATIAModelChooserDlg::DoModal() {
  // Without names nothing is selected and GetChosenModels stays empty, though the result is still
  // OK.
  TakeSelection(names_.empty() ? std::vector<int>{} : std::vector<int>{0});
  return kIdOK;
}

std::vector<std::vector<CString>> CCATIAModelChooserDlg::Rows() const {
  std::vector<std::vector<CString>> rows;
  // The shown number counts from 1, while selected and chosen rows count from 0.
  for (std::size_t i = 0; i < names_.size(); ++i) rows.push_back({Format(u"%d", static_cast<int>(i + 1)), names_[i]});
  return rows;
}

void CCATIAModelChooserDlg::TakeSelection(const std::vector<int>& selectedRows) {
  selected_ = selectedRows;
  OnOK();
}

bool CCATIAModelChooserDlg::UpdateData(bool saving) {
  if (!saving) return true;
  chosen_.clear();
  for (int row : selected_)
    if (row >= 0 && static_cast<std::size_t>(row) < names_.size()) chosen_.push_back(row);
  return true;
}

int CInputBoxDlg::DoModal() {
  // A copy goes to the screen, so a cancelled box leaves value_ as it was.
  CString entered = value_;
  const int result = ShowInputBoxOnScreen(title_, prompt_, entered);
  if (result < 0) {
    // Nobody can answer: the box counts as cancelled.
    CLogFilePtr(LogSeverity::Information).AppendString(title_).AppendText(u": ").AppendString(prompt_);
    return kIdCancel;
  }
  if (result != 1) {
    EndDialog(kIdCancel);
    return kIdCancel;
  }
  entered_ = entered;
  return OnOK() ? kIdOK : kIdCancel;
}

bool CInputBoxDlg::UpdateData(bool saving) {
  if (saving) value_ = entered_;
  return true;
}

// After a cancel even a value given through SetValue is passed over for default_.
CString CInputBoxDlg::GetInput() { return DoModal() == kIdOK ? value_ : default_; }

CMessageDialog::CMessageDialog(CString caption, CString first, CString second, CString third, int focused,
                               CString message)
    : caption_(std::move(caption)), buttons_{std::move(first), std::move(second), std::move(third)},
      focused_(focused), message_(std::move(message)) {}

int CMessageDialog::FocusedControl() const {
  return focused_ == 1 ? kSecondButton : focused_ == 2 ? kThirdButton : kFirstButton;
}

int CMessageDialog::DoModal() {
  // Turns the id back into an index: focused_ 2 gives 1001 - 999 = 2, an out-of-range 7 gives 0.
  const int focused = FocusedControl() - kFirstButton;
  const int result = ShowThreeButtonDialogOnScreen(caption_, buttons_, focused, message_);
  if (result >= 0) return result;
  CLogFilePtr(LogSeverity::Warning).AppendString(caption_).AppendText(u": ").AppendString(message_);
  return FocusedControl();
}
