// The project settings plan's edge cases: the plan copies its parameters into the database's project fields,
// folders keep a trailing separator, the tape number follows the post-processor plans already made.

#include <gtest/gtest.h>

#include <algorithm>

#include "../MemoryArchive.h"
#include "Database/EntityFactory.h"
#include "Plans/Utility/UtilityPlanDialogs.h"
#include "Runtime/Exceptions.h"
#include "UtilityPlanFixture.h"

namespace {

using namespace utility_test;

TEST_F(UtilityPlanTest, SettingsWithoutOverridesKeepEveryValueAndTapeFilesFollowTheProject) {
  // Set to a folder other than the project's, so the last check can tell that the run replaced it.
  db.SetProjectTapeDirectory(u"/somewhere/else/");
  db.Project().SetSparkGap(0.25);
  db.SetProjectComment(u"first");
  // Taken before the plan is created, since creation or the run could alter the project's fields.
  const CString directory = db.ProjectDirectory(), prefix = db.ProjectPrefix(), engineer = db.ProjectEngineer();
  const std::int32_t tape = db.Project().NextTapeNumber();
  const CEntityKey plan = CreateLikeMacro(CProjectSettingsPlan::kTypeNumber, {}, {});
  ASSERT_TRUE(Run(plan));
  EXPECT_EQ(db.ProjectDirectory(), directory);
  EXPECT_EQ(db.ProjectPrefix(), prefix);
  EXPECT_EQ(db.ProjectEngineer(), engineer);
  EXPECT_EQ(db.ProjectComment(), CString(u"first"));
  EXPECT_EQ(db.Project().SparkGap(), 0.25);
  EXPECT_EQ(db.Project().NextTapeNumber(), tape);
  // The one field that does change: without an override the tape folder becomes the project
  // folder.
  EXPECT_EQ(db.ProjectTapeDirectory(), directory);
}

TEST_F(UtilityPlanTest, FoldersGetOneTrailingSeparator) {
  // The texts are macro strings with their own escapes: four backslashes in this source are two in
  // the macro text and one in the folder. A separator is added where it is missing and not doubled
  // where it is present.
  const struct {
    const char16_t* given;
    const char16_t* read;
  } cases[] = {{u"\"/work/jobs\"", u"/work/jobs/"}, {u"\"/work/jobs/\"", u"/work/jobs/"},
               {u"\"C:\\\\Jobs\\\\\"", u"C:\\Jobs\\"}};
  // The cases share one database, so each run must replace the folder left by the one before.
  for (const auto& c : cases) {
    const CEntityKey plan = CreateLikeMacro(CProjectSettingsPlan::kTypeNumber, {},
                                            {{u"ProjectDirectory", c.given}, {u"ProjectPrefix", u"\"part\""}});
    ASSERT_TRUE(Run(plan));
    EXPECT_EQ(db.ProjectDirectory(), CString(c.read)) << CString(c.given).ToUtf8();
    // No tape folder is given, so it follows the project folder, separator included.
    EXPECT_EQ(db.ProjectTapeDirectory(), CString(c.read));
    EXPECT_EQ(db.ProjectPrefix(), CString(u"part"));
  }
}

TEST_F(UtilityPlanTest, TapeNumberCountsThePostProcessorPlansMadeBefore) {
  // Three plans are counted before the tape number is set, so a number that merely added them on
  // top would read 13.
  for (int i = 0; i < 3; ++i) db.Project().CountSubmittedPlan(5140);
  const CEntityKey plan = CreateLikeMacro(CProjectSettingsPlan::kTypeNumber, {}, {{u"ProjectNextTapeNumber", u"10"}});
  ASSERT_TRUE(Run(plan));
  // The parameter names the next tape itself, whatever was counted earlier. One more plan after
  // the run then moves it from 10 to 11.
  EXPECT_EQ(db.Project().NextTapeNumber(), 10);
  db.Project().CountSubmittedPlan(5140);
  EXPECT_EQ(db.Project().NextTapeNumber(), 11);
}

TEST_F(UtilityPlanTest, TapeNumberZeroFailsValidation) {
  // Both sides of the limit: 1 passes and 0 is refused. The plans are validated and not run, so
  // the project's number is not touched.
  const CEntityKey good = CreateLikeMacro(CProjectSettingsPlan::kTypeNumber, {}, {{u"ProjectNextTapeNumber", u"1"}});
  EXPECT_TRUE(Validates(good));
  const CEntityKey zero = CreateLikeMacro(CProjectSettingsPlan::kTypeNumber, {}, {{u"ProjectNextTapeNumber", u"0"}});
  EXPECT_FALSE(Validates(zero));
}

TEST_F(UtilityPlanTest, UnknownDefaultsProfileLeavesTheNameAndSucceeds) {
  const CString before = db.PlanDefaultsProfileName();
  const CEntityKey plan =
      CreateLikeMacro(CProjectSettingsPlan::kTypeNumber, {}, {{u"ProjectDefaultsProfileName", u"\"No such profile\""}});
  // An unknown name is no error for the run; the profile already in use stays.
  EXPECT_TRUE(Run(plan));
  EXPECT_EQ(db.PlanDefaultsProfileName(), before);
}

TEST_F(UtilityPlanTest, EmptyProfileNameSelectsTheFirstListedProfile) {
  StringList profiles(true);
  profiles.Append(u"Fine");
  profiles.Append(u"Rough");
  const CEntityKey plan =
      CreateLikeMacro(CProjectSettingsPlan::kTypeNumber, {}, {{u"ProjectDefaultsProfileName", u"\"\""}});
  CProjectSettingsDlg dialog(&db, plan, profiles);
  EXPECT_EQ(dialog.PageTemplates(), std::vector<std::int32_t>{7248});
  ASSERT_EQ(dialog.ProfileEntries().size(), 2u);
  EXPECT_EQ(dialog.ProfileEntries()[0], CString(u"Fine"));
  // The empty name leads the dialog to the first entry, position 0.
  EXPECT_EQ(dialog.SelectedProfile(), 0);
  const CEntityKey named =
      CreateLikeMacro(CProjectSettingsPlan::kTypeNumber, {}, {{u"ProjectDefaultsProfileName", u"\"Rough\""}});
  // SelectedProfile answers -1 for a plan that already names a profile, even one in the list. The
  // selection of the combo box below is a separate value, and there the same plan gives 1.
  EXPECT_EQ(CProjectSettingsDlg(&db, named, profiles).SelectedProfile(), -1);
  // The page's control of the profile is a combo box of the names, which selects the first name that begins
  // with the plan's text: the first for an empty text.
  for (const auto& [key, selected] : {std::pair{plan, 0}, std::pair{named, 1}}) {
    CProjectSettingsDlg sheet(&db, key, profiles);
    CPlanBasePage& page = *sheet.Tabs().at(0);
    // The page is initialised and its controls refreshed before the items and selection are read
    // from the control's window.
    page.OnInitDialog();
    page.UpdateControls(true);
    const auto found = std::find_if(page.Controls().begin(), page.Controls().end(), [](const auto& c) {
      return c->ParameterId() == ParameterId::ProjectDefaultsProfileName;
    });
    // Asserted before the iterator is dereferenced below.
    ASSERT_NE(found, page.Controls().end());
    EXPECT_EQ((*found)->GetKind(), CPlanParameterCtrl::Kind::ComboBox);
    EXPECT_EQ((*found)->Window().items, (std::vector<CString>{u"Fine", u"Rough"}));
    EXPECT_EQ((*found)->Window().selection, selected);
  }
}

// The plans' records read back; class version 2 is refused with 8012.
TEST_F(UtilityPlanTest, RecordsReadBackAndRefuseVersionTwo) {
  // The bare numbers are written as std::int32_t so that the braced list has one element type, as
  // the loop needs.
  for (const std::int32_t type : {CProjectSettingsPlan::kTypeNumber, CSelectPlan::kTypeNumber, std::int32_t{5158},
                                  std::int32_t{5195}, std::int32_t{5191}, std::int32_t{5162}}) {
    const CEntityKey plan = Create(type);
    PlanMemoryArchive archive;
    {
      CEntityHolderR<CPlanBase> p(&db, plan, true);
      p->Write(archive);
    }
    std::unique_ptr<CEntityBase> fresh(CreateEntityObject(type));
    // The factory must know the type; a null object here would be dereferenced by Read.
    ASSERT_TRUE(fresh) << type;
    MemoryEntityArchive reader(archive.data, &db);
    fresh->Read(reader);
    // Read must consume exactly the bytes that Write produced. The values themselves are not
    // compared, so a swap of two fields of equal size would not show here.
    EXPECT_TRUE(reader.AtEnd()) << type;
    const std::int32_t two = 2;
    // The record opens with its class version in four bytes. Overwriting them turns the good
    // record into one of version 2 with the rest unchanged.
    std::memcpy(archive.data.data(), &two, 4);
    MemoryEntityArchive bad(archive.data, &db);
    std::unique_ptr<CEntityBase> refused(CreateEntityObject(type));
    try {
      refused->Read(bad);
      // Reached only if Read did not throw. The failure is not fatal, so the remaining types are
      // still tried.
      ADD_FAILURE() << type;
    } catch (const CException& e) {
      // The check looks for the wording of the message and not for the error number.
      EXPECT_NE(e.Text().ToUtf8().find("newer version"), std::string::npos) << type;
    }
  }
}

}  // namespace
