// The program itself runs the bundled project in batch, with no display, once for each strategy that computes,
// and LinuxCNC's interpreter rs274 takes every program it writes: no error, every feed word above 0, the tool
// change and the spindle start before the first cut, and every cutting move inside the billet grown by the
// cutter's radius and no higher than the safe height. With the plan's boundary inside the billet, as car mode
// sets it, no traverse ends in stock that the moves before it have not cut, and every feed down into the stock
// from a traverse runs at the project's plunge rate; a finishing pass keeps its cutting feed down a steep wall.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "compute/StrategyTable.h"
#include "model/MachiningTypes.h"
#include "support/BatchRuns.h"
#include "support/ModelFixtures.h"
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

// The bundled project and its model copied into `folder`, with a plan of each of the given strategies in turn,
// all with the bundled plan's parameters, machining the model's box; `inside` replaces its billet and gives the
// first plan custom bounds.
QString BundledProject(const QString& folder, const std::vector<TMachiningType>& strategies,
                       const InsideJob* inside = nullptr) {
  QDir().mkpath(folder);
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", folder + "/stepped_block.stl");
  const QString project = folder + "/stepped_block.MK3";
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.MK3", project);
  QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
  IniFile ini(project);
  ini.WriteInteger("MachiningList", "Count", static_cast<int>(strategies.size()));
  for (std::size_t k = 0; k < strategies.size(); ++k) {
    const QString number = QString::number(k + 1), params = "Params_" + number;
    if (k > 0)
      for (const QString& key : ini.ReadSection("Params_1")) ini.WriteString(params, key, ini.ReadString("Params_1", key, {}));
    ini.WriteInteger("MachiningList", "Type_" + number, static_cast<int>(strategies[k]));
    ini.WriteString(params, "Description", StrategyOf(strategies[k]).DisplayName());
  }
  if (inside) {
    const char* billet[3] = {"BILLETX", "BILLETY", "BILLETZ"};
    for (int k = 0; k < 3; ++k) ini.WriteFloat("BILLET", billet[k], inside->billet[k]);
    const char* bounds[4] = {"MinX", "MaxX", "MinY", "MaxY"};
    for (int k = 0; k < 4; ++k) ini.WriteFloat("Params_1", bounds[k], inside->bounds[k]);
    // Custom bounds: the boundary is the one written, not the model's box the project's rule would give.
    ini.WriteInteger("Params_1", "BoundaryStyle", 2);
  }
  EXPECT_TRUE(ini.UpdateFile());
  return project;
}

// The batch run of the bundled project with one strategy, its program judged as a control takes it.
void ExpectRs274RunsTheBatchProgram(TMachiningType strategy) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "LinuxCNC's rs274 is not available: scripts/setup.sh unpacks it into "
                                << Rs274Place().toStdString();
  TestHome home;
  const QString name = StrategyOf(strategy).DisplayName();
  const QString folder = home.Path(QString::number(static_cast<int>(strategy)));
  const BatchResult run = RunBatch(BundledProject(folder, {strategy}));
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
  const BatchResult run = RunBatch(BundledProject(folder, {GetParam()}, &job));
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

// A ball of radius 20 standing on a plate 60 x 60 x 4, as a text STL: 44 mm tall, its walls upright at its
// middle.
QByteArray SphereOnPlate() {
  constexpr double kPi = 3.14159265358979323846;
  TAffineVectorList triangles;
  const auto face = [&](const TVector3f& a, const TVector3f& b, const TVector3f& c) {
    triangles.insert(triangles.end(), {a, b, c});
  };
  const TVector3f p[8] = {{0, 0, 0}, {60, 0, 0}, {60, 60, 0}, {0, 60, 0}, {0, 0, 4}, {60, 0, 4}, {60, 60, 4}, {0, 60, 4}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (const auto& q : quads) {
    face(p[q[0]], p[q[1]], p[q[2]]);
    face(p[q[0]], p[q[2]], p[q[3]]);
  }
  const int rings = 36, sectors = 72;
  const auto at = [&](int ring, int sector) {
    const double down = kPi * ring / rings, round = 2 * kPi * sector / sectors;
    return TVector3f{static_cast<float>(30 + 20 * std::sin(down) * std::cos(round)),
                     static_cast<float>(30 + 20 * std::sin(down) * std::sin(round)),
                     static_cast<float>(24 + 20 * std::cos(down))};
  };
  for (int r = 0; r < rings; ++r)
    for (int k = 0; k < sectors; ++k) {
      if (r > 0) face(at(r, k), at(r + 1, k), at(r, k + 1));
      if (r + 1 < rings) face(at(r + 1, k), at(r + 1, k + 1), at(r, k + 1));
    }
  return TextStl(triangles, "solid sphere_on_plate");
}

// Raster finishing over a ball on a plate, posted for LinuxCNC: the passes follow the ball down its walls, where
// they go far more down than across, at the plan's cutting feed; only the ways into the stock from a traverse
// run at the plunge rate.
TEST(BatchProgramFeeds, AFinishingPassDownASteepWallKeepsItsCuttingFeed) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "LinuxCNC's rs274 is not available: scripts/setup.sh unpacks it into "
                                << Rs274Place().toStdString();
  TestHome home;
  const QString folder = home.Path(QStringLiteral("sphere"));
  QDir().mkpath(folder);
  home.Write("sphere/sphere.stl", SphereOnPlate());
  const QString project = folder + "/sphere.MK3";
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.MK3", project);
  QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
  const double billet[3] = {60, 60, 44};
  {
    IniFile ini(project);
    ini.WriteString("FILES", "LASTFILEOPENED", "sphere.stl");
    ini.WriteBool("FILES", "NATIVEOUTPUT", false);
    ini.WriteString("FILES", "LASTPOSTNAME", "LinuxCNC - RS274/NGC controls, metric");
    const char* names[3] = {"BILLETX", "BILLETY", "BILLETZ"};
    for (int k = 0; k < 3; ++k) ini.WriteFloat("BILLET", names[k], billet[k]);
    ini.WriteFloat("Params_1", "MaxX", billet[0]);
    ini.WriteFloat("Params_1", "MaxY", billet[1]);
    ini.WriteFloat("Params_1", "MinZ", -billet[2]);
    ASSERT_TRUE(ini.UpdateFile());
  }
  const BatchResult run = RunBatch(project);
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const Interpretation interpreted = controller->Run(folder + "/sphere.ngc", folder, 60);
  ASSERT_EQ(interpreted.exitCode, 0) << interpreted.errors.toStdString();

  constexpr double kCuttingFeed = 1200;  // the bundled project's
  // The ball in the program's frame: Z 0 at the billet's top, 44 above the plate's bottom.
  const double centre[3] = {30, 30, -20}, radius = 20;
  int downWall = 0, downWallSlow = 0;
  std::size_t firstSlow = 0;
  std::array<double, 3> at{};
  bool entering = true;  // every move since the last traverse went down: the way into the stock
  for (std::size_t k = 0; k < interpreted.path.size(); ++k) {
    const Motion& m = interpreted.path[k];
    const double down = at[2] - m.end[2], across = std::hypot(m.end[0] - at[0], m.end[1] - at[1]);
    if (m.kind == Motion::Traverse) entering = true;
    else if (!(down > 0)) entering = false;
    // The tool's tip on the ball's wall, below its equator's height and above the plate.
    const bool onWall = std::hypot(m.end[0] - centre[0], m.end[1] - centre[1]) < radius && m.end[2] > -39;
    if (m.kind == Motion::Feed && !entering && onWall && down > across && down > 0.05) {
      ++downWall;
      if (m.feedRate != kCuttingFeed && downWallSlow++ == 0) firstSlow = k;
    }
    at = m.end;
  }
  EXPECT_GT(downWall, 40);
  EXPECT_EQ(downWallSlow, 0) << "of " << downWall << " feeds down the wall; the first, move " << firstSlow << " at F"
                             << interpreted.path[firstSlow].feedRate;
  const StockMeeting met = DeepestTraverseIntoStock(interpreted.path, billet, kCutterRadius, kPlungeRate);
  EXPECT_GT(met.entries, 0);
  EXPECT_EQ(met.entriesAtOtherRate, 0) << "of " << met.entries << ", the first move " << met.firstWrongEntry;
}

// Jobs as a user sets them up, in batch over the bundled block: the plunge rate is for the ways down into the
// stock, what the job's earlier plans have cut away counted as air; above the stock and across it the moves run
// at the rapid or the cutting feed.
struct AirJob {
  std::string name;
  std::vector<TMachiningType> plans;
};

class BatchProgramAboveTheStock : public ::testing::TestWithParam<AirJob> {};

TEST_P(BatchProgramAboveTheStock, RunsNothingAtThePlungeRate) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "LinuxCNC's rs274 is not available: scripts/setup.sh unpacks it into "
                                << Rs274Place().toStdString();
  TestHome home;
  const QString folder = home.Path(QStringLiteral("air"));
  const BatchResult run = RunBatch(BundledProject(folder, GetParam().plans));
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const Interpretation interpreted = controller->Run(folder + "/stepped_block.fnc", folder, 60);
  ASSERT_EQ(interpreted.exitCode, 0) << interpreted.errors.toStdString();
  const StockMeeting met = DeepestTraverseIntoStock(interpreted.path, kBillet, kCutterRadius, kPlungeRate);
  EXPECT_LT(met.depth, 0.05) << "traverse to (" << met.end[0] << ", " << met.end[1] << ", " << met.end[2] << ")";
  EXPECT_GT(met.entries, 0);
  EXPECT_EQ(met.entriesAtOtherRate, 0) << "of " << met.entries << ", the first move " << met.firstWrongEntry;
  // The plunge rate begins half a millimetre above the stock, which the judge knows to a fifth of a millimetre at
  // each way in.
  EXPECT_LT(met.plungeRateInAir, std::max(1.0, 0.2 * met.entries))
      << "mm over " << met.entries << " ways in; the first, move " << met.firstPlungeInAir;
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, BatchProgramAboveTheStock,
    ::testing::Values(AirJob{"RoughingThenRasterWaterline", {TMachiningType::mtRasterRoughing, TMachiningType::mtCombi}},
                      AirJob{"Pencil", {TMachiningType::mtPencil}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Strategies, BatchProgramOfEveryStrategy,
                         ::testing::Values(TMachiningType::mtRaster, TMachiningType::mtBaseRaster,
                                           TMachiningType::mtRasterRoughing, TMachiningType::mtSpiral,
                                           TMachiningType::mtAreaClear,
                                           TMachiningType::mtHorizontalArea, TMachiningType::mtWaterLine,
                                           TMachiningType::mtConstStepover, TMachiningType::mtCombi),
                         [](const auto& info) {
                           QString name = StrategyOf(info.param).DisplayName();
                           name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                           return name.toStdString();
                         });

}  // namespace
