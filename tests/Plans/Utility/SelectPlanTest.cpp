// The selection plan's edge cases: a source plan of three outputs whose middle one holds members on levels
// 1 to 3 in two colours; the select plan filters that output and shares the others.

#include <gtest/gtest.h>

#include <algorithm>

#include "Database/ColourDefinition.h"
#include "Plans/Utility/UtilityPlanDialogs.h"
#include "Runtime/Ids.h"
#include "UtilityPlanFixture.h"

namespace {

using namespace utility_test;


// Puts select plans over one small source plan and checks what they pick, share, refuse and show.
// The constructor fills the source's Entities collection anew for each test, and tests name an
// expected entity by its index in members. Select stores a plan without running it, so a test
// about results calls Run before it reads Selected; the tests on outputs, parameters, validation
// and the dialog need only the stored plan. Picked and Selected both sort by key, so comparing
// them ignores order but not duplicates.
class SelectPlanTest : public UtilityPlanTest {
protected:
  SelectPlanTest() {
    source = Create(plan_test::kBarePlanType);
    // The third argument of AddOutput is the flag read back later from the new plan's output 1.
    // Only Entities sets it, so a flag taken from another output would show.
    Edit(source, [&](CPlanBase& p) {
      EXPECT_TRUE(p.AddOutput(ParameterId::Geometry, CollectionType::Entity));
      EXPECT_TRUE(p.AddOutput(ParameterId::Entities, CollectionType::Entity, true));
      EXPECT_TRUE(p.AddOutput(ParameterId::Surfaces, CollectionType::Entity));
    });
    red = Colour(1, 0, 0);
    blue = Colour(0, 0, 1);
    // Level, colour.
    const std::pair<int, CEntityKey> made[] = {{1, red}, {2, blue}, {3, red}, {2, red}};
    CEntityHolderW<CEntityCollection> b(&db, OutputOf(source, ParameterId::Entities), true);
    for (const auto& [level, colour] : made) {
      const CEntityKey member = Create(CollectionType::Entity);
      CEntityAttributesHolderW attributes(&db, member, true);
      attributes->SetLevel(level);
      // The attribute takes the key of a colour definition, not its channels, so red and blue must
      // exist before this loop.
      attributes->SetColourAt(0, colour);
      members.push_back(member);
      b->Add(member);
    }
  }

  CEntityKey Colour(float r, float g, float b) {
    const CEntityKey key = Create(5100);
    CEntityHolderW<CColorDefinition> colour(&db, key, true);
    colour->SetColor(r, g, b, 1.0f);
    return key;
  }

  CEntityKey Select(const std::vector<std::pair<CString, CString>>& parameters) {
    // OutputID names the output to filter and is put in front, so a test passes only what it
    // varies.
    std::vector<std::pair<CString, CString>> all = {{u"OutputID", u"6829"}};
    all.insert(all.end(), parameters.begin(), parameters.end());
    return CreateLikeMacro(CSelectPlan::kTypeNumber, {{u"SourcePlan", source}}, all);
  }

  std::vector<CEntityKey> Picked(std::initializer_list<int> indices) {
    std::vector<CEntityKey> keys;
    for (int i : indices) keys.push_back(members[i]);
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  std::vector<CEntityKey> Selected(CEntityKey plan) {
    std::vector<CEntityKey> keys = Members(OutputOf(plan, ParameterId::Entities));
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  CEntityKey source, red, blue;
  std::vector<CEntityKey> members;
};

TEST_F(SelectPlanTest, DefaultsKeepEveryMember) {
  const CEntityKey plan = Select({});
  ASSERT_TRUE(Run(plan));
  EXPECT_EQ(Selected(plan), Picked({0, 1, 2, 3}));
}

TEST_F(SelectPlanTest, BothSwitchesOffSelectNothingAndSucceed) {
  // The colour switch keeps its default, off, which is why the tests that pick by colour turn it
  // on.
  const CEntityKey plan = Select({{u"SelByLevel", u"false"}});
  ASSERT_TRUE(Run(plan));
  EXPECT_TRUE(Selected(plan).empty());
}

TEST_F(SelectPlanTest, LevelsAndColourUniteEachMemberOnce) {
  const CEntityKey levels = Select({{u"IncludeGeometryLevels", u"[i: 2]"}});
  ASSERT_TRUE(Run(levels));
  EXPECT_EQ(Selected(levels), Picked({1, 3}));
  const CEntityKey colour = Select({{u"SelByLevel", u"false"}, {u"SelByColor", u"true"}, {u"SelColorRed", u"1"}});
  ASSERT_TRUE(Run(colour));
  EXPECT_EQ(Selected(colour), Picked({0, 2, 3}));
  // Member 3 is on level 2 and red: listed once.
  const CEntityKey both = Select({{u"IncludeGeometryLevels", u"[i: 2]"}, {u"SelByColor", u"true"}, {u"SelColorRed", u"1"}});
  ASSERT_TRUE(Run(both));
  EXPECT_EQ(Selected(both), Picked({0, 1, 2, 3}));
  // Level 2 gives members 1 and 3, red gives 0, 2 and 3: five hits joined end to end, four once
  // united.
  const std::vector<CEntityKey> raw = Members(OutputOf(both, ParameterId::Entities));
  EXPECT_EQ(raw.size(), 4u);
}

TEST_F(SelectPlanTest, OnlyTheChosenOutputIsNewAndTheTypeIsTheSources) {
  const CEntityKey plan = Select({});
  // The plan has not run: its outputs are laid out at creation, and a shared output is the same
  // key, not a copy.
  EXPECT_EQ(OutputOf(plan, ParameterId::Geometry), OutputOf(source, ParameterId::Geometry));
  EXPECT_EQ(OutputOf(plan, ParameterId::Surfaces), OutputOf(source, ParameterId::Surfaces));
  EXPECT_NE(OutputOf(plan, ParameterId::Entities), OutputOf(source, ParameterId::Entities));
  EXPECT_EQ(db.GetEntityTypeNumber(OutputOf(plan, ParameterId::Entities)), CollectionType::Entity);
  CEntityHolderR<CPlanBase> p(&db, plan, true);
  EXPECT_EQ(p->GetPlanType(), plan_test::kBarePlanType);
  EXPECT_EQ(p->GetStoredType(), CSelectPlan::kTypeNumber);
  ASSERT_EQ(p->Outputs().size(), 3u);
  EXPECT_TRUE(p->Outputs()[1].flag);
}

TEST_F(SelectPlanTest, ToleranceDefaultsToOneIn256AndTheTextCallsTheParameters) {
  const CEntityKey plan = Select({});
  CEntityHolderR<CPlanBase> p(&db, plan, true);
  EXPECT_EQ(p->FindParameter(ParameterId::SelColotTolerance).defaultExpression, CString(u"0.00390625"));
  const CString text = SelectionFunctionText();
  EXPECT_EQ(text.ToUtf8(),
            "entityList _ExpresssionEvaluator(const entityList& elInput){    entityList elResult;\t   elResult = "
            "union(elResult, SelByLevel() ? SelectByLevel(elInput, IncludeGeometryLevels()) : [e: ]);\t   elResult = "
            "union(elResult, SelByColor() ? SelectByColor(elInput, SelColorIndex(), SelColorRed(), SelColorGreen(), "
            "SelColorBlue(), SelColotTolerance()) : [e: ]);    return elResult;}");
}

TEST_F(SelectPlanTest, TextThatDoesNotCompileFailsWithAnEmptyOutput) {
  // The inner quotes make the value a string expression, so the parameter itself is well formed
  // and only the text it holds is broken.
  const CEntityKey plan = Select({{u"SelExpression", u"\"entityList _ExpresssionEvaluator(\""}});
  EXPECT_FALSE(Run(plan));
  EXPECT_TRUE(Selected(plan).empty());
}

TEST_F(SelectPlanTest, ChannelsOutOfRangeFailValidation) {
  // The defaults pass first, so each refusal below comes from the one value changed.
  EXPECT_TRUE(Validates(Select({})));
  EXPECT_FALSE(Validates(Select({{u"SelColorGreen", u"1.5"}})));
  EXPECT_FALSE(Validates(Select({{u"SelColorIndex", u"-1"}})));
}

TEST_F(SelectPlanTest, ColourButtonShowsTheChannels) {
  const CEntityKey plan = Select({{u"SelColorRed", u"1"}, {u"SelColorGreen", u"0.5"}, {u"SelColorBlue", u"0.25"}});
  CSelectPlanDlg dialog(&db, plan);
  EXPECT_EQ(dialog.PageTemplates(), std::vector<std::int32_t>{7266});
  // Each channel is scaled by 255 and cut to a whole number, red in the lowest byte: 1 gives ff,
  // 0.5 gives 127.5 and so 7f, 0.25 gives 63.75 and so 3f.
  EXPECT_EQ(dialog.GeneralPage().ColourButton(), 0x3f7fffu);
  // What a view's swatch asks for; the advanced page has no colour button.
  std::uint32_t shown = 0;
  // The cast looks the name up in the base page, since a ColourButton without arguments declared
  // in the derived page hides the base's overload.
  EXPECT_TRUE(static_cast<const CPlanBasePage&>(dialog.GeneralPage()).ColourButton(shown));
  EXPECT_EQ(shown, 0x3f7fffu);
  EXPECT_FALSE(dialog.AdvancedPage().ColourButton(shown));
}

}  // namespace
