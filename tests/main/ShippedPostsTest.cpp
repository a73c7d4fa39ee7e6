// Every definition of main/posts for an RS274 control (LinuxCNC, GRBL 1.1, Mach3 / UCCNC, a generic RS274 with
// arcs as lines; the maker's own dialect is none) posts the bundled model's area clearance and raster plans,
// computed by the real kernel, alone and as one two-tool job, and LinuxCNC's interpreter rs274 runs each
// program: accepted, every feed above 0, the spindle on before the first cut and after every tool change, and
// the controller's moves those of the toolpath after the datum shift (1e-3 mm). The GRBL program holds only
// words GRBL 1.1 knows.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "compute/KernelLibrary.h"
#include "compute/PlanComputation.h"
#include "nc/NcOutput.h"
#include "support/BundledModelHost.h"
#include "support/Rs274.h"
#include "support/TestFolders.h"

namespace {

using Point = std::array<double, 3>;
constexpr Point kDatum{10, 5, -2.5};
constexpr double kTolerance = 1e-3;

// GRBL 1.1's g-code words, from its documentation (the wiki's "Grbl v1.1 Commands" and the g-code list of
// its parser): the G and M commands it supports and the value words it reads; the axes are X, Y and Z.
const std::set<QString> kGrblG = {"0",  "1",  "2",  "3",  "4",    "10", "17", "18",   "19",   "20",   "21",
                                  "28", "28.1", "30", "30.1", "38.2", "38.3", "38.4", "38.5", "40", "43.1",
                                  "49", "53", "54", "55", "56", "57", "58", "59", "61", "80", "90", "91",
                                  "91.1", "92", "92.1", "93", "94"};
const std::set<QString> kGrblM = {"0", "1", "2", "30", "3", "4", "5", "7", "8", "9", "56"};
const QString kGrblValueWords = QStringLiteral("FIJKLNPRSTXYZ");

// What a program line of GRBL holds that GRBL 1.1 does not know; empty when it knows every word.
QString UnknownGrblWords(QString line) {
  static const QRegularExpression comment(QStringLiteral("\\([^()]*\\)"));
  line.remove(comment);
  line = line.trimmed();
  if (line.contains(u'(') || line.contains(u')') || line.contains(u';')) return line;
  static const QRegularExpression word(QStringLiteral("\\s*([A-Z])(-?[0-9]+(?:\\.[0-9]*)?)\\s*"));
  QStringList unknown;
  qsizetype at = 0;
  while (at < line.size()) {
    const auto m = word.match(line, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) return line.mid(at);
    const QString letter = m.captured(1), value = m.captured(2);
    const bool known = letter == "G"   ? kGrblG.count(QString::number(value.toDouble())) > 0
                       : letter == "M" ? kGrblM.count(QString::number(value.toDouble())) > 0
                                       : kGrblValueWords.contains(letter);
    if (!known) unknown << letter + value;
    at = m.capturedEnd();
  }
  return unknown.join(u' ');
}

// One point of the toolpath as the controller must reach it: the end of a rapid, feed or arc after the datum
// shift; an arc keeps its centre and axis so that the points of an arc written as lines can be checked.
struct Expected {
  Point end, start, centre, axis;
  bool arc = false;
};

std::vector<Expected> ToolpathPoints(const TMachiningList& plans) {
  std::vector<Expected> points;
  Point at{0, 0, 0};
  for (int n = 1; n <= plans.Count(); ++n) {
    const TMachiningData& plan = *plans.ItemAt(n);
    if (plan.Status == TStatus::stDisabled) continue;
    for (int i = 0; i < plan.PathCount(); ++i) {
      const TCNCMove& m = plan.Move(i);
      const Point end{m.EndV.X - kDatum[0], m.EndV.Y - kDatum[1], m.EndV.Z - kDatum[2]};
      switch (m.CNCMovetype) {
        case TCNCMoveType::cncRapid:
        case TCNCMoveType::cncContourMove:
        case TCNCMoveType::cncRoughingMove: points.push_back({end, at, {}, {}, false}); break;
        case TCNCMoveType::cncContourArc:
          points.push_back({end, at, {m.CentreV.X - kDatum[0], m.CentreV.Y - kDatum[1], m.CentreV.Z - kDatum[2]},
                            {m.NormalV.X, m.NormalV.Y, m.NormalV.Z}, true});
          break;
        default: continue;
      }
      at = end;
    }
  }
  return points;
}

bool Near(const Point& a, const Point& b) {
  return std::fabs(a[0] - b[0]) <= kTolerance && std::fabs(a[1] - b[1]) <= kTolerance &&
         std::fabs(a[2] - b[2]) <= kTolerance;
}

// The in-plane distance from the arc's axis line through its centre, against the radius at its start.
bool OnArc(const Point& p, const Expected& arc) {
  const auto radial = [&](const Point& q) {
    Point d{q[0] - arc.centre[0], q[1] - arc.centre[1], q[2] - arc.centre[2]};
    const double along = d[0] * arc.axis[0] + d[1] * arc.axis[1] + d[2] * arc.axis[2];
    for (int k = 0; k < 3; ++k) d[k] -= along * arc.axis[k];
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  return std::fabs(radial(p) - radial(arc.start)) <= kTolerance;
}

// The controller's moves against the toolpath: every toolpath point is reached in order; between them the
// controller only traverses (tool changes, the approach of a new tool) or cuts along the arc being written.
void ExpectTheToolpath(const Interpretation& run, const std::vector<Expected>& points) {
  std::size_t e = 0;
  Point at{1e300, 1e300, 1e300};
  const auto passReached = [&] {
    while (e < points.size() && Near(points[e].end, at)) ++e;
  };
  for (const Motion& motion : run.path) {
    if (e < points.size() && Near(motion.end, points[e].end)) {
      if (motion.kind == Motion::Arc) {
        EXPECT_TRUE(points[e].arc) << "an arc where the toolpath has a line, toolpath point " << e;
        for (int k = 0; k < 3; ++k)
          if (std::fabs(motion.axis[k]) < 0.5) {
            EXPECT_NEAR(motion.centre[k], points[e].centre[k], kTolerance) << "centre of toolpath point " << e;
          }
      }
      ++e;
    } else if (motion.kind != Motion::Traverse && !(e < points.size() && points[e].arc && OnArc(motion.end, points[e]))) {
      ADD_FAILURE() << "a cut to (" << motion.end[0] << ", " << motion.end[1] << ", " << motion.end[2]
                    << ") that is not on the toolpath; next toolpath point " << e << " of " << points.size();
      return;
    }
    at = motion.end;
    passReached();
  }
  EXPECT_EQ(e, points.size()) << "toolpath points the controller never reached";
}

// The bundled block's plans: 1 area clearance with tool 2 (a 10 mm flat cutter), 2 raster finishing with
// tool 1 (a 6 mm ball), each starting with its tool selection.
bool ComputeBundledPlans(TKernelLibrary& library, TMachiningList& list, TToolOffsets& tools, QStringList& messages) {
  tools.SetCount(2);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
  tools.GetItemData(1).SetDiameter(6);
  tools.GetItemData(2).SetToolType(TCutterTypes::ctEndMill);
  tools.GetItemData(2).SetDiameter(10);
  list.SetCount(2);
  const struct {
    TMachiningType type;
    const char* description;
    int tool;
  } plans[] = {{TMachiningType::mtAreaClear, "Area clearance", 2}, {TMachiningType::mtRaster, "Raster finishing", 1}};
  BundledModelHost host;
  TPlanComputation computation(library.Entry(), list, tools, host);
  for (int n = 1; n <= 2; ++n) {
    TMachiningData& plan = *list.ItemAt(n);
    plan.MachiningType = plans[n - 1].type;
    plan.MachiningParams.SetDefault();
    plan.MachiningParams.Description = plans[n - 1].description;
    plan.MachiningParams.ToolNum = plans[n - 1].tool;
    plan.MachiningParams.BoundsMin = {0, 0, -55};
    plan.MachiningParams.BoundsMax = {100, 60, 0};
    plan.MachiningParams.StepOverMM = 2;
    plan.AddMove({static_cast<float>(plans[n - 1].tool), 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
    if (!computation.RunPlan(plan, false) || plan.PathCount() < 10) {
      messages = host.messages;
      messages << QStringLiteral("%1: %2 moves").arg(plans[n - 1].description).arg(plan.PathCount());
      return false;
    }
  }
  return true;
}

TEST(ShippedPosts, EveryDefinitionPostsTheBundledJobsForRs274) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "LinuxCNC's rs274 is not available: scripts/setup.sh unpacks it into "
                                << Rs274Place().toStdString();
  TestHome home;
  TKernelLibrary library;
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL)) << library.Error().toStdString();
  TMachiningList list;
  TToolOffsets tools;
  QStringList messages;
  ASSERT_TRUE(ComputeBundledPlans(library, list, tools, messages)) << messages.join('\n').toStdString();

  TPostProc post(QStringLiteral(MILLROOK_POSTS), home.Path("posts"));
  const QStringList definitions = {"GRBL", "Mach3", "RS274 Lines", "LinuxCNC"};
  const struct {
    const char* name;
    bool clearance, raster;
  } jobs[] = {{"area clearance", true, false}, {"raster", false, true}, {"two tools", true, true}};
  for (const QString& definition : definitions) {
    const int index = static_cast<int>(
        post.PostNamesList.indexOf(QRegularExpression("^" + QRegularExpression::escape(definition) + " - .*")));
    ASSERT_GE(index, 0) << definition.toStdString() << " in " << post.PostNamesList.join(", ").toStdString();
    for (const auto& job : jobs) {
      SCOPED_TRACE((definition + ", " + job.name).toStdString());
      list.ItemAt(1)->Status = job.clearance ? TStatus::stEnabled : TStatus::stDisabled;
      list.ItemAt(2)->Status = job.raster ? TStatus::stEnabled : TStatus::stDisabled;
      TOptionValues options;
      TNcJob nc(list, tools, options);
      nc.Model.BilletSizeX = 100;
      nc.Model.BilletSizeY = 60;
      nc.Model.BilletSizeZ = 55;
      nc.Model.FileName = home.Path("a (copy)/stepped_block.stl");
      nc.Model.XDatumPos = kDatum[0];
      nc.Model.YDatumPos = kDatum[1];
      nc.Model.ZDatumPos = kDatum[2];
      const QString folder = home.Path(definition + "/" + job.name);
      QDir().mkpath(folder);
      const QString program = folder + "/part (1).nc";
      TNcOutput output(post);
      const TNcResult written = output.WritePostedProgram(nc, index, program, false);
      ASSERT_TRUE(written) << written.error.toStdString();
      const QString text = QString::fromLatin1(ReadBytes(program));

      const Interpretation run = controller->Run(program, folder, 60);
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.errors.trimmed(), "executing");
      static const QRegularExpression feedWord(QStringLiteral("F(-?[0-9.]+)"));
      int feeds = 0;
      for (const QRegularExpressionMatch& m : feedWord.globalMatch(text)) {
        EXPECT_GT(m.captured(1).toDouble(), 0) << m.captured(0).toStdString();
        ++feeds;
      }
      EXPECT_GT(feeds, 0);
      // Each tool's cuts come after its spindle start.
      const int tools = job.clearance && job.raster ? 2 : 1;
      qsizetype cut = -1;
      for (int t = 0; t < tools; ++t) {
        const qsizetype spindle = run.calls.indexOf("START_SPINDLE_CLOCKWISE", cut + 1);
        ASSERT_GE(spindle, 0) << "spindle start of tool " << t + 1;
        const qsizetype stop = run.calls.indexOf("STOP_SPINDLE_TURNING", cut + 1);
        EXPECT_TRUE(t == 0 || (stop >= 0 && stop < spindle)) << "the spindle stops for the tool change";
        cut = run.calls.indexOf(QRegularExpression("^(STRAIGHT|ARC)_FEED$"), spindle);
        ASSERT_GT(cut, spindle);
      }
      ExpectTheToolpath(run, ToolpathPoints(list));
      if (definition == "RS274 Lines") {
        EXPECT_FALSE(text.contains(QRegularExpression("^G[23] ", QRegularExpression::MultilineOption)));
      }
      if (definition == "GRBL") {
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
          EXPECT_EQ(UnknownGrblWords(line), QString()) << line.toStdString();
      }
    }
  }
}

}  // namespace
