// The program itself runs the bundled project in batch, with no display, once for each strategy that computes,
// and LinuxCNC's interpreter rs274 takes every program it writes: no error, every feed word above 0, the tool
// change and the spindle start before the first cut, and every cutting move inside the billet grown by the
// cutter's radius and no higher than the safe height. With the plan's boundary inside the billet, as car mode
// sets it, no traverse ends in stock that the moves before it have not cut, and every feed down into the stock
// from a traverse runs at the project's plunge rate.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "model/MachiningTypes.h"
#include "support/Rs274.h"
#include "support/StockMeeting.h"
#include "support/TestFolders.h"

namespace {

constexpr double kBillet[3] = {110, 70, 55};  // examples/stepped_block.MK3
constexpr double kCutterRadius = 3;           // its default 6 mm ball
// Its safe height over the billet's top: ramps and leads into the stock begin no higher, since the kernel
// knows no other height clear of the billet.
constexpr double kSafeHeight = 5;
// The project's plunge rate (PLUNGERATE, none given: 100 mm/min), below its plan's feed of 1200.
constexpr double kPlungeRate = 100;

// A job as car mode sets one up: the plan's boundary is the model's box (100 x 60, centred) grown by a border
// and stays well inside the billet.
struct InsideJob {
  double billet[3] = {130, 90, 55};
  double bounds[4] = {10, 120, 10, 80};  // X from, to; Y from, to
};

// The bundled project and its model copied into `folder`, its one plan of the given strategy; `inside` replaces
// its billet and the plan's bounds, which cover the whole billet.
QString BundledProject(const QString& folder, TMachiningType strategy, const InsideJob* inside = nullptr) {
  QDir().mkpath(folder);
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", folder + "/stepped_block.stl");
  const QString project = folder + "/stepped_block.MK3";
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.MK3", project);
  QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
  IniFile ini(project);
  ini.WriteInteger("MachiningList", "Type_1", static_cast<int>(strategy));
  ini.WriteString("Params_1", "Description", TMachiningTypeNames[static_cast<std::size_t>(strategy)]);
  if (inside) {
    const char* billet[3] = {"BILLETX", "BILLETY", "BILLETZ"};
    for (int k = 0; k < 3; ++k) ini.WriteFloat("BILLET", billet[k], inside->billet[k]);
    const char* bounds[4] = {"MinX", "MaxX", "MinY", "MaxY"};
    for (int k = 0; k < 4; ++k) ini.WriteFloat("Params_1", bounds[k], inside->bounds[k]);
  }
  EXPECT_TRUE(ini.UpdateFile());
  return project;
}

struct BatchResult {
  int exitCode = -1;
  QString output, errors;
};

// The program as a user starts it on a machine without a display.
BatchResult RunBatch(const QString& project) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  program.setProcessEnvironment(environment);
  program.start(MILLROOK_PROGRAM, {project});
  BatchResult result;
  if (!program.waitForFinished(600000)) return result;
  result.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  result.output = QString::fromLocal8Bit(program.readAllStandardOutput());
  result.errors = QString::fromLocal8Bit(program.readAllStandardError());
  return result;
}

// The batch run of the bundled project with one strategy, its program judged as a control takes it.
void ExpectRs274RunsTheBatchProgram(TMachiningType strategy) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "LinuxCNC's rs274 is not available: scripts/setup.sh unpacks it into "
                                << Rs274Place().toStdString();
  TestHome home;
  const QString name = TMachiningTypeNames[static_cast<std::size_t>(strategy)];
  const QString folder = home.Path(QString::number(static_cast<int>(strategy)));
  const BatchResult run = RunBatch(BundledProject(folder, strategy));
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_EQ(run.output, "MillrookPRO: Computing machining plan 1 of 1: " + name + "\nMillrookPRO: Written " + folder +
                            "/stepped_block.fnc\n");

  const QString program = folder + "/stepped_block.fnc";
  const QString text = QString::fromLatin1(ReadBytes(program));
  static const QRegularExpression feedWord(QStringLiteral("F(-?[0-9.]+)"));
  int feeds = 0;
  for (const QRegularExpressionMatch& m : feedWord.globalMatch(text)) {
    EXPECT_GT(m.captured(1).toDouble(), 0) << m.captured(0).toStdString();
    ++feeds;
  }
  EXPECT_GT(feeds, 0);

  const Interpretation interpreted = controller->Run(program, folder, 60);
  EXPECT_EQ(interpreted.exitCode, 0);
  EXPECT_EQ(interpreted.errors.trimmed(), "executing");
  qsizetype firstCut = 0;
  while (firstCut < interpreted.calls.size() && interpreted.calls[firstCut] != "STRAIGHT_FEED" &&
         interpreted.calls[firstCut] != "ARC_FEED")
    ++firstCut;
  ASSERT_LT(firstCut, interpreted.calls.size());
  for (const char* call : {"CHANGE_TOOL", "SET_SPINDLE_SPEED", "START_SPINDLE_CLOCKWISE"}) {
    const qsizetype at = interpreted.calls.indexOf(call);
    EXPECT_TRUE(at >= 0 && at < firstCut) << call;
  }
  for (int k = 0; k < 3; ++k) {
    const double low = k == 2 ? -kBillet[2] : -kCutterRadius;
    const double high = k == 2 ? kSafeHeight : kBillet[k] + kCutterRadius;
    EXPECT_GE(interpreted.cuts.min[k], low - 1e-3) << "axis " << k;
    EXPECT_LE(interpreted.cuts.max[k], high + 1e-3) << "axis " << k;
  }
}

class BatchProgramOfEveryStrategy : public ::testing::TestWithParam<TMachiningType> {};

TEST_P(BatchProgramOfEveryStrategy, ComputesAProgramThatRs274Runs) { ExpectRs274RunsTheBatchProgram(GetParam()); }

// The kernel is given the model and the boundary, not the billet: a lead-in past the model must still not be
// reached by a rapid through the uncut block around it.
TEST_P(BatchProgramOfEveryStrategy, NoTraverseEndsInUncutStockWhenTheBoundaryIsInsideTheBillet) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "LinuxCNC's rs274 is not available: scripts/setup.sh unpacks it into "
                                << Rs274Place().toStdString();
  TestHome home;
  const QString folder = home.Path(QStringLiteral("inside"));
  const InsideJob job;
  const BatchResult run = RunBatch(BundledProject(folder, GetParam(), &job));
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const Interpretation interpreted = controller->Run(folder + "/stepped_block.fnc", folder, 60);
  ASSERT_EQ(interpreted.exitCode, 0) << interpreted.errors.toStdString();
  ASSERT_GT(interpreted.cuts.max[0], interpreted.cuts.min[0]);
  const StockMeeting worst = DeepestTraverseIntoStock(interpreted.path, job.billet, kCutterRadius, kPlungeRate);
  EXPECT_GT(worst.traverses, 0);
  // The grid stands for the billet to a fifth of a millimetre: cut surfaces are met within a few hundredths.
  EXPECT_LT(worst.depth, 0.05) << "traverse to (" << worst.end[0] << ", " << worst.end[1] << ", " << worst.end[2]
                               << "), move " << worst.motion << " of the program";
  // Every way down into the stock from a traverse runs at the plunge rate.
  EXPECT_EQ(worst.entriesAtOtherRate, 0) << "of " << worst.entries << ", the first move " << worst.firstWrongEntry;
}

INSTANTIATE_TEST_SUITE_P(Strategies, BatchProgramOfEveryStrategy,
                         ::testing::Values(TMachiningType::mtRaster, TMachiningType::mtBaseRaster,
                                           TMachiningType::mtRasterRoughing, TMachiningType::mtSpiral,
                                           TMachiningType::mtAreaClear,
                                           TMachiningType::mtHorizontalArea, TMachiningType::mtWaterLine,
                                           TMachiningType::mtConstStepover, TMachiningType::mtCombi),
                         [](const auto& info) {
                           QString name = TMachiningTypeNames[static_cast<std::size_t>(info.param)];
                           name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                           return name.toStdString();
                         });

}  // namespace
