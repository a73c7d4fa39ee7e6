#include "compute/PlanComputation.h"

#include <QFile>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "compute/KernelLibrary.h"
#include "support/ExamplePlan.h"
#include "support/Goldens.h"
#include "support/TestFolders.h"

namespace {

// Records what the window is asked to do.
class RecordingHost : public TComputationHost {
public:
  void ShowMessage(const QString& text) override { messages << text; }
  void StartCalculating() override { calls << "start"; }
  void StopCalculating() override { calls << "stop"; }
  void ShowProgress(int percent) override { progress.push_back(percent); }
  void KernelFinished() override { calls << "finished"; }
  bool WriteTempModel(const QString& fileName) override {
    calls << "model";
    return modelToWrite.isEmpty() || QFile::copy(modelToWrite, fileName);
  }
  void AttachPlanButtons(TMachiningData& plan) override {
    calls << "buttons";
    plan.Buttons = TPlanButtons{1, 1, "1"};
  }
  bool Confirm(const QString& question) override {
    questions << question;
    return answer;
  }
  QStringList messages, calls, questions;
  bool answer = true;
  std::vector<int> progress;
  QString modelToWrite;
};

// A plan list with an existing plan and a new one, computed through the stand-in kernel.
class StubKernelRun : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(library.Load(MILLROOK_STUB_KERNEL)) << library.Error().toStdString();
    qputenv("MILLROOK_STUB_RECORD", QFile::encodeName(home.Path("record.txt")));
    tools.SetCount(1);
    list.SetCount(2);
    for (int i = 1; i <= 2; ++i) list.ItemAt(i)->MachiningParams.BoundsMin = {0, 0, -12};
    existing = list.ItemAt(1);
    made = list.ItemAt(2);
    list.SetCurrentIndex(1);  // not the plan being made: the run must not go by the current index
  }
  void TearDown() override {
    qunsetenv("MILLROOK_STUB_SCRIPT");
    qunsetenv("MILLROOK_STUB_RECORD");
  }
  void Script(const QByteArray& text) {
    qputenv("MILLROOK_STUB_SCRIPT", QFile::encodeName(home.Write("script.txt", text)));
  }
  QStringList MacrosRun() const {
    QStringList macros;
    for (const QString& line : QString::fromUtf8(ReadBytes(home.Path("record.txt"))).split('\n'))
      if (line.startsWith("macro ")) macros << line.mid(6);
    return macros;
  }
  int Cancelled() const { return static_cast<int>(host.messages.count(kPlanCancelledMessage)); }

  TestHome home;
  TKernelLibrary library;
  TMachiningList list;
  TToolOffsets tools;
  RecordingHost host;
  TMachiningData* existing = nullptr;
  TMachiningData* made = nullptr;
};

TEST_F(StubKernelRun, AFinishedRunKeepsItsMovesAndGetsButtons) {
  Script("progress 5124 40\npoint 1 2 3 0\npoint 4 5 -20 1\npoint 7 8 9 5\nend\n");
  TPlanComputation run(library.Entry(), list, tools, host);
  ASSERT_TRUE(run.RunPlan(*made, true));
  ASSERT_EQ(made->PathCount(), 2);
  EXPECT_EQ(made->Move(0).CNCMovetype, TCNCMoveType::cncRapid);
  EXPECT_EQ(made->Move(1).EndV, (TVector3f{4, 5, -12}));  // raised to the plan's floor
  EXPECT_EQ(made->Move(1).CNCMovetype, TCNCMoveType::cncContourMove);
  EXPECT_EQ(made->Status, TStatus::stEnabled);
  EXPECT_EQ(host.calls, (QStringList{"model", "start", "stop", "finished", "buttons"}));
  EXPECT_EQ(host.progress, (std::vector<int>{0, 38}));  // the passes plan's 40 % within the whole run
  EXPECT_TRUE(host.messages.isEmpty());
  EXPECT_EQ(MacrosRun(), QStringList{run.OutputPath() + "temp_Raster.mco"});
  EXPECT_TRUE(run.OutputPath().startsWith(QDir::tempPath() + "/MillrookPRO-"));
  EXPECT_EQ(ReadBytes(home.Path("record.txt")).count("reply 0"), 1);
}

TEST_F(StubKernelRun, AFailedPlanRemovesOnlyThePlanMadeForTheRunOnce) {
  Script("status 5124 101\nsleep 5\nstatus 0 104\n");
  TPlanComputation run(library.Entry(), list, tools, host);
  EXPECT_FALSE(run.RunPlan(*made, true));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ItemAt(1), existing);
  EXPECT_EQ(host.messages.front(),
            "Could not create toolpath\rCheck all machining parameters are correct\reg, step-over, step-down, tool "
            "size\r\rCode: 5124");
  EXPECT_EQ(host.messages.size(), 1);  // the failure alone: the kernel's stop after it cancels nothing
  EXPECT_EQ(Cancelled(), 0);
  EXPECT_EQ(host.calls.count("stop"), 1);
}

// The kernel's errors before a failure (a tool catalogue it cannot open, say) are shown with it, so the user
// learns which value or file to mend; a later failure shows only its own.
TEST_F(StubKernelRun, AFailureShowsTheKernelsReasons) {
  Script("message 3 error: The tool library catalogue Shop cannot be used: The file /x/shop.db does not exist.\n"
         "status 5163 101\n");
  TPlanComputation run(library.Entry(), list, tools, host);
  EXPECT_FALSE(run.RunPlan(*made, false));
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_EQ(host.messages.front(),
            "Could not create toolpath\rCheck all machining parameters are correct\reg, step-over, step-down, tool "
            "size\r\rCode: 5163\rerror: The tool library catalogue Shop cannot be used: The file /x/shop.db does not "
            "exist.");
  host.messages.clear();
  Script("status 5124 101\n");
  EXPECT_FALSE(run.RunPlan(*existing, false));
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_TRUE(host.messages.front().endsWith("Code: 5124")) << host.messages.front().toStdString();
}

TEST_F(StubKernelRun, AFailedRecalculationKeepsThePlanForAnotherTry) {
  Script("point 1 1 1 1\nstatus 0 105\n");
  existing->Status = TStatus::stEnabled;
  TPlanComputation run(library.Entry(), list, tools, host);
  EXPECT_FALSE(run.RunPlan(*existing, false));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(existing->Status, TStatus::stReCalculate);
  EXPECT_EQ(existing->PathCount(), 1);  // what came before the failure stays
  EXPECT_TRUE(host.messages.front().startsWith("Could not create toolpath\rAn internal error occured\r"));
  EXPECT_FALSE(existing->Buttons);
}

TEST_F(StubKernelRun, ARunWithoutItsToolpathEndFailed) {
  Script("point 1 1 1 1\n");
  TPlanComputation run(library.Entry(), list, tools, host);
  EXPECT_FALSE(run.RunPlan(*made, true));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(host.messages, QStringList{kPlanCancelledMessage});
  EXPECT_FALSE(host.calls.contains("finished"));
}

TEST_F(StubKernelRun, AStopRequestBecomesTheProgressReply) {
  Script("until-stop 5124 5\n");
  TPlanComputation run(library.Entry(), list, tools, host);
  // Stop only once the kernel is reporting: a stop asked before the run starts is cleared by the run itself.
  std::function<void()> stopOnceRunning = [&] {
    if (host.progress.size() > 2) run.RequestStop();
    else QTimer::singleShot(10, stopOnceRunning);
  };
  QTimer::singleShot(10, stopOnceRunning);
  EXPECT_FALSE(run.RunPlan(*made, true));
  // Cancelled by the user: the plan stays with its parameters, marked for recalculation, with its buttons.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(made->Status, TStatus::stReCalculate);
  EXPECT_TRUE(made->Buttons);
  EXPECT_EQ(host.messages, QStringList{kPlanCancelledMessage});
  EXPECT_GT(host.progress.size(), 2u);  // the window kept handling events while the kernel ran
}

// A cancel while a slab runs that sends no progress (each slab is quicker than the kernel's poll) still ends
// the roughing: no further slab runs, and the plan stays marked for recalculation.
TEST_F(StubKernelRun, ACancelDuringAQuickSlabStopsTheRoughing) {
  Script("sleep 60\npoint 1 1 0 1\nend\n");
  made->MachiningType = TMachiningType::mtRasterRoughing;
  TMachiningParams& p = made->MachiningParams;
  p.BoundsMax.Z = 0;
  p.BoundsMin.Z = -12;
  p.RestAmount = 0;
  p.StepDown = 5;
  TPlanComputation run(library.Entry(), list, tools, host);
  // The stop comes once the first slab runs, however long the set-up before it takes on a busy machine.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (MacrosRun().isEmpty()) return;
    watch.stop();
    run.RequestStop();
  });
  watch.start(2);
  EXPECT_FALSE(run.RunPlan(*made, true));
  EXPECT_EQ(MacrosRun(), QStringList{run.OutputPath() + "temp_RasterRoughing0.mco"});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(made->Status, TStatus::stReCalculate);
  EXPECT_EQ(host.messages, QStringList{kPlanCancelledMessage});
  EXPECT_EQ(host.calls.count("stop"), 1);
}

// The bar runs once over the whole roughing: each slab's reports are placed within its third of the plan.
TEST_F(StubKernelRun, TheProgressRunsOnceOverAllSlabs) {
  Script("progress 5153 100\nprogress 5124 50\nend\n");
  made->MachiningType = TMachiningType::mtRasterRoughing;
  TMachiningParams& p = made->MachiningParams;
  p.BoundsMax.Z = 0;
  p.BoundsMin.Z = -12;
  p.RestAmount = 0;
  p.StepDown = 5;
  TPlanComputation run(library.Entry(), list, tools, host);
  ASSERT_TRUE(run.RunPlan(*made, true));
  EXPECT_EQ(host.progress, (std::vector<int>{0, 0, 15, 15, 34, 48, 48, 67, 81}));
}

// A plan whose program would be far too large is asked about with its expected size; No keeps the plan for
// its step-over to be changed, and nothing is computed.
TEST_F(StubKernelRun, AnUnreasonablyLargeProgramIsAskedAboutFirst) {
  Script("point 1 1 0 1\nend\n");
  TMachiningParams& p = made->MachiningParams;
  p.Description = "Fine raster";
  p.BoundsMin = {0, 0, -12};
  p.BoundsMax = {100, 60, 0};
  p.StepOverMM = 0.001;
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    host.messages.clear();
    host.answer = yes;
    host.questions.clear();
    TPlanComputation run(library.Entry(), list, tools, host);
    EXPECT_EQ(run.RunPlan(*made, true), yes);
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_EQ(host.questions[0], "The plan \"Fine raster\" would make an NC program of about 90 MB (step-over "
                                 "0.001 mm).\rDo you still wish to compute it?");
    EXPECT_EQ(MacrosRun().size(), yes ? 1 : 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(made->Status, yes ? TStatus::stEnabled : TStatus::stReCalculate);
    EXPECT_TRUE(host.messages.isEmpty());
    QFile::remove(home.Path("record.txt"));
  }
  // A step-over the machine needs is not asked about.
  p.StepOverMM = 0.5;
  host.questions.clear();
  TPlanComputation run(library.Entry(), list, tools, host);
  EXPECT_TRUE(run.RunPlan(*made, true));
  EXPECT_TRUE(host.questions.isEmpty());
}

// Each move the kernel streams is named once, from the kernel's mark and the way it goes: the kernel's ramp down
// straight after a rapid enters the stock, and so does any feed below the billet's top that goes down more than
// across, unless it is a cut going on from another: they are the plunges; the kernel's other ramps and leads are
// leads and its cutting moves cuts, a climb among them.
TEST_F(StubKernelRun, TheWaysDownIntoTheStockAreThePlunges) {
  Script("point 5 5 10 0\npoint 5 5 -4 1\npoint 5 6 -6 1\npoint 9 6 -6 2\npoint 9 7 -8 1\npoint 9 8 -7 1\n"
         "point 9 8 10 0\npoint 20 8 -3 2\npoint 22 8 -3 2\npoint 27 8 -4 1\npoint 27 8 -6 2\npoint 27 8 2 2\n"
         "point 27 8 1 2\nend\n");
  TPlanComputation run(library.Entry(), list, tools, host);
  ASSERT_TRUE(run.RunPlan(*made, true));
  std::vector<TMoveKind> kinds;
  for (int i = 0; i < made->PathCount(); ++i) kinds.push_back(made->Move(i).Kind);
  using K = TMoveKind;
  EXPECT_EQ(kinds, (std::vector<K>{K::Rapid, K::Plunge, K::Plunge, K::Cut, K::Plunge, K::Lead, K::Rapid, K::Plunge,
                                   K::Cut, K::Lead, K::Plunge, K::Cut, K::Cut}));
}

TEST_F(StubKernelRun, UnwritableTemporaryFilesRemoveTheNewPlan) {
  Script("end\n");
  {
    TPlanComputation run(library.Entry(), list, tools, host);
    QDir().mkpath(run.OutputPath() + "temp.stl");  // a folder where the model should go
    EXPECT_FALSE(run.RunPlan(*made, true));
    EXPECT_TRUE(host.messages.front().startsWith("Millrook PRO cannot create the temporary file: "));
    EXPECT_EQ(list.Count(), 1);
  }
  host.messages.clear();
  list.SetCount(2);
  TPlanComputation run(library.Entry(), list, tools, host);
  QDir().mkpath(run.OutputPath() + "temp_Raster.mco");
  EXPECT_FALSE(run.RunPlan(*list.ItemAt(2), true));
  EXPECT_EQ(host.messages, QStringList{"Could not create temp file: \r" + run.OutputPath() + "temp_Raster.mco\r\r"});
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(MacrosRun().isEmpty());
}

TEST_F(StubKernelRun, RasterRoughingRunsOneMacroPerSlab) {
  Script("point 1 1 0 1\nend\n");
  made->MachiningType = TMachiningType::mtRasterRoughing;
  TMachiningParams& p = made->MachiningParams;
  p.BoundsMax.Z = 0;
  p.BoundsMin.Z = -12;
  p.RestAmount = 0;
  p.StepDown = 5;
  TPlanComputation run(library.Entry(), list, tools, host);
  ASSERT_TRUE(run.RunPlan(*made, true));
  const QString out = run.OutputPath();
  EXPECT_EQ(MacrosRun(), (QStringList{out + "temp_RasterRoughing0.mco", out + "temp_RasterRoughing1.mco",
                                      out + "temp_RasterRoughing2.mco"}));
  const char* slabs[] = {"\"-5.0000\", \"0.0000\"", "\"-10.0000\", \"-5.0000\"", "\"-12.0000\", \"-10.0000\""};
  for (int level = 0; level < 3; ++level)
    EXPECT_TRUE(ReadBytes(out + QStringLiteral("temp_RasterRoughing%1.mco").arg(level)).contains(slabs[level]));
  EXPECT_EQ(made->PathCount(), 3);  // every run appends to the same plan
}

// A step-down of 0.0001 mm over 20 mm would be 200,000 kernel runs: refused before the first.
TEST_F(StubKernelRun, RoughingWithFarTooManySlabsIsRefused) {
  Script("end\n");
  made->MachiningType = TMachiningType::mtRasterRoughing;
  made->MachiningParams.BoundsMax.Z = 0;
  made->MachiningParams.BoundsMin.Z = -20;
  made->MachiningParams.RestAmount = 0;
  made->MachiningParams.StepDown = 0.0001;
  TPlanComputation run(library.Entry(), list, tools, host);
  EXPECT_FALSE(run.RunPlan(*made, true));
  EXPECT_TRUE(MacrosRun().isEmpty());
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_TRUE(host.messages[0].startsWith("Raster Roughing would need 200000 levels at a step-down of 0.0001 mm"))
      << host.messages[0].toStdString();
  EXPECT_EQ(list.Count(), 1);
}

// Each level is a kernel run: a roughing whose levels would take long says how long after the first, and goes on.
TEST_F(StubKernelRun, ALongRoughingSaysHowLongItWillTake) {
  Script("sleep 50\npoint 1 1 0 1\nend\n");
  made->MachiningType = TMachiningType::mtRasterRoughing;
  TMachiningParams& p = made->MachiningParams;
  p.BoundsMax.Z = 0;
  p.BoundsMin.Z = -12;
  p.RestAmount = 0;
  p.StepDown = 5;
  for (const double warnAfter : {0.1, 600.0}) {
    SCOPED_TRACE(warnAfter);
    host.messages.clear();
    TPlanComputation run(library.Entry(), list, tools, host);
    run.RoughingWarningSeconds = warnAfter;
    ASSERT_TRUE(run.RunPlan(*made, false));
    if (warnAfter > 1) {
      EXPECT_TRUE(host.messages.isEmpty());
      continue;
    }
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith("Raster Roughing runs 3 levels; the first took "))
        << host.messages[0].toStdString();
  }
}

TEST_F(StubKernelRun, AFailingSlabStopsTheRoughing) {
  Script("end\n---\nstatus 5124 101\nstatus 0 104\n");
  made->MachiningType = TMachiningType::mtRasterRoughing;
  made->MachiningParams.BoundsMax.Z = 0;
  made->MachiningParams.StepDown = 2;
  TPlanComputation run(library.Entry(), list, tools, host);
  EXPECT_FALSE(run.RunPlan(*made, true));
  EXPECT_EQ(MacrosRun().size(), 2);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(StubKernelRun, TheCombinationRunsRasterThenWaterline) {
  Script("end\n");
  made->MachiningType = TMachiningType::mtCombi;
  TMachiningParams& p = made->MachiningParams;
  p.StepOverMM = 0.7;
  p.MachiningDirection = TMachDir::mdOneWay;
  TPlanComputation run(library.Entry(), list, tools, host);
  ASSERT_TRUE(run.RunPlan(*made, true));
  const QString out = run.OutputPath();
  EXPECT_EQ(MacrosRun(), (QStringList{out + "temp_Combi1.mco", out + "temp_Combi2.mco"}));
  EXPECT_TRUE(ReadBytes(out + "temp_Combi1.mco").contains("\"0.0000\", \"46.0000\", \"0\""));
  const QByteArray waterline = ReadBytes(out + "temp_Combi2.mco");
  EXPECT_TRUE(waterline.contains("\"44.0000\", \"90.0000\", \"0.7000\""));  // angles, step-down = step-over
  EXPECT_TRUE(waterline.contains("\"5.0000\", \"1\"], bDisplayDialogs"));   // conventional milling
  EXPECT_EQ(p.AngleHi, 90);
  EXPECT_EQ(p.StepDown, 5);
  EXPECT_EQ(p.MachiningStyle, TMachStyle::msBiDir);
}

// The macros of the strategies that run more than one, as the computation writes them for the raster example
// with the 6 mm ball as tool 1: fixtures of the strategy guard.
TEST_F(StubKernelRun, RoughingAndCombinationMacrosMatchTheirGoldens) {
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
  tools.GetItemData(1).SetDiameter(6);
  const struct {
    TMachiningType type;
    QStringList macros;
  } strategies[] = {
      {TMachiningType::mtRasterRoughing,
       {"temp_RasterRoughing0.mco", "temp_RasterRoughing1.mco", "temp_RasterRoughing2.mco",
        "temp_RasterRoughing3.mco"}},
      {TMachiningType::mtCombi, {"temp_Combi1.mco", "temp_Combi2.mco"}},
  };
  for (const auto& s : strategies) {
    Script("end\n");
    made->MachiningType = s.type;
    made->MachiningParams = ExamplePlan();
    made->MachiningParams.ToolNum = 1;
    TPlanComputation run(library.Entry(), list, tools, host);
    run.Today = [] { return QDate(2026, 12, 15); };
    ASSERT_TRUE(run.RunPlan(*made, true));
    for (const QString& macro : s.macros) {
      QByteArray text = ReadBytes(run.OutputPath() + macro);
      text.replace(QFile::encodeName(run.OutputPath() + "temp.stl"), "/home/user/.local/share/Quarrow/temp.stl");
      EXPECT_TRUE(MatchesGolden(text, "macros/" + macro));
    }
  }
}

class ArcIngestion : public ::testing::Test {
protected:
  void SetUp() override {
    list.SetCount(1);
    plan = list.ItemAt(1);
    plan->MachiningParams.BoundsMin = {0, 0, -10};
    plan->MachiningParams.BoundsMax = {20, 20, 0};
    run.SetPlanUnderComputation(plan);
    run.ArcStepSize = 0.5;
  }
  TMachiningList list;
  TToolOffsets tools;
  RecordingHost host;
  TPlanComputation run{nullptr, list, tools, host};
  TMachiningData* plan = nullptr;
};

TEST_F(ArcIngestion, AnArcInsideTheBoundsStaysAnArc) {
  run.KernelArc(1, {15, 10, -1}, {10, 15, -1}, {10, 10, -1}, {0, 0, 1});
  ASSERT_EQ(plan->PathCount(), 2);
  EXPECT_EQ(plan->Move(0).EndV, (TVector3f{15, 10, -1}));
  EXPECT_EQ(plan->Move(1).CNCMovetype, TCNCMoveType::cncContourArc);
  EXPECT_EQ(plan->Move(1).CentreV, (TVector3f{10, 10, -1}));
  EXPECT_EQ(plan->Move(1).NormalV, (TVector3f{0, 0, 1}));
  run.KernelArc(0, {1, 1, 1}, {2, 2, 2}, {1, 2, 1}, {0, 0, 1});  // rapid arcs add nothing
  EXPECT_EQ(plan->PathCount(), 2);
}

TEST_F(ArcIngestion, AClosedArcBecomesTwoLines) {
  run.KernelArc(2, {5, 5, -1}, {5.002, 5.001, -1}, {4, 5, -1}, {0, 0, -1});
  ASSERT_EQ(plan->PathCount(), 2);
  EXPECT_EQ(plan->Move(1).CNCMovetype, TCNCMoveType::cncContourMove);
}

TEST_F(ArcIngestion, AnArcLeavingTheBoundsFollowsItsCurveInsteadOfItsChord) {
  // A half circle around (18, 10) that bulges past X = 20.
  run.KernelArc(1, {18, 5, -1}, {18, 15, -1}, {18, 10, -1}, {0, 0, 1});
  ASSERT_GT(plan->PathCount(), 10);
  for (int i = 0; i < plan->PathCount(); ++i) {
    const TCNCMove& m = plan->Move(i);
    EXPECT_EQ(m.CNCMovetype, TCNCMoveType::cncContourMove);
    const double radius = std::hypot(m.EndV.X - 18, m.EndV.Y - 10);
    EXPECT_NEAR(radius, 5, 1e-3) << i;  // on the arc, not on its chord at X = 18
  }
  EXPECT_EQ(plan->Move(plan->PathCount() - 1).EndV, (TVector3f{18, 15, -1}));
}

TEST_F(ArcIngestion, ClampsFollowTheImageReliefMode) {
  run.KernelLine(1, {-3, 25, -20});
  EXPECT_EQ(plan->Move(0).EndV, (TVector3f{-3, 25, -10}));
  run.BitmapMode = true;
  run.KernelLine(1, {-3, 25, -20});
  EXPECT_EQ(plan->Move(1).EndV, (TVector3f{0, 20, -10}));
  run.KernelArc(1, {18, 5, -1}, {18, 15, -1}, {18, 10, -1}, {0, 0, 1});
  for (int i = 2; i < plan->PathCount(); ++i) EXPECT_LE(plan->Move(i).EndV.X, 20);
  const int before = plan->PathCount();
  run.KernelLine(4, {1, 1, 1});  // a feed kind the program does not know
  EXPECT_EQ(plan->PathCount(), before);
}

TEST_F(ArcIngestion, AnArcRisingAboveTheTopStaysAnArc) {
  run.KernelArc(1, {5, 10, 0}, {15, 10, 0}, {10, 10, 0}, {0, 1, 0});  // a vertical half circle up to Z = 5
  ASSERT_EQ(plan->PathCount(), 2);
  EXPECT_EQ(plan->Move(1).CNCMovetype, TCNCMoveType::cncContourArc);
}

}  // namespace
