// The bundled raster plan computed by the program through the real kernel, move by move against the transcript
// kernel-run prints for the very macro the program wrote: every point and arc the kernel streams is one move
// of the plan (an arc two: its start and the arc, or its start and line moves along its curve when it leaves
// the plan's bounds), after the program's clamps, which the test applies itself.
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

#include "compute/KernelLibrary.h"
#include "compute/PlanComputation.h"
#include "support/BundledModelHost.h"
#include "support/TestFolders.h"

namespace {

class ExampleHost : public QuietComputationHost {
public:
  bool WriteTempModel(const QString& fileName) override {
    return QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", fileName);
  }
};

// The plan behind examples/raster_linking.mco.in: raster passes 2 mm apart with the 6 mm ball over the block's
// 100 x 60 box from Z -1 to 60, linked in zig-zag with a safe height of 60.
TMachiningParams BundledRasterPlan() {
  TMachiningParams p;
  p.SetDefault();
  p.ToolNum = 1;
  p.BoundsMin = {0, 0, -1};
  p.BoundsMax = {100, 60, 60};
  p.RestAmount = 0;
  p.StepOverMM = 2;
  p.Angle = 0;
  p.AngleLo = 0;
  p.AngleHi = 90;
  p.ContactOnly = false;
  p.SafeHeight = 60;
  p.RampInRadius = 3;
  p.MachiningDirection = TMachDir::mdBiDir;
  return p;
}

// The macro from its `main` on: the comment lines above it differ.
std::string MacroBody(QString text) {
  text.replace("\r\n", "\n");
  return text.mid(text.indexOf("entityList main")).toStdString();
}

float F(double value) { return static_cast<float>(value); }

TEST(RealKernel, TheBundledRasterPlansMovesAreKernelRunsTranscript) {
  TestHome home;
  TKernelLibrary library;
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL)) << library.Error().toStdString();
  TMachiningList list;
  list.SetCount(1);
  TMachiningData& plan = *list.ItemAt(1);
  plan.MachiningType = TMachiningType::mtRaster;
  plan.MachiningParams = BundledRasterPlan();
  TToolOffsets tools;
  tools.SetCount(1);
  tools.GetItemData(1).SetDiameter(6);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
  ExampleHost host;
  TPlanComputation computation(library.Entry(), list, tools, host);
  ASSERT_TRUE(computation.RunPlan(plan, true)) << host.messages.join(" | ").toStdString();

  // The program wrote the bundled example's macro.
  QFile written(computation.MacroName());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  QString example = QString::fromUtf8(ReadBytes(MILLROOK_EXAMPLES "/raster_linking.mco.in"));
  example.replace("@MODEL@", computation.OutputPath() + "temp.stl");
  EXPECT_EQ(MacroBody(QString::fromUtf8(written.readAll())), MacroBody(example));

  QProcess kernelRun;
  kernelRun.start(MILLROOK_KERNEL_RUN, {computation.MacroName()});
  ASSERT_TRUE(kernelRun.waitForFinished(600000));
  ASSERT_EQ(kernelRun.exitCode(), 0);
  QTextStream transcript(kernelRun.readAllStandardOutput());

  const TMachiningParams& p = plan.MachiningParams;
  const auto clamped = [&](double x, double y, double z) {
    const float zf = F(z);
    return TVector3f{F(x), F(y), zf < p.BoundsMin.Z ? p.BoundsMin.Z : zf};
  };
  int at = 0, points = 0, arcs = 0, arcsAsLines = 0;
  bool ended = false;
  const auto next = [&]() -> const TCNCMove* { return at < plan.PathCount() ? &plan.Move(at++) : nullptr; };
  for (QString line = transcript.readLine(); !line.isNull(); line = transcript.readLine()) {
    const QStringList f = line.split(' ');
    const int code = f[0].toInt();
    ASSERT_NE(code, 100) << line.toStdString();
    ASSERT_FALSE(ended) << "a callback after the toolpath's end: " << line.toStdString();
    if (code == 700) ended = true;
    if (code == 400) {
      ASSERT_EQ(f.size(), 5);
      const int feed = f[4].toInt();
      ASSERT_TRUE(feed >= 0 && feed <= 3) << line.toStdString();
      const TCNCMove* move = next();
      ASSERT_NE(move, nullptr) << "the plan ends before " << line.toStdString();
      EXPECT_EQ(move->EndV, clamped(f[1].toDouble(), f[2].toDouble(), f[3].toDouble())) << line.toStdString();
      EXPECT_EQ(move->CNCMovetype, feed == 0 ? TCNCMoveType::cncRapid : TCNCMoveType::cncContourMove);
      ++points;
    } else if (code == 500) {
      ASSERT_EQ(f.size(), 15);
      double v[13];
      for (int k = 0; k < 13; ++k) v[k] = f[1 + k].toDouble();
      const double radius = v[3];
      const TVector3f start = clamped(v[7], v[8], v[9]), end = clamped(v[10], v[11], v[12]);
      const TCNCMove* first = next();
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->EndV, start);
      EXPECT_EQ(first->CNCMovetype, TCNCMoveType::cncContourMove);
      const TCNCMove* move = next();
      ASSERT_NE(move, nullptr);
      if (move->CNCMovetype == TCNCMoveType::cncContourArc) {
        EXPECT_EQ(move->EndV, end);
        EXPECT_EQ(move->CentreV, (TVector3f{F(v[0]), F(v[1]), F(v[2])}));
        EXPECT_EQ(move->NormalV, (TVector3f{F(v[4]), F(v[5]), F(v[6])}));
      } else {
        // Off the plan's bounds: line moves on the arc's circle, in its plane, up to its end.
        ++arcsAsLines;
        for (;;) {
          ASSERT_EQ(move->CNCMovetype, TCNCMoveType::cncContourMove);
          const double d[3] = {move->EndV.X - v[0], move->EndV.Y - v[1], move->EndV.Z - v[2]};
          const double along = d[0] * v[4] + d[1] * v[5] + d[2] * v[6];
          const double across = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - along * along);
          EXPECT_NEAR(across, radius, 1e-3);
          EXPECT_NEAR(along, 0, 1e-3);
          if (move->EndV == end) break;
          move = next();
          ASSERT_NE(move, nullptr) << "the arc's line moves never reach its end";
        }
      }
      ++arcs;
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(at, plan.PathCount()) << "the plan holds moves the kernel never sent";
  EXPECT_GT(points, 1000);
  EXPECT_GT(arcs, 0);
  RecordProperty("arcs_as_lines", arcsAsLines);
}

}  // namespace
