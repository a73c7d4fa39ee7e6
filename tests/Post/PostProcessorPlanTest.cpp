// The Post-Processor and Tool Sheet plans: their records, the file name the post-processor dialog fixes from
// the project's tape folder, prefix and next tape number, and the posts each dialog offers.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

#include "Post/PostProcessor.h"
#include "Post/PostProcessorPlan.h"
#include "Runtime/KernelSettings.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "tests/Entry/KernelDatabaseTest.h"
#include "tests/support/MemoryEntityArchive.h"

namespace {

TEST(FixedTapeFileName, TapeNumberHasAtLeastTwoDigits) {
  struct Case {
    std::int32_t number;
    const char* literal;
  };
  for (const Case c : {Case{3, "\"/tapes/Part03\""}, Case{123, "\"/tapes/Part123\""}, Case{0, "\"/tapes/Part00\""}}) {
    const std::string expression = FixedTapeFileNameExpression(u"/tapes/", u"Part", c.number).ToUtf8();
    EXPECT_EQ(expression.rfind(std::string(c.literal) + " + ppGetDefaultTapeFileNameExtension(", 0), 0u) << expression;
    EXPECT_EQ(expression.back(), ')');
  }
}

class PostProcessorPlanTest : public KernelDatabaseTest {
protected:
  PostProcessorPlanTest() { KernelSettings::InstallBackend(backend); }
  ~PostProcessorPlanTest() override { KernelSettings::InstallBackend(nullptr); }

  void Register(const char16_t* name, int type, bool visible = true, const char16_t* firstStage = nullptr) {
    const CString key = PostProcessorKey(name);
    ASSERT_TRUE(backend->Write(SettingsRoot::Maker, key, u"Type", CString::FromUtf8(std::to_string(type))));
    ASSERT_TRUE(backend->Write(SettingsRoot::Maker, key, u"Filename", u"post.mco"));
    ASSERT_TRUE(backend->Write(SettingsRoot::Maker, key, u"Description", name));
    ASSERT_TRUE(backend->Write(SettingsRoot::Maker, key, u"Visible", visible ? u"1" : u"0"));
    if (firstStage) {
      ASSERT_TRUE(backend->Write(SettingsRoot::Maker, key, u"PostProcessor", firstStage));
    }
  }

  std::shared_ptr<CMapSettingsBackend> backend = std::make_shared<CMapSettingsBackend>();
};

TEST_F(PostProcessorPlanTest, DialogsOfferTheVisibleCodePostsOrTheToolSheetPosts) {
  Register(u"Mill", 3);
  Register(u"Hidden", 3, false);
  Register(u"Sheet", 4);
  Register(u"Sheet via program", 2, true, u"Sheet");
  Register(u"Code via program", 2, true, u"Mill");
  db.SetProjectTapeDirectory(u"/tapes/");
  db.SetProjectPrefix(u"Part");
  db.SetNextTapeNumber(7);
  const CEntityKey post = Create(CPostProcessorPlan::kTypeNumber), sheet = Create(CToolsheetPlan::kTypeNumber);
  CPostProcessorDlg postDialog(&db, post);
  ASSERT_TRUE(postDialog.OnInitDialog());
  EXPECT_EQ(postDialog.PostProcessorChoices(), (std::vector<CString>{u"Code via program", u"Mill"}));
  // Its page shows them as the combo box of the post-processor's name.
  CPlanBasePage& page = *postDialog.Tabs().at(0);
  page.OnInitDialog();
  const auto name = std::find_if(page.Controls().begin(), page.Controls().end(), [](const auto& c) {
    return c->ParameterId() == ParameterId::PostProcessorName;
  });
  ASSERT_NE(name, page.Controls().end());
  EXPECT_EQ((*name)->GetKind(), CPlanParameterCtrl::Kind::ComboBox);
  EXPECT_EQ((*name)->Window().items, postDialog.PostProcessorChoices());
  // The dialog fixed the plan's file name from the project's tape folder, prefix and next tape number.
  EXPECT_EQ(postDialog.Evaluator()
                .Plan()
                .FindParameter(ParameterId::FileName)
                .defaultExpression.ToUtf8()
                .rfind("\"/tapes/Part07\" + ", 0),
            0u);
  CToolsheetDlg sheetDialog(&db, sheet);
  ASSERT_TRUE(sheetDialog.OnInitDialog());
  EXPECT_EQ(sheetDialog.PostProcessorChoices(), (std::vector<CString>{u"Sheet", u"Sheet via program"}));
}

TEST_F(PostProcessorPlanTest, RecordsOfANewerVersionAreRefused) {
  struct Case {
    std::int32_t type, version;
    int error;
  };
  for (const Case c : {Case{CPostProcessorPlan::kTypeNumber, 2, 0}, Case{CPostProcessorPlan::kTypeNumber, 1, 0},
                       Case{CPostProcessorPlan::kTypeNumber, 3, 8012}, Case{CToolsheetPlan::kTypeNumber, 1, 0},
                       Case{CToolsheetPlan::kTypeNumber, 2, 8012}}) {
    const CEntityKey key = Create(c.type);
    MemoryEntityArchive archive(&db);
    {
      CEntityHolderR<CPlanBase> plan(&db, key, true);
      plan->Write(archive);
    }
    std::vector<std::uint8_t> bytes = archive.Bytes();
    std::memcpy(bytes.data(), &c.version, sizeof c.version);
    MemoryEntityArchive reader(bytes, &db);
    int error = 0;
    try {
      CPostProcessorPlan plan;
      CToolsheetPlan sheet;
      if (c.type == CToolsheetPlan::kTypeNumber)
        sheet.Read(reader);
      else
        plan.Read(reader);
    } catch (const CEntityArchiveException& failure) {
      error = failure.MessageId();
    }
    EXPECT_EQ(error, c.error) << c.type << " version " << c.version;
  }
}

// Version 1 plans took their toolpaths through a second input; read back, a plan has only the inputs it declares.
TEST_F(PostProcessorPlanTest, OldRecordsLoseTheInputThePlanNoLongerHas) {
  constexpr ParameterId kOldToolpathsInput{6781};
  const CEntityKey key = Create(CPostProcessorPlan::kTypeNumber);
  MemoryEntityArchive archive(&db);
  {
    CEntityHolderW<CPlanBase> plan(&db, key, true);
    ASSERT_TRUE(plan->AddInput(kOldToolpathsInput, PlanLinkKind::Dependency));
    plan->Write(archive);
  }
  for (const std::int32_t version : {1, 2}) {
    std::vector<std::uint8_t> bytes = archive.Bytes();
    std::memcpy(bytes.data(), &version, sizeof version);
    MemoryEntityArchive reader(bytes, &db);
    CPostProcessorPlan plan;
    plan.Read(reader);
    EXPECT_FALSE(plan.HasInput(kOldToolpathsInput)) << version;
    EXPECT_FALSE(plan.HasParameter(kOldToolpathsInput)) << version;
    EXPECT_TRUE(plan.HasInput(ParameterId::PostProcessorToolpathsIn)) << version;
  }
}

}  // namespace
