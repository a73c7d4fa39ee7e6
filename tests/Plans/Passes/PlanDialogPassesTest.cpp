// The pass plan dialogs as models: their pages by plan type, the tool page, and the area clearance and core
// roughing sheets' surface-trimming page and profile step-in question.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Plans/Tools/CutterPage.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "UI/PlanDialogLinking.h"
#include "UI/PlanDialogPasses.h"
#include "Plans/Passes/PlanarPatchPlan.h"
#include "Runtime/Messages.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;
using Numbers = std::vector<std::int32_t>;

// Checks the dialogs that CreatePlanDialog builds for pass plans: which page templates appear as
// tabs and as extra pages, and what DoModal returns. Each test stores a plan in the fixture's
// database, with parameter defaults written before a dialog is opened on it, then compares page
// numbers, return values or logged errors. The step-in cases use a dialog subclass that answers
// the yes/no question itself, so both answers can be driven without a screen.
class PlanDialogPassesTest : public PlanDatabaseTest {
protected:
  // These registrations must come before a plan is created. Googletest builds a new fixture for
  // each test, so they run repeatedly in one process and have to tolerate that.
  PlanDialogPassesTest() {
    RegisterGridPassesPlanEntities();
    RegisterPlanarPatchPlan();
    RegisterCutterPage();
  }

  // Overrides go in as default expressions, so numbers and switches are both given as text, such
  // as "2" or "true". A rejected expression marks the test failed and prints the parameter id, but
  // the key is still returned.
  CEntityKey Plan(std::int32_t type, std::initializer_list<std::pair<ParameterId, const char16_t*>> values = {}) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) {
      for (const auto& [id, text] : values) EXPECT_TRUE(p.SetDefaultExpression(id, text)) << id;
    });
    return plan;
  }

  // Keeps the order of the pages, so comparing the result also pins the order in which they are
  // listed.
  static Numbers Of(const std::vector<CPlanBasePage*>& pages) {
    Numbers numbers;
    for (const CPlanBasePage* page : pages) numbers.push_back(page->TemplateNumber());
    return numbers;
  }
};

TEST_F(PlanDialogPassesTest, PagesByPlanType) {
  struct Case {
    std::int32_t type;
    Numbers tabs, extra;
  };
  // Both lists must match exactly, order included. Types 5133 and 5132 show how little may differ:
  // 5132 adds the cutter page 7249 as a tab and lacks the extra page 6707.
  const Case cases[] = {
      {5124, {7249, 6966, 7256}, {7245, 6703, 6968}},
      {5145, {7249, 6966, 7256}, {7245, 6703, 6968}},  // plunge roughing is stored as a raster plan
      {5144, {7249, 6739, 7256}, {7245, 7021, 6703, 6968}},
      {5143, {7249, 6733, 7256}, {7245, 6703, 6968}},
      {5138, {7249, 7014, 7256}, {}},
      {5171, {7249, 7247, 7256}, {7245, 7246, 6703, 6968}},
      {5135, {7249, 7078, 7256}, {6708, 6703, 6968, 6707}},
      {5180, {7243}, {}},
      {5207, {7259}, {}},
      {5174, {7249, 7084, 7255, 6714, 7256}, {7254, 6712, 6711, 6710, 6968, 6707}},
      {5173, {7249, 7083, 7240, 6714, 7268, 7256}, {7254, 6712, 6711, 6710, 6968}},
      {5178, {7249, 7244, 7240, 7256}, {6968}},
      {5216, {7249, 7540, 7240, 6714, 7268, 7256}, {7254, 6712, 6711, 6710, 6968}},
      {5179, {7263, 7256}, {}},
      {5177, {7249, 7242}, {6703, 6968}},
      {5133, {7079, 7256}, {6705, 6703, 6968, 6707}},
      {5132, {7249, 7079, 7256}, {6705, 6703, 6968}},
      {5189, {7079, 7256}, {6705, 6703, 6968}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::unique_ptr<CPlanBaseDlg> dialog = CreatePlanDialog(&db, Plan(c.type));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Of(dialog->Tabs()), c.tabs);
    EXPECT_EQ(Of(dialog->ExtraPages()), c.extra);
    for (const CPlanBasePage* page : dialog->Tabs()) {
      const auto* cutter = dynamic_cast<const CCutterPage*>(page);
      // Ties class and number both ways: a 7249 page must be a CCutterPage, and a page with
      // another number must not be one.
      EXPECT_EQ(cutter != nullptr, page->TemplateNumber() == 7249);
      if (cutter) {
        EXPECT_FALSE(cutter->HolderCheck());
      }
    }
  }
}

// Answers the step-in question as a user at the screen would, and counts the questions.
template <class Dialog>
class AnsweringDialog : public Dialog {
public:
  AnsweringDialog(CEntityDatabase* database, CEntityKey plan, bool answer) : Dialog(database, plan), answer_(answer) {}
  int questions = 0;

protected:
  bool AskYesNo(const CString& question) override {
    ++questions;
    EXPECT_EQ(question, LoadResourceString(MessageId::StepInQuestion));
    return answer_;
  }

private:
  bool answer_;
};

TEST_F(PlanDialogPassesTest, AreaSheetsDropTheSurfaceTrimmingPageWhenNotTrimming) {
  for (const std::int32_t type : {5173, 5216}) {
    for (const bool trim : {false, true}) {
      SCOPED_TRACE(type);
      const std::unique_ptr<CPlanBaseDlg> dialog =
          CreatePlanDialog(&db, Plan(type, {{ParameterId::EnableTrimToSurfaces, trim ? u"true" : u"false"}}));
      EXPECT_EQ(dialog->DoModal(), 1);
      EXPECT_EQ(dialog->Tabs().size(), trim ? 6u : 5u);
      const Numbers tabs = Of(dialog->Tabs());
      // Page 7268 is the one that goes: with trimming off, both types drop from six tabs to five
      // while the five extra pages stay.
      EXPECT_EQ(std::find(tabs.begin(), tabs.end(), 7268) != tabs.end(), trim);
      EXPECT_EQ(dialog->ExtraPages().size(), 5u);
    }
  }
}

TEST_F(PlanDialogPassesTest, AStepInBelowTheMinimumOffsetIsQuestioned) {
  struct Case {
    const char16_t* adaptive;
    const char16_t* minOffset;
    bool answer;
    int questions;
    // 1 when the dialog is accepted, 2 when a no refuses it. Cases without a question expect 1
    // although their answer is false.
    int result;
  };
  // The step-in difference is 2: a minimum offset equal to it is questioned.
  for (const Case& c : {Case{u"true", u"2", false, 1, 2}, Case{u"true", u"2", true, 1, 1},
                        Case{u"true", u"1.9", false, 0, 1}, Case{u"false", u"5", false, 0, 1}}) {
    SCOPED_TRACE(CString(c.adaptive).ToUtf8() + " " + CString(c.minOffset).ToUtf8());
    // The first case logs the declined message and the second expects none, so lines left over
    // from an earlier case would upset the check.
    log.Clear();
    AnsweringDialog<CAreaClearancePassesDlg> dialog(
        &db, Plan(5173, {{ParameterId::AdaptiveStepdown, c.adaptive}, {ParameterId::AdaptiveStepDownDiff, u"2"}, {ParameterId::MinOffset, c.minOffset}}), c.answer);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.questions, c.questions);
    bool declined = false;
    for (const CString& line : ErrorLines())
      declined = declined || line.Find(LoadResourceString(MessageId::StepInDeclined)) >= 0;
    EXPECT_EQ(declined, c.result == 2);
  }
  // Unattended, the box's default button answers yes.
  const std::unique_ptr<CPlanBaseDlg> unattended =
      CreatePlanDialog(&db, Plan(5216, {{ParameterId::AdaptiveStepdown, u"true"}, {ParameterId::AdaptiveStepDownDiff, u"2"}, {ParameterId::MinOffset, u"3"}}));
  EXPECT_EQ(unattended->DoModal(), 1);
}

}  // namespace
