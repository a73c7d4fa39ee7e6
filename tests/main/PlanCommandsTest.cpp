/*
 * Drives the plan commands through a real computation object, with a stub library in place of the
 * kernel and a scripted window in place of the dialogs. A command asks the window for a type and
 * parameters, changes the list, and has the computation run the stub, whose streamed points become
 * the plan's moves. The list is shared by the commands and the computation, and the tests change
 * it, the tools and the window directly between commands. The kernel's script and the dialog's
 * answers must be set before the command that uses them.
 */
#include "compute/PlanCommands.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "base/IniFile.h"
#include "compute/KernelLibrary.h"
#include "support/BundledModelHost.h"
#include "support/TestFolders.h"

namespace {

// Two points are streamed, and the computation puts a tool selection in front of them, so a plan
// computed from this script has 3 moves, the count many tests look for.
constexpr const char* kComputes = "progress 5124 50\npoint 1 2 -1 0\npoint 4 5 -2 1\nend\n";
// A run that reports statuses and streams no point; the commands treat it as a refusal by the
// kernel.
constexpr const char* kFails = "status 5124 101\nstatus 0 104\n";

// The window as the plan commands see it: scripted answers of the chooser and the parameter dialog, fixed
// billet and model rules, and a record of what was shown.
class ScriptedWindow : public QuietComputationHost, public TPlanCommandHost {
public:
  // TComputationHost, whose messages the plan commands share
  void ShowMessage(const QString& text) override { QuietComputationHost::ShowMessage(text); }
  // The content comes from modelBytes so that a test can move the model by changing them, or have
  // the same bytes written again. A short write counts as a failure.
  bool WriteTempModel(const QString& fileName) override {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(modelBytes) == modelBytes.size();
  }
  // TPlanCommandHost
  std::optional<TMachiningType> ChoosePlanType() override { return chosen; }
  // The edit is applied even when the answer will be Cancel, which lets a test capture the
  // parameters the dialog was offered without making a plan. A view-only request skips the edit
  // but still uses up an answer. With no answer queued the dialog is cancelled.
  TParamEdit EditParams(const TParamEditRequest& request) override {
    captions << request.Caption + (request.ViewOnly ? " (view)" : "");
    TParamEdit answer{TParamEditResult::Cancel, request.Params};
    if (edit && !request.ViewOnly) edit(answer.Params);
    if (answers.empty()) return answer;
    answer.Result = answers.front();
    answers.pop_front();
    return answer;
  }
  void PlansChanged() override { ++refreshes; }
  // Succeeds whatever the box holds, as ModelBounds does, so these tests do not cover a rule
  // without a box.
  bool BilletBounds(TPlanBox& box) override {
    box = billet;
    return true;
  }
  bool ModelBounds(TPlanBox& box) override {
    box = model;
    return true;
  }
  // Worked out from fixed numbers and not from the billet member: X -2 .. 102, Y -4 .. 84, Z -15
  // .. -14.9. Changing billet in a test leaves this box as it is.
  TPlanBox BaseRasterBox() override { return BaseRasterBounds(100, 80, 12, 3, 2, 4); }
  bool ImageReliefMode() const override { return relief; }
  int CurrentTool() const override { return 2; }
  void SelectTool(int tool) override { selectedTool = tool; }
  void ShowCustomBounds(const TPlanBox& box) override {
    customShown = true;
    customBox = box;
  }
  void HideCustomBounds() override { customShown = false; }
  void SetPlanControlsEnabled(bool enabled) override { controlsEnabled = enabled; }

  QByteArray modelBytes = "the model as placed";
  std::optional<TMachiningType> chosen = TMachiningType::mtRaster;
  // Taken from the front, one for each dialog opened, so a test has to queue a new answer before
  // each command that opens one.
  std::deque<TParamEditResult> answers;
  // Stays in force for later dialogs until a test replaces it, unlike the answers, which are used
  // up.
  std::function<void(TMachiningParams&)> edit;
  TPlanBox billet{{0, 0, -12}, {100, 80, 0}};
  TPlanBox model{{10, 20, -12}, {60, 70, 0}};
  bool relief = false, customShown = false, controlsEnabled = true;
  TPlanBox customBox;
  int selectedTool = 0, refreshes = 0;
  QStringList captions;
};

class PlanCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // kernel entry to call.
    ASSERT_TRUE(library.Load(MILLROOK_STUB_KERNEL)) << library.Error().toStdString();
    qputenv("MILLROOK_STUB_RECORD", QFile::encodeName(home.Path("record.txt")));
    Script({kComputes});
    // The tests name tools 1 and 2, and these have to exist before a plan is computed with them.
    tools.SetCount(2);
    computation = std::make_unique<TPlanComputation>(library.Entry(), list, tools, window);
    commands = std::make_unique<TPlanCommands>(list, *computation, window);
  }
  void TearDown() override {
    // Environment variables belong to the process and not to the fixture, so they would still
    // point into this test's home when the next test starts.
    qunsetenv("MILLROOK_STUB_SCRIPT");
    qunsetenv("MILLROOK_STUB_RECORD");
  }
  // One stub run per kernel call, in order; the last repeats.
  void Script(std::initializer_list<const char*> runs) {
    QByteArray text;
    for (const char* run : runs) {
      if (!text.isEmpty()) text += "---\n";
      text += run;
    }
    // With the old record gone, one found later can only come from a run after this call.
    QFile::remove(home.Path("record.txt"));
    // The variable carries the path of the script file, not its text; Write returns that path.
    qputenv("MILLROOK_STUB_SCRIPT", QFile::encodeName(home.Write("script.txt", text)));
  }
  // Changes the working parameters new plans are made from.
  void Working(const std::function<void(TMachiningParams&)>& change) {
    // WorkingParams is changed through a local copy, which has no effect on new plans until it is
    // handed back.
    TMachiningParams params = commands->WorkingParams();
    change(params);
    commands->SetWorkingParams(params);
  }
  // Adds plans of the given types, each computed.
  void AddPlans(std::initializer_list<TMachiningType> types) {
    for (TMachiningType type : types) {
      window.chosen = type;
      // Assigned rather than appended, so answers left over from an earlier step cannot reach this
      // dialog. The window keeps the last type as its choice afterwards.
      window.answers = {TParamEditResult::OK};
      commands->AddPlan();
    }
  }

  TestHome home;
  TGuardBillet billetSize{100, 80, 12};
  TKernelLibrary library;
  TMachiningList list;
  TToolOffsets tools;
  ScriptedWindow window;
  // Declared last and in this order because members are destroyed in reverse: the commands go
  // first, then the computation they use, and only then the window, tools, list and library.
  std::unique_ptr<TPlanComputation> computation;
  std::unique_ptr<TPlanCommands> commands;
};

TEST_F(PlanCommandsTest, AddingComputesTheNewPlanFromTheWorkingParameters) {
  Working([](TMachiningParams& p) { p.ToolNum = 2; });
  AddPlans({TMachiningType::mtRaster});
  ASSERT_EQ(list.Count(), 1);
  const TMachiningData& plan = list.CurrentData();
  EXPECT_EQ(plan.MachiningType, TMachiningType::mtRaster);
  EXPECT_EQ(plan.Status, TStatus::stEnabled);
  EXPECT_EQ(plan.MachiningParams.Description, "Raster Finishing");
  EXPECT_EQ(plan.MachiningParams.StepOverPercent, 15);
  ASSERT_EQ(plan.PathCount(), 3);  // the tool selection, then the two streamed points
  EXPECT_EQ(plan.Move(0).CNCMovetype, TCNCMoveType::cncSelectTool);
  // The tool selection is stored as a move whose X holds the tool number.
  EXPECT_EQ(plan.Move(0).EndV.X, 2);
  EXPECT_EQ(window.selectedTool, 2);
  EXPECT_EQ(window.captions, QStringList{"Edit parameters for the new plan"});
}

TEST_F(PlanCommandsTest, CancellingTheChooserOrTheDialogMakesNoPlan) {
  window.chosen.reset();
  commands->AddPlan();
  window.chosen = TMachiningType::mtRaster;
  window.answers = {TParamEditResult::Cancel};
  commands->AddPlan();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(window.captions.size(), 1);  // the chooser's cancel never opened the dialog
}

TEST_F(PlanCommandsTest, ANewPlanThatFailsIsRemoved) {
  // The dialog is answered with OK here, so the plan does reach the kernel. A new plan that is
  // refused leaves the list again, whereas an existing one stays and is marked.
  Script({kFails});
  AddPlans({TMachiningType::mtRaster});
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(PlanCommandsTest, StrategyDefaultsOfANewPlan) {
  struct Case {
    TMachiningType type;
    bool relief;
    double percent;
    bool contact;
  };
  // Area clearing and raster roughing step over by 80 percent, the others by 15. Relief mode turns
  // contact on for the raster plan, but not for area clearing or the base raster.
  const Case cases[] = {{TMachiningType::mtAreaClear, true, 80, false},
                        {TMachiningType::mtRasterRoughing, false, 80, false},
                        {TMachiningType::mtRaster, true, 15, true},
                        {TMachiningType::mtCombi, false, 15, false},
                        {TMachiningType::mtBaseRaster, true, 15, false}};
  for (const Case& c : cases) {
    window.relief = c.relief;
    // Switched off before each case, so a true value seen in the dialog must have been set by the
    // command for that strategy.
    Working([](TMachiningParams& p) { p.ContactOnly = false; });
    window.chosen = c.type;
    TMachiningParams seen;
    // Captures what the dialog was offered; the Cancel queued below keeps the list empty.
    window.edit = [&](TMachiningParams& p) { seen = p; };
    window.answers = {TParamEditResult::Cancel};
    commands->AddPlan();
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(seen.StepOverPercent, c.percent);
    EXPECT_EQ(seen.ContactOnly, c.contact);
    EXPECT_EQ(seen.RestAmount, 0);
  }
}

TEST_F(PlanCommandsTest, RecalculatingAllWithOneFailingPlanKeepsEveryPlan) {
  AddPlans({TMachiningType::mtRaster, TMachiningType::mtWaterLine, TMachiningType::mtSpiral});
  ASSERT_EQ(list.Count(), 3);
  // One run for each plan in list order. The second is refused, and the third has to be computed
  // all the same, so a failure may not end the loop.
  Script({kComputes, kFails, kComputes});
  commands->ReCalcAll();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.ItemAt(1)->Status, TStatus::stEnabled);
  EXPECT_EQ(list.ItemAt(2)->Status, TStatus::stReCalculate);
  EXPECT_EQ(list.ItemAt(3)->Status, TStatus::stEnabled);
  EXPECT_EQ(list.ItemAt(2)->MachiningType, TMachiningType::mtWaterLine);
  EXPECT_EQ(list.ItemAt(3)->PathCount(), 3);
}

TEST_F(PlanCommandsTest, RecalculatingWithoutPlansSaysSo) {
  EXPECT_FALSE(commands->ReCalcPlan());
  EXPECT_EQ(window.messages, QStringList{kNoPlanToRecalculate});
}

TEST_F(PlanCommandsTest, RecalculatingTakesTheBoundsOfTheRuleAgain) {
  AddPlans({TMachiningType::mtRaster});
  // A reference into the list, so writing through it edits the plan itself, and the checks below
  // see the values the recalculation put there.
  TMachiningParams& params = list.CurrentData().MachiningParams;
  params.BoundaryStyle = TBoundaryStyle::bsModel;
  window.model = {{5, 6, -7}, {50, 60, 0}};
  ASSERT_TRUE(commands->ReCalcPlan());
  EXPECT_EQ(params.BoundsMin, (TVector3f{5, 6, -7}));
  // Custom bounds have no rule to be worked out by, so the typed corner must survive the
  // recalculation although the model's box differs from it.
  params.BoundaryStyle = TBoundaryStyle::bsCustom;
  params.BoundsMin = {1, 1, -1};
  ASSERT_TRUE(commands->ReCalcPlan());
  EXPECT_EQ(params.BoundsMin, (TVector3f{1, 1, -1}));
  EXPECT_EQ(list.CurrentData().PathCount(), 3);  // the old moves were cleared first
}

TEST_F(PlanCommandsTest, UpOnTheFirstAndDownOnTheLastDoNothing) {
  AddPlans({TMachiningType::mtRaster, TMachiningType::mtSpiral});
  // Positions in the list count from 1, so 1 is the first plan and Count() the last.
  list.SetCurrentIndex(1);
  commands->PlanUp();
  EXPECT_EQ(list.ItemAt(1)->MachiningType, TMachiningType::mtRaster);
  list.SetCurrentIndex(2);
  commands->PlanDown();
  EXPECT_EQ(list.ItemAt(2)->MachiningType, TMachiningType::mtSpiral);
  commands->PlanUp();
  EXPECT_EQ(list.ItemAt(1)->MachiningType, TMachiningType::mtSpiral);
  EXPECT_EQ(list.CurrentIndex(), 1);  // the current index moves with the plan
}

TEST_F(PlanCommandsTest, CheckButtonsCycleThePlanState) {
  AddPlans({TMachiningType::mtRaster});
  commands->CheckButtonClicked(1);
  EXPECT_EQ(list.ItemAt(1)->Status, TStatus::stDisabled);
  commands->CheckButtonClicked(1);
  EXPECT_EQ(list.ItemAt(1)->Status, TStatus::stEnabled);
  list.ItemAt(1)->Status = TStatus::stReCalculate;
  // Emptied so that the 3 moves found below must come from the recomputation and not from the
  // first one.
  list.ItemAt(1)->ClearPaths();
  commands->CheckButtonClicked(1);  // recomputes it
  EXPECT_EQ(list.ItemAt(1)->Status, TStatus::stEnabled);
  EXPECT_EQ(list.ItemAt(1)->PathCount(), 3);
}

// OK on an edited plan computes it with the edit, as OK on a new plan does; a plan the kernel then refuses stays
// in the list, marked for recalculation. Viewing changes nothing.
TEST_F(PlanCommandsTest, EditingComputesThePlanAgainAndViewingChangesNothing) {
  AddPlans({TMachiningType::mtRaster});
  window.edit = [](TMachiningParams& p) { p.Feed = 1234; };
  window.answers = {TParamEditResult::OK};
  // The scripted dialog applies the edit unless the request is view-only. The feed staying
  // different from 1234, despite the OK, shows that the command asked for a view.
  commands->ViewPlan();
  EXPECT_EQ(list.CurrentData().Status, TStatus::stEnabled);
  EXPECT_NE(list.CurrentData().MachiningParams.Feed, 1234);
  // Adding the plan has already left a record, which would otherwise satisfy the check that
  // EditPlan ran the kernel.
  QFile::remove(home.Path("record.txt"));
  window.answers = {TParamEditResult::OK};
  commands->EditPlan();
  EXPECT_EQ(list.CurrentData().Status, TStatus::stEnabled);
  EXPECT_EQ(list.CurrentData().MachiningParams.Feed, 1234);
  EXPECT_EQ(list.CurrentData().PathCount(), 3);
  EXPECT_TRUE(QFile::exists(home.Path("record.txt")));  // the kernel computed it
  EXPECT_EQ(list.Count(), 1);

  Script({kFails});
  window.edit = [](TMachiningParams& p) { p.Feed = 4321; };
  window.answers = {TParamEditResult::OK};
  commands->EditPlan();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.CurrentData().Status, TStatus::stReCalculate);
  EXPECT_EQ(list.CurrentData().MachiningParams.Feed, 4321);
}

TEST_F(PlanCommandsTest, ABaseRasterPlanLeavesTheWorkingBoundsAndContactAsTheyWere) {
  const TVector3f min{1, 2, -3}, max{4, 5, 6};
  // Both ways out of the dialog are tried, since the working parameters must come back whether or
  // not a plan is made.
  for (TParamEditResult answer : {TParamEditResult::OK, TParamEditResult::Cancel}) {
    Working([&](TMachiningParams& p) {
      p.BoundsMin = min;
      p.BoundsMax = max;
      // Set to true because a base raster plan has to be offered with contact off; only then does
      // finding it true again show that the old value returned.
      p.ContactOnly = true;
    });
    TMachiningParams seen;
    window.edit = [&](TMachiningParams& p) { seen = p; };
    window.chosen = TMachiningType::mtBaseRaster;
    window.answers = {answer};
    commands->AddPlan();
    EXPECT_EQ(commands->WorkingParams().BoundsMin, min);
    EXPECT_EQ(commands->WorkingParams().BoundsMax, max);
    EXPECT_TRUE(commands->WorkingParams().ContactOnly);
    // The plan itself worked on the cut model's floor: billet 100 x 80 with borders 2 and 4, floor -12 - 3.
    EXPECT_EQ(seen.BoundsMin, (TVector3f{-2, -4, -15}));
    EXPECT_EQ(seen.BoundsMax, (TVector3f{102, 84, -14.9f}));
    EXPECT_FALSE(seen.ContactOnly);
  }
  // Two rounds but one plan, as the second was cancelled.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.CurrentData().MachiningParams.BoundsMin, (TVector3f{-2, -4, -15}));
}

// Calculate works a base raster plan's box out again by its own rule, the cut model's floor over the billet and
// its border, never by the model's box, which leaves it no floor to machine; custom bounds stay as they are.
TEST_F(PlanCommandsTest, CalculateKeepsABaseRasterPlanOnTheFloor) {
  for (const TBoundaryStyle style : {TBoundaryStyle::bsBillet, TBoundaryStyle::bsModel, TBoundaryStyle::bsCustom}) {
    // Clearing also resets the working bounds, so it has to come before the style for this round
    // is set.
    commands->ClearPlans();
    Working([&](TMachiningParams& p) { p.BoundaryStyle = style; });
    window.chosen = TMachiningType::mtBaseRaster;
    window.answers = {TParamEditResult::OK};
    commands->AddPlan();
    ASSERT_EQ(list.Count(), 1);
    // The billet and model rounds show that the base raster rule takes the place of the style's
    // own box. The custom round gives the same numbers because the box made with the plan is kept.
    commands->ReCalcAll();
    EXPECT_EQ(list.CurrentData().MachiningParams.BoundsMin, (TVector3f{-2, -4, -15})) << int(style);
    EXPECT_EQ(list.CurrentData().MachiningParams.BoundsMax, (TVector3f{102, 84, -14.9f})) << int(style);
    EXPECT_EQ(list.CurrentData().Status, TStatus::stEnabled);
  }
}

TEST_F(PlanCommandsTest, CustomBoundsOfAnEditedPlanApplyToThatPlanOnly) {
  AddPlans({TMachiningType::mtRaster, TMachiningType::mtSpiral});
  list.SetCurrentIndex(1);
  const TMachiningParams before = list.ItemAt(1)->MachiningParams;
  window.edit = [](TMachiningParams& p) { p.Feed = 777; };
  // Custom ends the dialog without computing. The command then waits, with the plan controls off,
  // until CustomBoundsOK or CustomBoundsCancel is called.
  window.answers = {TParamEditResult::Custom};
  commands->EditPlan();
  EXPECT_TRUE(window.customShown);
  EXPECT_FALSE(window.controlsEnabled);
  commands->CustomBoundsCancel();  // leaves the plan as it was
  // The edited parameters are held apart from the plan while the window is open, so cancelling
  // needs nothing undone.
  EXPECT_EQ(list.ItemAt(1)->MachiningParams.Feed, before.Feed);
  EXPECT_EQ(list.ItemAt(1)->Status, TStatus::stEnabled);
  EXPECT_TRUE(window.controlsEnabled);

  // The first answer has been used up, but the edit is still set and gives the feed of 777 again.
  window.answers = {TParamEditResult::Custom};
  commands->EditPlan();
  const TPlanBox box{{3, 4, -5}, {30, 40, 0}};
  commands->CustomBoundsOK(box);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemAt(1)->MachiningParams.Feed, 777);
  EXPECT_EQ(list.ItemAt(1)->MachiningParams.BoundsMin, box.Min);
  EXPECT_EQ(list.ItemAt(1)->MachiningParams.BoundaryStyle, TBoundaryStyle::bsCustom);
  EXPECT_EQ(list.ItemAt(1)->Status, TStatus::stEnabled);  // computed with the edit and the box
  EXPECT_NE(list.ItemAt(2)->MachiningParams.BoundsMin, box.Min);
  EXPECT_FALSE(commands->AwaitingCustomBounds());
}

TEST_F(PlanCommandsTest, CustomBoundsOfANewPlanMakeItWhenConfirmed) {
  AddPlans({TMachiningType::mtRaster});
  const TMachiningParams existing = list.ItemAt(1)->MachiningParams;
  window.chosen = TMachiningType::mtSpiral;
  window.answers = {TParamEditResult::Custom};
  commands->AddPlan();
  EXPECT_EQ(list.Count(), 1);  // waits for the window
  const TPlanBox box{{3, 4, -5}, {30, 40, 0}};
  // The box confirmed here completes the plan begun by AddPlan. The first plan's bounds are
  // compared with a copy taken earlier, since the box may go only to the new one.
  commands->CustomBoundsOK(box);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemAt(2)->MachiningType, TMachiningType::mtSpiral);
  EXPECT_EQ(list.ItemAt(2)->MachiningParams.BoundsMax, box.Max);
  EXPECT_EQ(list.ItemAt(1)->MachiningParams.BoundsMax, existing.BoundsMax);

  window.answers = {TParamEditResult::Custom};
  commands->AddPlan();
  // The type is still the spiral from before; the pending plan is dropped and the two finished
  // ones remain.
  commands->CustomBoundsCancel();
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(PlanCommandsTest, RuleBoundsFromThePopupMarkThePlan) {
  AddPlans({TMachiningType::mtRaster});
  // The menu changes the current plan and the working parameters together. It only marks the plan,
  // so the new box takes effect in its moves at the next calculation.
  commands->ModelBoundsMenu();
  EXPECT_EQ(list.CurrentData().MachiningParams.BoundsMin, window.model.Min);
  EXPECT_EQ(commands->WorkingParams().BoundsMax, window.model.Max);
  EXPECT_EQ(list.CurrentData().MachiningParams.BoundaryStyle, TBoundaryStyle::bsModel);
  EXPECT_EQ(list.CurrentData().Status, TStatus::stReCalculate);
  commands->BilletBoundsMenu();
  EXPECT_EQ(list.CurrentData().MachiningParams.BoundsMax, window.billet.Max);
  EXPECT_EQ(commands->WorkingParams().BoundaryStyle, TBoundaryStyle::bsBillet);
}

TEST_F(PlanCommandsTest, ClearingRemovesEveryPlanAndResetsTheWorkingBounds) {
  AddPlans({TMachiningType::mtRaster, TMachiningType::mtSpiral});
  Working([](TMachiningParams& p) { p.BoundaryStyle = TBoundaryStyle::bsModel; });
  commands->ClearPlans();
  EXPECT_EQ(list.Count(), 0);
  // 2 is the number the scripted window gives as its current tool. The boundary style set before
  // the clearing still holds, so the bounds below are the model's.
  EXPECT_EQ(commands->WorkingParams().ToolNum, 2);
  EXPECT_EQ(commands->WorkingParams().BoundsMin, window.model.Min);
}

TEST_F(PlanCommandsTest, ALoadedListTakesTheWorkingBoundsUnlessItsOwnAreKept) {
  AddPlans({TMachiningType::mtRaster, TMachiningType::mtSpiral});
  // Custom bounds, which the recalculation that follows the load does not replace by a rule.
  list.ItemAt(1)->MachiningParams.BoundsMin = {11, 12, -13};
  list.ItemAt(2)->MachiningParams.BoundsMin = {21, 22, -23};
  for (int i = 1; i <= 2; ++i) list.ItemAt(i)->MachiningParams.BoundaryStyle = TBoundaryStyle::bsCustom;
  const QString file = home.Path("plans.mrp");
  ASSERT_TRUE(commands->SavePlans(file));
  // Set after saving, so the file holds two custom boxes while the working parameters follow the
  // billet.
  Working([](TMachiningParams& p) { p.BoundaryStyle = TBoundaryStyle::bsBillet; });
  // Loading does not change the file, so both rounds start from the same plans. Without keep, both
  // take the billet's corner 0, 0, -12; with it, each has its own corner again.
  for (bool keep : {false, true}) {
    commands->LoadPlanList(file, keep);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemAt(1)->MachiningParams.BoundsMin, (keep ? TVector3f{11, 12, -13} : window.billet.Min));
    EXPECT_EQ(list.ItemAt(2)->MachiningParams.BoundsMin, (keep ? TVector3f{21, 22, -23} : window.billet.Min));
    EXPECT_EQ(list.ItemAt(2)->Status, TStatus::stEnabled);  // every plan was computed
  }
}

// A plan list from disk is no dialog's: a plan in it at a feed or a spindle speed of 0 or below, which would cut
// with the spindle off or feed at F0, is refused as it is computed and stays marked; the plans beside it compute.
TEST_F(PlanCommandsTest, ALoadedPlanAtNoFeedOrSpeedIsRefusedAndStaysMarked) {
  const struct {
    const char* key;
    const char* value;
    const char* refusal;
  } cases[] = {
      {"Feed", "0", "Machining plan 2 (Spiral) has no feed rate: it needs a feed above 0"},
      {"Feed", "-5", "Machining plan 2 (Spiral) has no feed rate: it needs a feed above 0"},
      {"Speed", "0", "Machining plan 2 (Spiral) has no spindle speed: it needs a speed above 0"},
      {"Speed", "-3000", "Machining plan 2 (Spiral) has no spindle speed: it needs a speed above 0"},
  };
  AddPlans({TMachiningType::mtRaster, TMachiningType::mtSpiral});
  // The refusal quotes this description, so it is fixed here instead of relying on the strategy's
  // default name.
  list.ItemAt(2)->MachiningParams.Description = "Spiral";
  const QString file = home.Path("plans.mrp");
  ASSERT_TRUE(commands->SavePlans(file));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    IniFile ini(file);
    // Changes one key of the second plan directly in the saved file, as no dialog would let the
    // test do here; the first plan's section is left as it was.
    ini.WriteString("Params_2", c.key, c.value);
    ASSERT_TRUE(ini.UpdateFile());
    window.messages.clear();
    commands->LoadPlanList(file, true);
    ASSERT_EQ(list.Count(), 2);
    // Comparing the whole list shows that there is exactly one message and that the first plan
    // raised none.
    EXPECT_EQ(window.messages, QStringList{c.refusal});
    EXPECT_EQ(list.ItemAt(1)->Status, TStatus::stEnabled);
    EXPECT_EQ(list.ItemAt(2)->Status, TStatus::stReCalculate);
    // Both keys are put back above 0, so the next case has a single bad value and its message
    // cannot come from this one.
    ini.WriteString("Params_2", "Feed", "1200");
    ini.WriteString("Params_2", "Speed", "12000");
    ASSERT_TRUE(ini.UpdateFile());
  }
}

// A computed plan remembers what it was computed from: a change to its tool's shape, its box, the model as
// placed, the billet or its parameters finds it stale, and only those changes do; marking gives it the "?".
TEST_F(PlanCommandsTest, APlanIsStaleOnceWhatItWasComputedFromChanges) {
  struct Case {
    const char* change;
    std::function<void()> make;
    // Plan numbers, counted from 1, in the order StalePlans returns them.
    std::vector<int> stale;
  };
  // The changes are only stored here. Each one runs in the loop below, after tools, boxes and
  // plans have been put back to the same start.
  const Case cases[] = {
      {"nothing", [] {}, {}},
      {"tool 1's diameter", [this] { tools.GetItemData(1).SetDiameter(8); }, {1}},
      {"tool 1's type", [this] { tools.GetItemData(1).SetToolType(TCutterTypes::ctSlotMill); }, {1}},
      {"tool 1's length, flutes and name",
       [this] {
         // None of the three is among the things a plan is compared by, so it stays current.
         TToolData& tool = tools.GetItemData(1);
         tool.SetLength(80);
         tool.SetFluteLength(12);
         tool.SetDescription("renamed");
       },
       {}},
      {"tool 2's diameter", [this] { tools.GetItemData(2).SetDiameter(14); }, {2}},
      // Tool 2 moves up into tool 1's number, and plan 2's tool is gone.
      {"tool 1 deleted", [this] { tools.DestroyItem(1); }, {1, 2}},
      {"a third tool", [this] { tools.SetCount(3); }, {}},
      {"billet", [this] { billetSize = {100, 80, 20}; }, {1, 2}},
      {"model placed otherwise",
       [this] {
         window.modelBytes = "the model moved";
         // The flag has the model written again, and what counts then is its content: the same
         // bytes leave both plans current, as the next case shows.
         computation->TempModelDirty = true;
       },
       {1, 2}},
      {"model written again as it was", [this] { computation->TempModelDirty = true; }, {}},
      {"the billet rule's box", [this] { window.billet = {{0, 0, -12}, {104, 80, 0}}; }, {1}},
      {"the model rule's box", [this] { window.model = {{10, 20, -12}, {64, 70, 0}}; }, {2}},
      {"plan 2's step-over", [this] { list.ItemAt(2)->MachiningParams.StepOverMM = 0.7; }, {2}},
      {"plan 1 disabled, its tool changed",
       [this] {
         // Being disabled does not hide a plan from the search, so this one is found and its mark
         // replaces the disabled state.
         commands->CheckButtonClicked(1);
         tools.GetItemData(1).SetDiameter(8);
       },
       {1}},
      {"plan 1 marked already, its tool changed",
       [this] {
         // A marked plan already waits for recalculation and is not reported again.
         list.ItemAt(1)->Status = TStatus::stReCalculate;
         tools.GetItemData(1).SetDiameter(8);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // An earlier case may have deleted a tool or added a third, so the count is restored before
    // the types and diameters.
    tools.SetCount(2);
    tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    tools.GetItemData(1).SetDiameter(6);
    tools.GetItemData(2).SetToolType(TCutterTypes::ctSlotMill);
    tools.GetItemData(2).SetDiameter(10);
    billetSize = {100, 80, 12};
    window.billet = {{0, 0, -12}, {100, 80, 0}};
    window.model = {{10, 20, -12}, {60, 70, 0}};
    window.modelBytes = "the model as placed";
    computation->TempModelDirty = true;
    // The billet is asked for through a function, so a later change to billetSize is seen without
    // telling the computation.
    computation->Billet = [this] { return billetSize; };
    commands->ClearPlans();
    // Plan 1 uses tool 1 and the billet's box, plan 2 further down uses tool 2 and the model's
    // box. A change to one tool or one box can then make one plan stale and leave the other.
    Working([&](TMachiningParams& p) {
      p.ToolNum = 1;
      p.BoundaryStyle = TBoundaryStyle::bsBillet;
    });
    commands->ResetLocalBounds();
    // Set once more after the bounds were reset, so that plan 1 is on tool 1 even though the
    // window's current tool is 2.
    Working([](TMachiningParams& p) { p.ToolNum = 1; });
    AddPlans({TMachiningType::mtRaster});
    Working([&](TMachiningParams& p) {
      p.ToolNum = 2;
      p.BoundaryStyle = TBoundaryStyle::bsModel;
    });
    commands->ResetLocalBounds();
    Working([](TMachiningParams& p) { p.ToolNum = 2; });
    AddPlans({TMachiningType::mtSpiral});
    ASSERT_EQ(list.Count(), 2);
    // Freshly computed plans must start out current, or the result below could not be put down to
    // the change.
    ASSERT_TRUE(commands->StalePlans().empty());

    c.make();
    EXPECT_EQ(commands->StalePlans(), c.stale);
    // Taken after the change, because some cases alter a status themselves and the marking is to
    // be judged on its own.
    const TStatus before[] = {list.ItemAt(1)->Status, list.ItemAt(2)->Status};
    commands->MarkStalePlans();
    for (int i = 1; i <= 2; ++i) {
      const bool marked = std::find(c.stale.begin(), c.stale.end(), i) != c.stale.end();
      // A plan outside the stale list must keep the status it had, so marking may not touch its
      // neighbour.
      EXPECT_EQ(list.ItemAt(i)->Status, marked ? TStatus::stReCalculate : before[i - 1]) << "plan " << i;
    }
    EXPECT_TRUE(commands->StalePlans().empty());
  }
}

// A plan computed again after the change is no longer stale; the change is now what it was computed from.
TEST_F(PlanCommandsTest, RecalculatingAStalePlanMakesItCurrent) {
  Working([](TMachiningParams& p) { p.ToolNum = 2; });
  AddPlans({TMachiningType::mtRaster});
  tools.GetItemData(2).SetDiameter(14);
  ASSERT_EQ(commands->StalePlans(), std::vector<int>{1});
  commands->MarkStalePlans();
  // A click on a marked plan computes it instead of switching it off, and this renews what the
  // plan remembers.
  commands->CheckButtonClicked(1);
  EXPECT_EQ(list.ItemAt(1)->Status, TStatus::stEnabled);
  EXPECT_TRUE(commands->StalePlans().empty());
  EXPECT_EQ(list.ItemAt(1)->ComputedFrom->ToolDiameter, 14);
}

}  // namespace
