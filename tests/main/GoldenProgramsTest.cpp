// The NC program of every strategy the window offers, on the bundled model and on a model made here, written
// by the batch run through the LinuxCNC post and compared with the golden programs in
// tests/data/main/golden_programs (their README says when they may be written again). A change that is meant
// to keep toolpaths leaves every program as it was; numbers may differ by one unit of their last printed digit,
// as another processor's rounding may make them.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "compute/StrategyTable.h"
#include "model/MachiningTypes.h"
#include "support/GoldenPrograms.h"
#include "support/ModelFixtures.h"
#include "support/TestFolders.h"
#include "tests/support/ProgramJudge.h"

namespace {

// A plate with a dome and a flat-topped boss, as one height field over 40 x 30 mm sampled each millimetre:
// slopes, a flat floor, a flat top and walls.
QByteArray DomeAndBossOnPlate() {
  const auto height = [](double x, double y) {
    const double r = std::hypot(x - 14.0, y - 15.0);
    double z = r < 10.0 ? std::sqrt(100.0 - r * r) : 0.0;
    if (x >= 27.0 && x <= 35.0 && y >= 9.0 && y <= 21.0) z = std::max(z, 7.0);
    return static_cast<float>(z);
  };
  TAffineVectorList triangles;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 30; ++j) {
      const TVector3f a{float(i), float(j), height(i, j)}, b{float(i + 1), float(j), height(i + 1, j)},
          c{float(i + 1), float(j + 1), height(i + 1, j + 1)}, d{float(i), float(j + 1), height(i, j + 1)};
      triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
  return TextStl(triangles, "solid dome_and_boss");
}

struct GoldenModel {
  const char* name;
  // The model's file in the job's folder, written there.
  QString (*write)(const TestHome& home, const QString& folder);
  int scale;
  double billet[3];
};

QString WriteBundledBlock(const TestHome&, const QString& folder) {
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", folder + "/model.stl");
  return folder + "/model.stl";
}

QString WriteDomeAndBoss(const TestHome& home, const QString& folder) {
  return home.Write(QDir(home.Path()).relativeFilePath(folder + "/model.stl"), DomeAndBossOnPlate());
}

// Coarse jobs: the bundled block at 30 %, the made model at 60 %, each in a billet a little wider and as deep
// as the model, as the bundled project has it: the plan's lowest level is the model's base, which base raster
// machines (the made model's plate; the block's border is narrower than the cutter, so it has none).
const GoldenModel kGoldenModels[] = {
    {"SteppedBlock", WriteBundledBlock, 30, {34, 22, 16.5}},
    {"DomeAndBoss", WriteDomeAndBoss, 60, {28, 22, 6}},
};

// The bundled project with one plan of `strategy` on `model`, posted through LinuxCNC's post.
QString WriteJob(const TestHome& home, const QString& folder, TMachiningType strategy, const GoldenModel& model) {
  QDir().mkpath(folder);
  model.write(home, folder);
  const QString project = folder + "/job.MK3";
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.MK3", project);
  QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
  IniFile ini(project);
  ini.WriteString("FILES", "LASTFILEOPENED", "model.stl");
  ini.WriteBool("FILES", "NATIVEOUTPUT", false);
  ini.WriteString("FILES", "LASTPOSTNAME", "LinuxCNC - RS274/NGC controls, metric");
  ini.WriteInteger("MODEL", "SCALE", model.scale);
  const char* billet[3] = {"BILLETX", "BILLETY", "BILLETZ"};
  for (int k = 0; k < 3; ++k) ini.WriteFloat("BILLET", billet[k], model.billet[k]);
  ini.WriteInteger("MachiningList", "Type_1", static_cast<int>(strategy));
  ini.WriteString("Params_1", "Description", StrategyOf(strategy).DisplayName());
  ini.WriteFloat("Params_1", "StepOverMM", 5);
  ini.WriteFloat("Params_1", "StepDown", 4);
  // The billet's box, as its rule works it out from the model placed in it.
  ini.WriteInteger("Params_1", "BoundaryStyle", 0);
  EXPECT_TRUE(ini.UpdateFile());
  return project;
}

// The batch run of `project` at `threads` threads, as a user starts it without a display; its program, or
// empty when it failed (the failure is the test's).
QByteArray RunBatch(const QString& project, const char* threads) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  environment.insert("MILLROOK_THREADS", threads);
  program.setProcessEnvironment(environment);
  program.start(MILLROOK_PROGRAM, {project});
  const bool finished = program.waitForFinished(600000);
  EXPECT_TRUE(finished && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
      << program.readAllStandardError().toStdString();
  return ReadBytes(QFileInfo(project).path() + "/job.ngc");
}

std::string StrategyName(TMachiningType strategy) {
  QString name = StrategyOf(strategy).DisplayName();
  name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
  return name.toStdString();
}

// Every strategy the window offers.
std::vector<TMachiningType> Strategies() {
  std::vector<TMachiningType> types;
  for (const TStrategy& strategy : kStrategyTable) types.push_back(strategy.Type);
  return types;
}

class GoldenProgram : public ::testing::TestWithParam<std::tuple<TMachiningType, GoldenModel>> {};

TEST_P(GoldenProgram, IsWrittenAsBefore) {
  const auto& [strategy, model] = GetParam();
  TestHome home;
  const QString folder = home.Path("job");
  const QByteArray program = RunBatch(WriteJob(home, folder, strategy, model), "2");
  ASSERT_FALSE(program.isEmpty());
  const QString golden = QString::fromStdString(StrategyName(strategy) + "_" + model.name + ".ngc");
  EXPECT_TRUE(MatchesGoldenProgram(ComparableProgram(program, folder), "golden_programs/" + golden));
}

// Each golden program runs its job on a control: tool 1 (the bundled project's default 6 mm ball) with its
// length applied, at the plan's 12000 rpm, its cutting feed of 1200 and the plunge rate of 100, inside the
// billet with the cutter's radius past its sides (and the links between passes, which turn within half the
// step-over of 5 mm beyond that) and no higher than the safe height of 5 mm. The block's base is narrower than
// the cutter, so base raster makes no cut there.
TEST_P(GoldenProgram, RunsItsJobOnTheControl) {
  if (!program_judge::InterpreterPresent()) GTEST_SKIP() << program_judge::Verdict{true, {}};
  const auto& [strategy, model] = GetParam();
  program_judge::Job job;
  job.tools = {{1, 6, 31.25}, {2, 10, 47.5}};
  program_judge::Box box;
  box.min = {0, 0, -model.billet[2]};
  box.max = {model.billet[0], model.billet[1], 5};
  const bool noBase = strategy == TMachiningType::mtBaseRaster && std::string(model.name) == "SteppedBlock";
  job.plans = {{StrategyOf(strategy).DisplayName().toStdString(), "START Plan: ", 1, 12000,
                {1200, 100}, box.Grown(3 + 2.5, 3 + 2.5, 0), !noBase}};
  const QString golden = QString::fromStdString(StrategyName(strategy) + "_" + model.name + ".ngc");
  const program_judge::Verdict verdict =
      program_judge::JudgeProgram(QFile::encodeName(TestData("golden_programs/" + golden)).toStdString(), job);
  EXPECT_TRUE(verdict.Passed()) << verdict;
}

INSTANTIATE_TEST_SUITE_P(Strategies, GoldenProgram,
                         ::testing::Combine(::testing::ValuesIn(Strategies()), ::testing::ValuesIn(kGoldenModels)),
                         [](const auto& info) {
                           return StrategyName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// The comparison passes another processor's rounding of a last digit and nothing more.
TEST(GoldenProgramComparison, PassesALastDigitsRoundingAndCatchesAnyOtherChange) {
  const QByteArray golden = "G0 X36.1947 Y-0.0001\nG1 Z2.9092 F1200.0\nM30\n";
  const struct {
    const char* actual;
    bool same;
  } cases[] = {
      {"G0 X36.1947 Y-0.0001\nG1 Z2.9092 F1200.0\nM30\n", true},
      {"G0 X36.1948 Y0.0000\nG1 Z2.9091 F1200.1\nM30\n", true},
      {"G0 X36.1949 Y-0.0001\nG1 Z2.9092 F1200.0\nM30\n", false},  // two units
      {"G0 X36.195 Y-0.0001\nG1 Z2.9092 F1200.0\nM30\n", false},   // another format
      {"G1 X36.1947 Y-0.0001\nG1 Z2.9092 F1200.0\nM30\n", false},  // a word
      {"G0 X36.1947 Y-0.0001\nG1 Z2.9092 F1200.0\n", false},        // a line less
      {"G0 X36.1947 Y-0.0001\nG1 Z2.9092 F1200.0\nM30\nM30\n", false},
      {"G0 X36.1947\nG1 Z2.9092 F1200.0\nM30\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<bool>(SameProgram(golden, c.actual)), c.same) << c.actual;
  EXPECT_EQ(SameProgram(golden, "G0 X36.1947 Y-0.0001\nG1 Z2.9095 F1200.0\nM30\n").message(),
            std::string("line 2: expected \"G1 Z2.9092 F1200.0\", got \"G1 Z2.9095 F1200.0\""));
  // What differs from run to run goes; the rest stays.
  EXPECT_EQ(ComparableProgram("; /tmp/run/job.stl\r\n; Written by Millrook PRO on 1 Jan 2026 at 10:00:00\r\nG21\r\n",
                              "/tmp/run"),
            QByteArray("; <job>/job.stl\nG21\n"));
}

// The kernel's threads share out its work, never its results: at other thread counts the program is the golden
// one written at two. Area clearance's levels are shared out; corner offset's rings on the made model are
// several fronts (the dome's foot and the boss's), each ring's split queries asked ahead on every core.
TEST(GoldenProgramThreads, IsTheGoldenOneAtOtherThreadCounts) {
  const struct {
    TMachiningType strategy;
    std::vector<const char*> threads;
  } cases[] = {
      {TMachiningType::mtAreaClear, {"1", "5"}},
      {TMachiningType::mtCornerOffset, {"1", "8"}},
  };
  for (const auto& c : cases)
    for (const char* threads : c.threads) {
      SCOPED_TRACE(StrategyName(c.strategy) + " at " + threads + " threads");
      TestHome home;
      const QString folder = home.Path("job");
      const QByteArray program = RunBatch(WriteJob(home, folder, c.strategy, kGoldenModels[1]), threads);
      ASSERT_FALSE(program.isEmpty());
      const QString golden = QString::fromStdString(StrategyName(c.strategy) + "_" + kGoldenModels[1].name + ".ngc");
      EXPECT_TRUE(MatchesGoldenProgram(ComparableProgram(program, folder), "golden_programs/" + golden, false));
    }
}

}  // namespace
