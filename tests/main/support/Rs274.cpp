/*
 * Runs rs274 as a child process and turns the calls it prints into a path, extents and counts.
 * Controller::Find picks the program; Run writes its tool table and variables, waits for it and
 * hands its output to Parse. Parse carries position, plane, feed rate and a homing flag from line
 * to line, so the lines must be taken in printed order. Arcs reach the extents as points sampled
 * by ArcPoints.
 */
#include "support/Rs274.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// An empty box has min above max, so the first point added sets both.
void Box::Add(double x, double y, double z) {
  const double p[3] = {x, y, z};
  for (int k = 0; k < 3; ++k) {
    min[k] = std::min(min[k], p[k]);
    max[k] = std::max(max[k], p[k]);
  }
}

std::vector<std::array<double, 3>> ArcPoints(const std::array<double, 3>& start, const std::array<double, 3>& end,
                                             const std::array<double, 3>& centre, const std::array<double, 3>& axis,
                                             int turns, int steps) {
  const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  std::array<double, 3> u, e;
  for (int k = 0; k < 3; ++k) {
    u[k] = start[k] - centre[k];
    e[k] = end[k] - centre[k];
  }
  // The parts along the axis are kept as heights for a helix and taken off u and e, which leaves
  // both in the plane of the turn.
  const double along0 = dot(u, axis), along1 = dot(e, axis);
  for (int k = 0; k < 3; ++k) {
    u[k] -= along0 * axis[k];
    e[k] -= along1 * axis[k];
  }
  // The cross product axis x u is u turned a quarter right-handed, so cos(a) * u + sin(a) * w runs
  // round the circle. This holds for a unit axis square to u.
  const std::array<double, 3> w{axis[1] * u[2] - axis[2] * u[1], axis[2] * u[0] - axis[0] * u[2],
                                axis[0] * u[1] - axis[1] * u[0]};
  double sweep = std::atan2(dot(e, w), dot(e, u));
  // atan2 answers within -pi to pi, while the turn runs one way: -pi/2 becomes 3/2 pi.
  if (sweep < 0) sweep += 2 * kPi;
  // Ends that meet give an angle of about 0, which stands for a whole turn.
  if (sweep < 1e-12) sweep = 2 * kPi;
  sweep += 2 * kPi * turns;
  std::vector<std::array<double, 3>> points;
  points.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps, a = t * sweep, c = std::cos(a), s = std::sin(a);
    // Height grows evenly with the angle. The radius is the start's throughout, so the last point
    // meets `end` when both ends lie equally far from the axis.
    const double along = along0 + t * (along1 - along0);
    points.push_back({centre[0] + c * u[0] + s * w[0] + along * axis[0],
                      centre[1] + c * u[1] + s * w[1] + along * axis[1],
                      centre[2] + c * u[2] + s * w[2] + along * axis[2]});
  }
  return points;
}

void AddArc(Box& box, const std::array<double, 3>& start, const std::array<double, 3>& end,
            const std::array<double, 3>& centre, const std::array<double, 3>& axis, int turns) {
  // Sampling can miss an arc's true extreme, but over one turn 4000 steps keep the gap to about
  // 3e-7 of the radius.
  for (const auto& p : ArcPoints(start, end, centre, axis, turns, 4000)) box.Add(p[0], p[1], p[2]);
}

std::optional<Controller> Controller::Find() {
  const QString cached = QStringLiteral(MILLROOK_LINUXCNC_ROOT);
  // The empty root stands for the installed package and gives /usr/bin/rs274; the unpacked copy is
  // tried first.
  for (const QString& root : {cached, QString()}) {
    const QString program = root + QStringLiteral("/usr/bin/rs274");
    if (QFileInfo(program).isExecutable()) return Controller(root, program);
  }
  return std::nullopt;
}

Interpretation Controller::Run(const QString& program, const QString& folder, double homeZ) const {
  QFile table(folder + "/tool.tbl");
  table.open(QIODevice::WriteOnly);
  table.write("T1 P1 D6.000 Z0\nT2 P2 D10.000 Z0\n");
  table.close();
  // The G28 home, in the interpreter's inches; rs274 rewrites the file, so each run gets its own copy.
  QFile variables(folder + "/rs274.var");
  variables.open(QIODevice::WriteOnly);
  // Rounding down keeps the home from lying above the height asked for: 60 mm is 2.3622047 inches
  // and is written as 2.362204.
  variables.write(QStringLiteral("5161\t0.000000\n5162\t0.000000\n5163\t%1\n")
                      .arg(std::floor(homeZ / 25.4 * 1e6) / 1e6, 0, 'f', 6)
                      .toUtf8());
  variables.close();
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The unpacked copy has its libraries under its own root, which go ahead of any path already
  // set.
  if (!root_.isEmpty())
    environment.insert("LD_LIBRARY_PATH", root_ + "/usr/lib:" + root_ + "/usr/lib/x86_64-linux-gnu:" +
                                              environment.value("LD_LIBRARY_PATH"));
  // rs274 maps its tool table from $HOME/.tool.mmap and truncates that file as it starts: runs side by side
  // need homes of their own.
  environment.insert("HOME", folder);
  process.setProcessEnvironment(environment);
  process.start(program_, {"-g", "-t", folder + "/tool.tbl", "-v", folder + "/rs274.var", program});
  Interpretation result;
  // A program that fails to start ends up here as well as one that runs past two minutes. exitCode
  // keeps its -1, so a caller's check for 0 fails.
  if (!process.waitForFinished(120000)) {
    result.errors = "rs274 did not finish";
    return result;
  }
  // After a crash QProcess gives the signal as the exit code; 128 + signal, as a shell reports it, keeps it apart
  // from rs274's own statuses.
  const bool crashed = process.exitStatus() == QProcess::CrashExit;
  result.exitCode = crashed ? 128 + process.exitCode() : process.exitCode();
  result.errors = QString::fromUtf8(process.readAllStandardError());
  if (crashed) result.errors += QStringLiteral("[ended by signal %1]").arg(process.exitCode());
  Parse(QString::fromUtf8(process.readAllStandardOutput()), result);
  return result;
}

// One canonical call per line; the traverses of a G28 block follow its "incremental" comment.
void Controller::Parse(const QString& text, Interpretation& result) {
  // The pattern is tied to the line's end but not its start, so whatever is printed ahead of the
  // call's name is passed over.
  static const QRegularExpression call(QStringLiteral("([A-Z_]+)\\((.*)\\)\\s*$"));
  std::array<double, 3> at{0, 0, 0};
  int plane = 17;
  double feedRate = 0;
  bool homing = false;
  for (const QString& line : text.split('\n')) {
    const auto match = call.match(line);
    if (!match.hasMatch()) continue;
    const QString name = match.captured(1);
    result.calls << name;
    const QStringList args = match.captured(2).split(QRegularExpression(QStringLiteral(",\\s*")));
    // An argument past the end of the list reads as 0, because value() gives an empty string
    // there.
    const auto arg = [&](int k) { return args.value(k).toDouble(); };
    if (name == "COMMENT") {
      // A comment with other text clears the flag.
      homing = match.captured(2).contains("distance mode changed to incremental");
      continue;
    }
    if (name == "SET_FEED_RATE") {
      feedRate = arg(0);
    } else if (name == "SELECT_PLANE") {
      plane = args[0].contains("XZ") ? 18 : args[0].contains("YZ") ? 19 : 17;
    } else if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED") {
      at = {arg(0), arg(1), arg(2)};
      result.path.push_back({name == "STRAIGHT_FEED" ? Motion::Feed : Motion::Traverse, at, {}, {}, feedRate});
      // A homing traverse stays in the path and has moved `at`, but is kept out of the extents.
      // The flag stays set for the block's next traverse.
      if (homing && name == "STRAIGHT_TRAVERSE") continue;
      result.moves.Add(at[0], at[1], at[2]);
      if (name == "STRAIGHT_FEED") {
        result.cuts.Add(at[0], at[1], at[2]);
        result.feedEnds.push_back(at);
      }
    } else if (name == "ARC_FEED") {
      // (first, second, axis) are (X, Y, Z) in XY, (Z, X, Y) in XZ and (Y, Z, X) in YZ.
      const int first = plane == 17 ? 0 : plane == 18 ? 2 : 1;
      const int second = plane == 17 ? 1 : plane == 18 ? 0 : 2;
      // The three indices add up to 3, so the one left over is the axis: in XZ, 3 - 2 - 0 = 1,
      // which is Y.
      const int normal = 3 - first - second;
      // Starting from `at` gives the centre the start's height along the axis, which the call
      // doesn't supply.
      std::array<double, 3> end, centre = at;
      end[first] = arg(0);
      end[second] = arg(1);
      centre[first] = arg(2);
      centre[second] = arg(3);
      end[normal] = arg(5);
      // The sign gives the direction and the size the turns begun: -1 turns about the negative
      // axis with no further turns, 2 adds one whole turn.
      const int rotation = static_cast<int>(arg(4));
      std::array<double, 3> axis{0, 0, 0};
      axis[normal] = rotation > 0 ? 1 : -1;
      AddArc(result.moves, at, end, centre, axis, std::abs(rotation) - 1);
      AddArc(result.cuts, at, end, centre, axis, std::abs(rotation) - 1);
      result.path.push_back({Motion::Arc, end, centre, axis, feedRate});
      at = end;
      ++result.arcs;
    }
    // A call other than a traverse ends the homing, so later traverses count towards the extents
    // again.
    homing = homing && name == "STRAIGHT_TRAVERSE";
  }
}

QString Rs274Place() { return QStringLiteral(MILLROOK_LINUXCNC_ROOT); }
