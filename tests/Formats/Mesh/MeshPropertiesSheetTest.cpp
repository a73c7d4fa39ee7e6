// The STL and RAW properties sheets as a window system would be handed them: caption, page template, the
// controls by id with their contents, and one OK button.

#include <gtest/gtest.h>

#include <optional>

#include "Formats/Mesh/MeshPropertiesSheets.h"
#include "Formats/Mesh/RAWFileProperties.h"
#include "Formats/Mesh/STLFileProperties.h"
#include "Formats/Mesh/TRIFileProperties.h"

namespace {

// What the hook saw of the one sheet shown.
struct ShownSheet {
  CString caption;
  std::int32_t pageTemplate = 0;
  // These start as true, the opposite of what ExpectSingleOKButton wants, so a sheet that was
  // never captured cannot pass.
  bool stackedTabs = true, apply = true, help = true;
  std::vector<CZELPropertySheet::Button> visibleButtons;
  // Holds just the controls that had text; looking up an empty one with at() throws and fails the
  // test.
  std::map<std::int32_t, CString> texts;
  std::optional<CZELListCtrl> list;
};

// The constructor installs a hook that runs inside ShowProperties and copies what it sees into
// sheet_, which the test reads after the call has returned. A test therefore fills a properties
// object, shows it, checks shown_, and then compares sheet_.
class MeshPropertiesSheetTest : public ::testing::Test {
protected:
  MeshPropertiesSheetTest() {
    SetFilePropertiesSheetHook([this](const CZELPropertySheet& sheet) {
      ++shown_;
      ShownSheet s;
      s.caption = sheet.Caption();
      s.stackedTabs = sheet.StackedTabs();
      s.apply = sheet.HasApplyButton();
      s.help = sheet.HasHelpButton();
      for (const auto& button : sheet.Buttons())
        if (button.visible) s.visibleButtons.push_back(button);
      EXPECT_EQ(sheet.Pages().size(), 1u);
      const CZELPropertyPage& page = *sheet.Pages().front();
      s.pageTemplate = page.TemplateId();
      for (const std::int32_t id : {MeshSheetIds::kSTLName, MeshSheetIds::kSTLFacetCount})
        if (!page.ControlText(id).IsEmpty()) s.texts[id] = page.ControlText(id);
      // The list is copied by value, so the tests do not depend on the sheet still existing when
      // they look at it. A page without a list leaves the optional empty.
      if (!page.Lists().empty()) s.list = *page.Lists().front();
      sheet_ = s;
    });
  }
  // The hook captured this fixture's address, so it has to be removed before the fixture goes
  // away.
  ~MeshPropertiesSheetTest() override { SetFilePropertiesSheetHook({}); }

  // The ASSERT protects the index 0 below it, but it leaves just this helper; the calling test
  // carries on after a failure here.
  static void ExpectSingleOKButton(const ShownSheet& s) {
    ASSERT_EQ(s.visibleButtons.size(), 1u);
    EXPECT_EQ(s.visibleButtons[0].text.ToUtf8(), "OK");
    EXPECT_EQ(s.visibleButtons[0].commandId, CZELPropertySheet::kOK);
    EXPECT_TRUE(s.visibleButtons[0].isDefault);
    EXPECT_FALSE(s.stackedTabs);
    EXPECT_FALSE(s.apply);
    EXPECT_FALSE(s.help);
  }

  // Counts hook calls, which tells a sheet that was shown from a default sheet_ that was never
  // filled.
  int shown_ = 0;
  ShownSheet sheet_;
};

TEST_F(MeshPropertiesSheetTest, STLSheetShowsTheNameAndFacetCount) {
  STLFileProperties properties(u"/parts/a.stl");
  properties.kind = STLFileProperties::kBinary;
  properties.name = u"stepped block";
  properties.facetCount = 200;
  // The return value is false although the sheet was shown, so it cannot be used to tell whether
  // anything appeared.
  EXPECT_FALSE(properties.ShowProperties());
  ASSERT_EQ(shown_, 1);
  EXPECT_EQ(sheet_.caption.ToUtf8(), "STL File Properties");
  EXPECT_EQ(sheet_.pageTemplate, 5503);
  // The hook stores texts under the MeshSheetIds constants, while the test looks them up by
  // number. A changed constant makes at() throw, so the ids stay fixed to those of the page
  // template.
  EXPECT_EQ(sheet_.texts.at(5501).ToUtf8(), "stepped block");
  EXPECT_EQ(sheet_.texts.at(5504).ToUtf8(), "200");
  ExpectSingleOKButton(sheet_);
}

TEST_F(MeshPropertiesSheetTest, RAWSheetListsEverySolidInFileOrder) {
  RAWFileProperties properties(u"/parts/a.raw");
  properties.AddSolid(u"first solid", 1);
  properties.AddSolid(u"second", 600000);
  EXPECT_FALSE(properties.ShowProperties());
  ASSERT_EQ(shown_, 1);
  EXPECT_EQ(sheet_.caption.ToUtf8(), "RAW File Properties");
  EXPECT_EQ(sheet_.pageTemplate, 5600);
  ASSERT_TRUE(sheet_.list);
  EXPECT_EQ(sheet_.list->ControlId(), 5601);
  ASSERT_EQ(sheet_.list->Columns().size(), 2u);
  EXPECT_EQ(sheet_.list->Columns()[0].header.ToUtf8(), "Name");
  EXPECT_EQ(sheet_.list->Columns()[1].header.ToUtf8(), "Triangles");
  // Each column as wide as its longest entry or header.
  EXPECT_EQ(sheet_.list->Columns()[0].width, 11);
  // Here the header decides: "Triangles" has 9 characters and "600000" has 6. In the first column
  // the entry decides, the 11 characters of "first solid" against the 4 of "Name".
  EXPECT_EQ(sheet_.list->Columns()[1].width, 9);
  ASSERT_EQ(sheet_.list->Rows().size(), 2u);
  EXPECT_EQ(sheet_.list->Rows()[0][0].ToUtf8(), "first solid");
  EXPECT_EQ(sheet_.list->Rows()[0][1].ToUtf8(), "1");
  EXPECT_EQ(sheet_.list->Rows()[1][0].ToUtf8(), "second");
  EXPECT_EQ(sheet_.list->Rows()[1][1].ToUtf8(), "600000");
  ExpectSingleOKButton(sheet_);
}

TEST_F(MeshPropertiesSheetTest, RAWSheetWithoutSolidsShowsBothHeadersAndNoRow) {
  RAWFileProperties properties(u"/parts/empty.raw");
  EXPECT_FALSE(properties.ShowProperties());
  // An empty list is still a list: the control and its columns are made before any row, so this
  // must hold even with no solids.
  ASSERT_TRUE(sheet_.list);
  ASSERT_EQ(sheet_.list->Columns().size(), 2u);
  EXPECT_EQ(sheet_.list->Columns()[0].header.ToUtf8(), "Name");
  EXPECT_EQ(sheet_.list->Columns()[1].header.ToUtf8(), "Triangles");
  EXPECT_TRUE(sheet_.list->Rows().empty());
}

TEST_F(MeshPropertiesSheetTest, FormatsWithoutASheetShowNothing) {
  TRIFileProperties properties(u"/parts/a.tri");
  EXPECT_FALSE(properties.ShowProperties());
  // The hook is still installed here, so a count of zero means that no sheet was handed over at
  // all.
  EXPECT_EQ(shown_, 0);
}

// Without a window system nobody is shown anything, and the answer is the same.
TEST_F(MeshPropertiesSheetTest, WithoutAHookTheSheetStillReturnsFalse) {
  // An empty function uninstalls the hook; the destructor does the same again later, so clearing
  // has to be repeatable.
  SetFilePropertiesSheetHook({});
  RAWFileProperties properties(u"/parts/a.raw");
  properties.AddSolid(u"one", 3);
  EXPECT_FALSE(properties.ShowProperties());
  EXPECT_EQ(shown_, 0);
}

}  // namespace
