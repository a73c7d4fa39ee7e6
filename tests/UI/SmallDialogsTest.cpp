// The small dialogs and the archive properties sheet without a screen: their unattended answers, the rows
// they show, and the header and directory pages of an archive's properties.

#include <gtest/gtest.h>

#include "Database/Archive/EntityArchiveFileProperties.h"
#include "Database/EntityTypeTable.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "UI/ArchivePropertiesSheet.h"
#include "UI/PropertySheet.h"
#include "UI/SmallDialogs.h"
#include "UI/ZELDialog.h"

#include <string>
#include <vector>

namespace {

// Calls the dialogs and sheets directly and compares their state, result codes and rows, so no
// event loop or user is needed. CRecordingDialog and CRecordingSheet override the hooks of their
// base classes to make the order and number of those calls visible. The archive test fills an
// EntityArchiveFileProperties by hand, runs the sheet's DoModal and then reads the texts and rows
// from its two pages.
TEST(SmallDialogs, UnattendedAnswers) {
  CInputBoxDlg box(u"Title", u"Prompt", u"default");
  box.SetValue(u"edited");
  // SetValue alone does not change the answer: GetInput still gives the default passed to the
  // constructor.
  EXPECT_EQ(box.GetInput(), u"default");

  struct Case {
    int focused, control;
  };
  // Indexes 0, 1 and 2 give the ids 999, 1000 and 1001; an index outside that range, such as 5 or
  // -1, falls back to the first button, 999.
  for (const Case& c : {Case{0, 999}, Case{1, 1000}, Case{2, 1001}, Case{5, 999}, Case{-1, 999}}) {
    CMessageDialog dialog(LoadResourceString(MessageId::CollisionCaption), LoadResourceString(MessageId::OmitHole),
                          LoadResourceString(MessageId::KeepHole), LoadResourceString(MessageId::Cancel), c.focused,
                          u"A gouge");
    EXPECT_EQ(dialog.FocusedControl(), c.control) << c.focused;
    EXPECT_EQ(dialog.DoModal(), c.control) << c.focused;
  }

  CCATIAModelChooserDlg chooser({u"PART", u"ASSEMBLY"});
  EXPECT_EQ(chooser.Rows(), (std::vector<std::vector<CString>>{{u"1", u"PART"}, {u"2", u"ASSEMBLY"}}));
  EXPECT_EQ(chooser.DoModal(), 1);
  // The rows are numbered from 1 for the reader, but the chosen models are indexes from 0, so the
  // unattended choice of row "1" is index 0.
  EXPECT_EQ(chooser.GetChosenModels(), std::vector<int>{0});
  chooser.TakeSelection({});
  EXPECT_TRUE(chooser.GetChosenModels().empty());
  // Index 7 names none of the two rows and is dropped, while the others keep the order in which
  // they were given.
  chooser.TakeSelection({1, 0, 7});
  EXPECT_EQ(chooser.GetChosenModels(), (std::vector<int>{1, 0}));
}

// A dialog that records the order of its steps and validates only when told to.
class CRecordingDialog : public CZELDialog {
public:
  CRecordingDialog() : CZELDialog(861) {}
  bool UpdateData(bool saving) override {
    steps.push_back(saving ? "take" : "show");
    return valid;
  }
  // A result of 0 means that the dialog has not ended yet, so the recorded text tells on which
  // side of the end the hook ran.
  void OnDataAccepted() override { steps.push_back(Result() == 0 ? "accepted while open" : "accepted after end"); }
  bool valid = false;
  std::vector<std::string> steps;
};

TEST(ZELDialog, OKEndsTheDialogOnlyWhenItsDataValidate) {
  CRecordingDialog dialog;
  EXPECT_FALSE(dialog.OnOK());
  EXPECT_EQ(dialog.Result(), 0);
  // A failed validation stops OnOK after the first step, so the hook has not run.
  EXPECT_EQ(dialog.steps, std::vector<std::string>{"take"});
  dialog.valid = true;
  EXPECT_TRUE(dialog.OnOK());
  EXPECT_EQ(dialog.Result(), CZELDialog::kIdOK);
  EXPECT_EQ(dialog.steps, (std::vector<std::string>{"take", "take", "accepted while open"}));
}

class CRecordingSheet : public CZELPropertySheet {
public:
  CRecordingSheet() : CZELPropertySheet(5403, nullptr, 0) {}
  void OnSheetAccepted() override { ++accepted; }
  int accepted = 0;
};

TEST(ZELPropertySheet, AcceptanceHookAndHiddenOKButton) {
  CRecordingSheet sheet;
  // Before its initialisation a sheet has no buttons to hide.
  EXPECT_FALSE(sheet.HideOKButton());
  // This run also creates the buttons, which is why HideOKButton succeeds afterwards.
  EXPECT_EQ(sheet.DoModal(), CZELPropertySheet::kOK);
  EXPECT_EQ(sheet.accepted, 1);
  EXPECT_TRUE(sheet.HideOKButton());
  for (const CZELPropertySheet::Button& button : sheet.Buttons())
    EXPECT_EQ(button.visible, button.commandId != CZELPropertySheet::kOK) << button.commandId;
}

TEST(ArchivePropertiesSheet, PagesShowTheHeaderAndCountTheDirectory) {
  EntityArchiveFileProperties properties(u"/tmp/part.kra");
  properties.header.created = 46000.5;  // 9 December 2025, noon
  properties.header.computerName = u"MILL1";
  properties.header.wideStrings = true;
  const std::int32_t point = 5053;
  properties.directory[1] = {100, 20, point, 0};
  properties.directory[2] = {120, 20, point, 0};
  // An entry of type 0 is counted like the others and appears under the name Null.
  properties.directory[3] = {0, 0, 0, 0};
  CEntityArchiveFilePropertiesDlg sheet(properties);
  EXPECT_EQ(sheet.DoModal(), CZELPropertySheet::kOK);
  EXPECT_EQ(sheet.Caption(), u"Entity Archive File Properties");
  ASSERT_EQ(sheet.Pages().size(), 2u);
  EXPECT_FALSE(sheet.HasApplyButton());
  EXPECT_FALSE(sheet.StackedTabs());
  const CEntityArchiveHeaderPage& header = sheet.HeaderPage();
  EXPECT_EQ(header.ControlText(CEntityArchiveHeaderPage::kComputerName), u"MILL1");
  EXPECT_EQ(header.ControlText(CEntityArchiveHeaderPage::kWriterVersion), u"1,0,0,0");
  EXPECT_EQ(header.ControlText(CEntityArchiveHeaderPage::kWideStrings), u"1");
  EXPECT_TRUE(header.ControlText(CEntityArchiveHeaderPage::kCreated).str().find(u"2025") != std::u16string::npos);
  const CZELListCtrl& list = sheet.DirectoryPage().List();
  ASSERT_EQ(list.Columns().size(), 2u);
  EXPECT_EQ(list.Columns()[0].header, u"Entity Type");
  // Three entries become two rows, one per type with its count as text: type 0 once, type 5053
  // twice.
  EXPECT_EQ(list.Rows(), (std::vector<std::vector<CString>>{{GetEntityTypeName(0), u"1"}, {GetEntityTypeName(point), u"2"}}));
  EXPECT_EQ(GetEntityTypeName(0), u"Null");

  EntityArchiveFileProperties empty(u"/tmp/empty.kra");
  CEntityArchiveFilePropertiesDlg none(empty);
  none.DoModal();
  // Without entries the list has no rows but keeps its two columns.
  EXPECT_TRUE(none.DirectoryPage().List().Rows().empty());
  EXPECT_EQ(none.DirectoryPage().List().Columns().size(), 2u);
  EXPECT_EQ(none.HeaderPage().ControlText(CEntityArchiveHeaderPage::kWriterVersion), u"1,0,0,0");
}

}  // namespace
