// The bundled model's raster plan, computed by the real kernel, written as a native program and through the
// LinuxCNC definition of main/posts, and run through LinuxCNC's standalone interpreter rs274: both programs
// must interpret without an error, and the moves the controller makes must span the plan's moves after the
// datum shift.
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
#include "support/TestFolders.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Box {
  std::array<double, 3> min{1e300, 1e300, 1e300}, max{-1e300, -1e300, -1e300};
  void Add(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
      min[k] = std::min(min[k], p[k]);
      max[k] = std::max(max[k], p[k]);
    }
  }
};

// Adds the points of an arc from `start` to `end` about `centre`, turning right-handed about `axis` (a unit
// vector), a whole turn when the ends meet; `turns` adds further whole turns.
void AddArc(Box& box, const std::array<double, 3>& start, const std::array<double, 3>& end,
            const std::array<double, 3>& centre, const std::array<double, 3>& axis, int turns = 0) {
  const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  std::array<double, 3> u, e;
  for (int k = 0; k < 3; ++k) {
    u[k] = start[k] - centre[k];
    e[k] = end[k] - centre[k];
  }
  const double along0 = dot(u, axis), along1 = dot(e, axis);
  for (int k = 0; k < 3; ++k) {
    u[k] -= along0 * axis[k];
    e[k] -= along1 * axis[k];
  }
  const std::array<double, 3> w{axis[1] * u[2] - axis[2] * u[1], axis[2] * u[0] - axis[0] * u[2],
                                axis[0] * u[1] - axis[1] * u[0]};
  double sweep = std::atan2(dot(e, w), dot(e, u));
  if (sweep < 0) sweep += 2 * kPi;
  if (sweep < 1e-12) sweep = 2 * kPi;
  sweep += 2 * kPi * turns;
  const int steps = 4000;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps, a = t * sweep, c = std::cos(a), s = std::sin(a);
    const double along = along0 + t * (along1 - along0);
    box.Add(centre[0] + c * u[0] + s * w[0] + along * axis[0], centre[1] + c * u[1] + s * w[1] + along * axis[1],
            centre[2] + c * u[2] + s * w[2] + along * axis[2]);
  }
}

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

// What rs274 prints for one program.
struct Interpretation {
  int exitCode = -1;
  QString errors;
  Box moves;
  int arcs = 0;
};

class Controller {
public:
  // rs274 from the cache scripts/setup.sh unpacks it into, or from the installed package.
  static std::optional<Controller> Find() {
    const QString cached = QStringLiteral(MILLROOK_LINUXCNC_ROOT);
    for (const QString& root : {cached, QString()}) {
      const QString program = root + QStringLiteral("/usr/bin/rs274");
      if (QFileInfo(program).isExecutable()) return Controller(root, program);
    }
    return std::nullopt;
  }

  Interpretation Run(const QString& program, const QString& folder, double homeZ) const {
    QFile table(folder + "/tool.tbl");
    table.open(QIODevice::WriteOnly);
    table.write("T1 P1 D6.000 Z0\n");
    table.close();
    // The G28 home, in the interpreter's inches; rs274 rewrites the file, so each run gets its own copy.
    QFile variables(folder + "/rs274.var");
    variables.open(QIODevice::WriteOnly);
    variables.write(QStringLiteral("5161\t0.000000\n5162\t0.000000\n5163\t%1\n")
                        .arg(std::floor(homeZ / 25.4 * 1e6) / 1e6, 0, 'f', 6)
                        .toUtf8());
    variables.close();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!root_.isEmpty())
      environment.insert("LD_LIBRARY_PATH", root_ + "/usr/lib:" + root_ + "/usr/lib/x86_64-linux-gnu:" +
                                                environment.value("LD_LIBRARY_PATH"));
    process.setProcessEnvironment(environment);
    process.start(program_, {"-g", "-t", folder + "/tool.tbl", "-v", folder + "/rs274.var", program});
    Interpretation result;
    if (!process.waitForFinished(120000)) {
      result.errors = "rs274 did not finish";
      return result;
    }
    result.exitCode = process.exitCode();
    result.errors = QString::fromUtf8(process.readAllStandardError());
    Parse(QString::fromUtf8(process.readAllStandardOutput()), result);
    return result;
  }

private:
  Controller(QString root, QString program) : root_(std::move(root)), program_(std::move(program)) {}

  // One canonical call per line; the traverses of a G28 block follow its "incremental" comment.
  static void Parse(const QString& text, Interpretation& result) {
    static const QRegularExpression call(QStringLiteral("([A-Z_]+)\\((.*)\\)\\s*$"));
    std::array<double, 3> at{0, 0, 0};
    int plane = 17;
    bool homing = false;
    for (const QString& line : text.split('\n')) {
      const auto match = call.match(line);
      if (!match.hasMatch()) continue;
      const QString name = match.captured(1);
      const QStringList args = match.captured(2).split(QRegularExpression(QStringLiteral(",\\s*")));
      const auto arg = [&](int k) { return args.value(k).toDouble(); };
      if (name == "COMMENT") {
        homing = match.captured(2).contains("distance mode changed to incremental");
        continue;
      }
      if (name == "SELECT_PLANE") {
        plane = args[0].contains("XZ") ? 18 : args[0].contains("YZ") ? 19 : 17;
      } else if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED") {
        at = {arg(0), arg(1), arg(2)};
        if (homing && name == "STRAIGHT_TRAVERSE") continue;
        result.moves.Add(at[0], at[1], at[2]);
      } else if (name == "ARC_FEED") {
        // (first, second, axis) are (X, Y, Z) in XY, (Z, X, Y) in XZ and (Y, Z, X) in YZ.
        const int first = plane == 17 ? 0 : plane == 18 ? 2 : 1;
        const int second = plane == 17 ? 1 : plane == 18 ? 0 : 2;
        const int normal = 3 - first - second;
        std::array<double, 3> end, centre = at;
        end[first] = arg(0);
        end[second] = arg(1);
        centre[first] = arg(2);
        centre[second] = arg(3);
        end[normal] = arg(5);
        const int rotation = static_cast<int>(arg(4));
        std::array<double, 3> axis{0, 0, 0};
        axis[normal] = rotation > 0 ? 1 : -1;
        AddArc(result.moves, at, end, centre, axis, std::abs(rotation) - 1);
        at = end;
        ++result.arcs;
      }
      homing = homing && name == "STRAIGHT_TRAVERSE";
    }
  }

  QString root_, program_;
};

// temp.stl in the billet frame: the bundled block (100 x 60 x 55) with its top at Z = 0.
class BilletFrameModel : public TComputationHost {
public:
  void ShowMessage(const QString& text) override { messages << text; }
  void StartCalculating() override {}
  void StopCalculating() override {}
  void ShowProgress(int) override {}
  void KernelFinished() override {}
  bool WriteTempModel(const QString& fileName) override {
    QByteArray stl = ReadBytes(MILLROOK_EXAMPLES "/stepped_block.stl");
    if (stl.size() < 84) return false;
    quint32 count = 0;
    std::memcpy(&count, stl.constData() + 80, 4);
    for (quint32 i = 0; i < count; ++i)
      for (int v = 0; v < 3; ++v) {
        char* z = stl.data() + 84 + i * 50 + 12 + v * 12 + 8;
        float value;
        std::memcpy(&value, z, 4);
        value -= 55;
        std::memcpy(z, &value, 4);
      }
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(stl) == stl.size();
  }
  void AttachPlanButtons(TMachiningData&) override {}
  QStringList messages;
};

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
  tools.SetCount(1);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
  tools.GetItemData(1).SetDiameter(6);
  list.SetCount(1);
  TMachiningData& plan = *list.ItemAt(1);
  plan.MachiningType = TMachiningType::mtRaster;
  plan.MachiningParams.SetDefault();
  plan.MachiningParams.Description = "Raster finishing";
  plan.MachiningParams.BoundsMin = {0, 0, -55};
  plan.MachiningParams.BoundsMax = {100, 60, 0};
  plan.MachiningParams.StepOverMM = 2;
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  BilletFrameModel host;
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
  job.Model.BilletSizeX = 100;
  job.Model.BilletSizeY = 60;
  job.Model.BilletSizeZ = 55;
  job.Model.FileName = MILLROOK_EXAMPLES "/stepped_block.stl";
  job.Model.XDatumPos = 10;
  job.Model.YDatumPos = 5;
  job.Model.ZDatumPos = -2.5;
  Box expected = PlanExtent(plan, {10, 5, -2.5});
  const Box arcsExtent = PlanExtent(arcs, {10, 5, -2.5});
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
