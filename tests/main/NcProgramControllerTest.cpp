// The bundled model's raster plan, computed by the real kernel, written as a native program and through the
// LinuxCNC definition of main/posts, and run through LinuxCNC's standalone interpreter rs274: both programs
// must interpret without an error, and the moves the controller makes must span the plan's moves after the
// datum shift. The pencil strategies' native programs likewise, their straight feeds matched one by one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "compute/KernelLibrary.h"
#include "compute/PlanComputation.h"
#include "nc/NcOutput.h"
#include "support/BundledModelHost.h"
#include "support/Rs274.h"
#include "support/TestFolders.h"

namespace {

// The plan's moves after the datum shift, arcs sampled, as written into temp.stl's frame by the computation.
Box PlanExtent(const TMachiningData& plan, const std::array<double, 3>& datum) {
  Box box;
  std::array<double, 3> last{0, 0, 0};
  bool started = false;
  for (int i = 0; i < plan.PathCount(); ++i) {
    const TCNCMove& move = plan.Move(i);
    const std::array<double, 3> end{move.EndV.X - datum[0], move.EndV.Y - datum[1], move.EndV.Z - datum[2]};
    switch (move.CNCMovetype) {
      case TCNCMoveType::cncRapid:
      case TCNCMoveType::cncContourMove:
      case TCNCMoveType::cncRoughingMove:
        box.Add(end[0], end[1], end[2]);
        break;
      case TCNCMoveType::cncContourArc: {
        EXPECT_TRUE(started);
        const std::array<double, 3> centre{move.CentreV.X - datum[0], move.CentreV.Y - datum[1],
                                           move.CentreV.Z - datum[2]};
        AddArc(box, last, end, centre, {move.NormalV.X, move.NormalV.Y, move.NormalV.Z});
        break;
      }
      default:
        continue;
    }
    last = end;
    started = true;
  }
  return box;
}

// The 6 mm ball as tool 1, and one plan of the type over the bundled model's box as the list's only plan.
TMachiningData& BundledPlan(TMachiningList& list, TToolOffsets& tools, TMachiningType type, const char* description) {
  tools.SetCount(1);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
  tools.GetItemData(1).SetDiameter(6);
  list.SetCount(1);
  TMachiningData& plan = *list.ItemAt(1);
  plan.MachiningType = type;
  plan.MachiningParams.SetDefault();
  plan.MachiningParams.Description = description;
  plan.MachiningParams.BoundsMin = {0, 0, -55};
  plan.MachiningParams.BoundsMax = {100, 60, 0};
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  return plan;
}

// The datum of the programs: the billet's corner shifted.
constexpr std::array<double, 3> kDatum{10, 5, -2.5};

// The bundled model in a billet of its size, with the datum at kDatum.
void PlaceBundledModel(TNcJob& job) {
  job.Model.BilletSizeX = 100;
  job.Model.BilletSizeY = 60;
  job.Model.BilletSizeZ = 55;
  job.Model.FileName = MILLROOK_EXAMPLES "/stepped_block.stl";
  job.Model.XDatumPos = kDatum[0];
  job.Model.YDatumPos = kDatum[1];
  job.Model.ZDatumPos = kDatum[2];
}

TEST(RealController, TheRasterPlanRunsThroughRs274AsNativeAndPostedProgram) {
  const auto controller = Controller::Find();
  if (!controller)
    GTEST_SKIP() << "LinuxCNC's rs274 is not available (Debian's linuxcnc-uspace): scripts/setup.sh unpacks it "
                    "into " MILLROOK_LINUXCNC_ROOT;
  TestHome home;
  TKernelLibrary library;
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL)) << library.Error().toStdString();
  TMachiningList list;
  TToolOffsets tools;
  TMachiningData& plan = BundledPlan(list, tools, TMachiningType::mtRaster, "Raster finishing");
  plan.MachiningParams.StepOverMM = 2;
  BundledModelHost host;
  TPlanComputation computation(library.Entry(), list, tools, host);
  ASSERT_TRUE(computation.RunPlan(plan, false)) << host.messages.join('\n').toStdString();
  ASSERT_GT(plan.PathCount(), 100);

  // A plan of arcs in the three planes, each reaching past the raster's box, so that a wrong plane or turning
  // sense moves the controller's extent.
  list.SetCount(2);
  TMachiningData& arcs = *list.ItemAt(2);
  arcs.MachiningParams = plan.MachiningParams;
  arcs.MachiningParams.Description = "Arcs";
  arcs.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  arcs.AddMove({105, 30, 5}, {}, {}, TCNCMoveType::cncRapid);
  arcs.AddMove({105, 40, 5}, {105, 35, 5}, {0, 0, 1}, TCNCMoveType::cncContourArc);    // out to X 110
  arcs.AddMove({40, 30, 5}, {}, {}, TCNCMoveType::cncContourMove);
  arcs.AddMove({50, 30, 5}, {45, 30, 5}, {0, 1, 0}, TCNCMoveType::cncContourArc);     // over the top to Z 10
  arcs.AddMove({40, 30, 5}, {45, 30, 5}, {0, -1, 0}, TCNCMoveType::cncContourArc);    // and back over it
  arcs.AddMove({60, 65, 5}, {}, {}, TCNCMoveType::cncContourMove);
  arcs.AddMove({60, 70, 10}, {60, 70, 5}, {-1, 0, 0}, TCNCMoveType::cncContourArc);   // a quarter to Y 70
  arcs.AddMove({60, 70, 12}, {}, {}, TCNCMoveType::cncRapid);

  TOptionValues options;
  options.QuarrowDirectives = false;
  TNcJob job(list, tools, options);
  PlaceBundledModel(job);
  Box expected = PlanExtent(plan, kDatum);
  const Box arcsExtent = PlanExtent(arcs, kDatum);
  EXPECT_NEAR(arcsExtent.max[0], 100, 1e-6);
  EXPECT_NEAR(arcsExtent.max[1], 65, 1e-6);
  EXPECT_NEAR(arcsExtent.max[2], 14.5, 1e-6);
  expected.Add(arcsExtent.min[0], arcsExtent.min[1], arcsExtent.min[2]);
  expected.Add(arcsExtent.max[0], arcsExtent.max[1], arcsExtent.max[2]);

  const QString native = home.Path("part.fnc");
  ASSERT_TRUE(TNcOutput::WriteNativeProgram(job, native));
  TPostProc post(QStringLiteral(MILLROOK_POSTS), home.Path("posts"));
  const int linuxcnc = static_cast<int>(post.PostNamesList.indexOf(QRegularExpression("LinuxCNC .*")));
  ASSERT_GE(linuxcnc, 0) << post.PostNamesList.join(", ").toStdString();
  const QString posted = home.Path("part.ngc");
  TNcOutput output(post);
  const TNcResult written = output.WritePostedProgram(job, linuxcnc, posted, false);
  ASSERT_TRUE(written) << written.error.toStdString();

  for (const QString& program : {native, posted}) {
    SCOPED_TRACE(program.toStdString());
    const QString folder = home.Path(QFileInfo(program).suffix());
    QDir().mkpath(folder);
    const Interpretation run = controller->Run(program, folder, expected.max[2]);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors.trimmed(), "executing");
    EXPECT_EQ(run.arcs, 4);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(run.moves.min[k], expected.min[k], 0.0005) << "axis " << k;
      EXPECT_NEAR(run.moves.max[k], expected.max[k], 0.0005) << "axis " << k;
    }
  }
}

}  // namespace

namespace {

// The plan's straight feed moves after the datum shift, in order; a move to where the tool stands makes none.
std::vector<std::array<double, 3>> PlanFeedEnds(const TMachiningData& plan, const std::array<double, 3>& datum) {
  std::vector<std::array<double, 3>> ends;
  for (int i = 0; i < plan.PathCount(); ++i) {
    const TCNCMove& move = plan.Move(i);
    const bool straightFeed = move.CNCMovetype == TCNCMoveType::cncContourMove ||
                              move.CNCMovetype == TCNCMoveType::cncRoughingMove ||
                              move.CNCMovetype == TCNCMoveType::cncZFeed;
    const bool stays = i > 0 && move.EndV.X == plan.Move(i - 1).EndV.X && move.EndV.Y == plan.Move(i - 1).EndV.Y &&
                       move.EndV.Z == plan.Move(i - 1).EndV.Z;
    if (straightFeed && !stays) ends.push_back({move.EndV.X - datum[0], move.EndV.Y - datum[1], move.EndV.Z - datum[2]});
  }
  return ends;
}

}  // namespace

// The three pencil strategies on the bundled model, computed by the real kernel: each native program runs
// through rs274 without an error, the plan's straight feeds are the controller's in order and the controller's
// moves span the plan's.
TEST(RealController, ThePencilStrategiesRunThroughRs274) {
  const auto controller = Controller::Find();
  if (!controller)
    GTEST_SKIP() << "LinuxCNC's rs274 is not available (Debian's linuxcnc-uspace): scripts/setup.sh unpacks it "
                    "into " MILLROOK_LINUXCNC_ROOT;
  TestHome home;
  TKernelLibrary library;
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL)) << library.Error().toStdString();
  for (const TMachiningType type : {TMachiningType::mtPencil, TMachiningType::mtParallelPencil,
                                    TMachiningType::mtCornerOffset}) {
    SCOPED_TRACE(static_cast<int>(type));
    TMachiningList list;
    TToolOffsets tools;
    TMachiningData& plan = BundledPlan(list, tools, type, "Pencil");
    BundledModelHost host;
    TPlanComputation computation(library.Entry(), list, tools, host);
    ASSERT_TRUE(computation.RunPlan(plan, false)) << host.messages.join('\n').toStdString();
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();
    ASSERT_GT(plan.PathCount(), 10);

    TOptionValues options;
    options.QuarrowDirectives = false;
    TNcJob job(list, tools, options);
    PlaceBundledModel(job);
    const Box expected = PlanExtent(plan, kDatum);
    const QString native = home.Path("pencil.fnc");
    ASSERT_TRUE(TNcOutput::WriteNativeProgram(job, native));
    const QString folder = home.Path("run" + QString::number(static_cast<int>(type)));
    QDir().mkpath(folder);
    const Interpretation run = controller->Run(native, folder, expected.max[2]);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors.trimmed(), "executing");
    const std::vector<std::array<double, 3>> feeds = PlanFeedEnds(plan, kDatum);
    // Arcs out of the XY plane reach the controller as chords: the plan's straight feeds come in order among them.
    std::size_t matched = 0;
    // The program writes three decimals: half a unit of the last one, and the float it came from.
    const auto same = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
      return std::fabs(a[0] - b[0]) <= 0.0006 && std::fabs(a[1] - b[1]) <= 0.0006 && std::fabs(a[2] - b[2]) <= 0.0006;
    };
    for (const std::array<double, 3>& end : run.feedEnds)
      if (matched < feeds.size() && same(end, feeds[matched])) ++matched;
    EXPECT_EQ(matched, feeds.size());
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(run.moves.min[k], expected.min[k], 0.0005) << "axis " << k;
      EXPECT_NEAR(run.moves.max[k], expected.max[k], 0.0005) << "axis " << k;
    }
  }
}

namespace {

// The controller's moves that enter the stock: each feed right after a traverse that goes down, and the feeds
// going down straight after it.
struct Entries {
  int count = 0;            // feeds into the stock after a traverse
  int atOtherRate = 0;      // of those, feeds not at the plunge rate
  int plungesNotDown = 0;   // feeds at the plunge rate that do not go down
  int cutsAtFeed = 0;       // feeds and arcs at the cutting feed
};

Entries EntriesOf(const Interpretation& run, double plungeRate, double cuttingFeed, double stockTop) {
  Entries e;
  std::array<double, 3> at{0, 0, 0};
  bool afterTraverse = false;
  for (const Motion& m : run.path) {
    const bool down = m.end[2] < at[2];
    if (m.kind == Motion::Traverse) {
      afterTraverse = true;
    } else {
      if (afterTraverse && down && m.end[2] < stockTop) {
        ++e.count;
        if (m.feedRate != plungeRate) ++e.atOtherRate;
      }
      if (m.kind == Motion::Feed && m.feedRate == plungeRate && !down) ++e.plungesNotDown;
      if (m.feedRate == cuttingFeed) ++e.cutsAtFeed;
      afterTraverse = false;
    }
    at = m.end;
  }
  return e;
}

}  // namespace

// The raster over the bundled model in its billet, computed by the real kernel: every move from a rapid into
// the stock runs at the project's plunge rate, the cutting moves at the plan's feed, in the posted and in the
// native program as rs274 reads them.
TEST(RealController, TheMovesIntoTheStockRunAtThePlungeRate) {
  const auto controller = Controller::Find();
  if (!controller)
    GTEST_SKIP() << "LinuxCNC's rs274 is not available (Debian's linuxcnc-uspace): scripts/setup.sh unpacks it "
                    "into " MILLROOK_LINUXCNC_ROOT;
  TestHome home;
  TKernelLibrary library;
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL)) << library.Error().toStdString();
  TMachiningList list;
  TToolOffsets tools;
  TMachiningData& plan = BundledPlan(list, tools, TMachiningType::mtRaster, "Raster finishing");
  plan.MachiningParams.StepOverMM = 2;
  plan.MachiningParams.Feed = 2000;
  BundledModelHost host;
  TPlanComputation computation(library.Entry(), list, tools, host);
  computation.Billet = [] { return TGuardBillet{100, 60, 55}; };
  ASSERT_TRUE(computation.RunPlan(plan, false)) << host.messages.join('\n').toStdString();

  TOptionValues options;
  options.QuarrowDirectives = false;
  options.LastPlungeRate = 150;
  TNcJob job(list, tools, options);
  PlaceBundledModel(job);
  const QString native = home.Path("part.fnc");
  ASSERT_TRUE(TNcOutput::WriteNativeProgram(job, native));
  TPostProc post(QStringLiteral(MILLROOK_POSTS), home.Path("posts"));
  const int linuxcnc = static_cast<int>(post.PostNamesList.indexOf(QRegularExpression("LinuxCNC .*")));
  ASSERT_GE(linuxcnc, 0);
  const QString posted = home.Path("part.ngc");
  TNcOutput output(post);
  ASSERT_TRUE(output.WritePostedProgram(job, linuxcnc, posted, false));
  qInfo("posted %lld bytes, %d moves", static_cast<long long>(QFileInfo(posted).size()), plan.PathCount());

  for (const QString& program : {native, posted}) {
    SCOPED_TRACE(program.toStdString());
    const QString folder = home.Path(QFileInfo(program).suffix());
    QDir().mkpath(folder);
    const Interpretation run = controller->Run(program, folder, 60);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors.trimmed(), "executing");
    // The billet's top, after the datum shift.
    const Entries e = EntriesOf(run, 150, 2000, -kDatum[2]);
    EXPECT_GT(e.count, 0);
    EXPECT_EQ(e.atOtherRate, 0);
    EXPECT_EQ(e.plungesNotDown, 0);
    EXPECT_GT(e.cutsAtFeed, 100);
  }
}
