// The bundled drilling example computed by the real kernel (through kernel-run, as the program's batch run
// calls it), posted with the LinuxCNC definition of main/posts and run through LinuxCNC's rs274: the program
// interprets without an error and its feed moves go down and back up at the four holes only.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "nc/NcOutput.h"
#include "support/Rs274.h"
#include "support/TestFolders.h"

namespace {

struct Hole {
  double x, y, z;
};
// The four holes of examples/drilling.mco.in, 5 deep from 1 above.
const Hole kHoles[] = {{10, 10, 40}, {10, 50, 40}, {75, 15, 20}, {90, 45, 20}};

TEST(RealController, TheDrillingExampleRunsThroughRs274AsPostedProgram) {
  const auto controller = Controller::Find();
  if (!controller)
    GTEST_SKIP() << "LinuxCNC's rs274 is not available (Debian's linuxcnc-uspace): scripts/setup.sh unpacks it "
                    "into " MILLROOK_LINUXCNC_ROOT;
  TestHome home;
  QString macro = QString::fromUtf8(ReadBytes(MILLROOK_EXAMPLES "/drilling.mco.in"));
  macro.replace("@MODEL@", MILLROOK_EXAMPLES "/stepped_block.stl");
  const QString macroPath = home.Path("drilling.mco");
  {
    QFile file(macroPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(macro.toUtf8());
  }
  QProcess kernelRun;
  kernelRun.start(MILLROOK_KERNEL_RUN, {macroPath});
  ASSERT_TRUE(kernelRun.waitForFinished(600000));
  ASSERT_EQ(kernelRun.exitCode(), 0);

  // The streamed points as the plan's moves: rapids and feed moves.
  TMachiningList list;
  TToolOffsets tools;
  tools.SetCount(1);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctDrill);
  tools.GetItemData(1).SetDiameter(6);
  list.SetCount(1);
  TMachiningData& plan = *list.ItemAt(1);
  plan.MachiningParams.SetDefault();
  plan.MachiningParams.Description = "Drilling";
  plan.MachiningParams.BoundsMin = {0, 0, 0};
  plan.MachiningParams.BoundsMax = {100, 60, 60};
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  QTextStream transcript(kernelRun.readAllStandardOutput());
  int points = 0;
  for (QString line = transcript.readLine(); !line.isNull(); line = transcript.readLine()) {
    const QStringList f = line.split(' ');
    ASSERT_NE(f[0], "500") << "a drilling toolpath has no arcs";
    if (f[0] != "400") continue;
    const TVector3f end{f[1].toFloat(), f[2].toFloat(), f[3].toFloat()};
    plan.AddMove(end, {}, {}, f[4] == "0" ? TCNCMoveType::cncRapid : TCNCMoveType::cncContourMove);
    ++points;
  }
  ASSERT_GT(points, 12);

  TOptionValues options;
  options.QuarrowDirectives = false;
  TNcJob job(list, tools, options);
  job.Model.BilletSizeX = 100;
  job.Model.BilletSizeY = 60;
  job.Model.BilletSizeZ = 55;
  job.Model.FileName = MILLROOK_EXAMPLES "/stepped_block.stl";
  TPostProc post(QStringLiteral(MILLROOK_POSTS), home.Path("posts"));
  const int linuxcnc = static_cast<int>(post.PostNamesList.indexOf(QRegularExpression("LinuxCNC .*")));
  ASSERT_GE(linuxcnc, 0) << post.PostNamesList.join(", ").toStdString();
  const QString posted = home.Path("drilling.ngc");
  TNcOutput output(post);
  const TNcResult written = output.WritePostedProgram(job, linuxcnc, posted, false);
  ASSERT_TRUE(written) << written.error.toStdString();

  const QString folder = home.Path("ngc");
  QDir().mkpath(folder);
  const Interpretation run = controller->Run(posted, folder, 70);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors.trimmed(), "executing");
  EXPECT_EQ(run.arcs, 0);
  // Down to the bottom and back up to the clearance, at each hole in turn.
  std::vector<std::array<double, 3>> expected;
  for (const Hole& h : kHoles) {
    expected.push_back({h.x, h.y, h.z - 5});
    expected.push_back({h.x, h.y, h.z + 1});
  }
  ASSERT_EQ(run.feedEnds.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(run.feedEnds[i][k], expected[i][k], 0.0005) << i << " axis " << k;
}

}  // namespace
