/*
 * Judges an NC program against a job, which says what tool, speed, feeds and box the cuts of each
 * plan must keep to. JudgeProgram first checks the program's words as text, then writes a copy
 * with a marker comment before each plan's first line, runs that through rs274 and replays the
 * printed canonical calls in a Walk. The markers come back as COMMENT calls and tell Walk which
 * plan the next cuts belong to. All these steps append to the one fault list of the verdict. Walk
 * keeps lengths in millimetres, whatever unit the calls use.
 */
#include "support/ProgramJudge.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace program_judge {

namespace {

namespace fs = std::filesystem;
using Point = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;
// In program units: the posts write four decimals, and rs274 prints four.
constexpr double kLengthTolerance = 1e-3;
// MarkedProgram writes this text followed by the plan's index, and Walk::Call takes the first
// number in the comment as that index, so the text itself must hold no digit.
constexpr const char* kMarker = "program judge: plan ";

fs::path Rs274Root() {
#ifdef MILLROOK_LINUXCNC_ROOT
  return MILLROOK_LINUXCNC_ROOT;
#else
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/root") / ".cache/millrook/linuxcnc";
#endif
}

std::string Shown(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string Shown(const Point& p) { return "(" + Shown(p[0]) + ", " + Shown(p[1]) + ", " + Shown(p[2]) + ")"; }

std::string Shown(const Box& box) {
  std::string text;
  for (int k = 0; k < 3; ++k)
    text += std::string(k ? " " : "") + "XYZ"[k] + Shown(box.min[k]) + ".." + Shown(box.max[k]);
  return text;
}

bool Inside(const Box& box, const Point& p, double tolerance) {
  for (int k = 0; k < 3; ++k)
    if (p[k] < box.min[k] - tolerance || p[k] > box.max[k] + tolerance) return false;
  return true;
}

// The tolerance is relative above 1 and absolute below: a planned 500 accepts about 499.5 to
// 500.5, a planned 0.2 about 0.199 to 0.201.
bool SameFeed(double a, double b) { return std::fabs(a - b) <= 1e-3 * std::max(1.0, std::fabs(b)); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The line without its comments: "(...)" and everything after ";".
std::string Code(const std::string& line) {
  std::string code;
  int depth = 0;
  for (const char c : line) {
    if (depth == 0 && c == ';') break;
    if (c == '(') ++depth;
    // The depth falls only after this test, so a closing parenthesis is dropped with its comment.
    // A ';' inside parentheses ends nothing: "G1 (a;b) X2 ;c" gives "G1  X2 ".
    if (depth == 0) code += c;
    if (c == ')' && depth > 0) --depth;
  }
  return code;
}

// What the program's words say before any control reads them: a letter without its number, a feed of 0, a
// negative spindle speed.
void JudgeWords(const std::vector<std::string>& lines, std::vector<std::string>& faults) {
  // Anchored, so a letter only gets the number that follows it directly or after blanks: in "X Y5"
  // the X has none and the Y has 5.
  static const std::regex number(R"(^\s*[-+]?(\d+\.?\d*|\.\d+))");
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string code = Code(lines[n]);
    const std::string where = "line " + std::to_string(n + 1) + " \"" + lines[n] + "\": ";
    for (std::size_t i = 0; i < code.size(); ++i) {
      if (!std::isalpha(static_cast<unsigned char>(code[i]))) continue;
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
      const std::string rest = code.substr(i + 1);
      std::smatch value;
      if (!std::regex_search(rest, value, number)) {
        // An expression or a parameter stands for a number too.
        const auto next = rest.find_first_not_of(' ');
        if (next == std::string::npos || (rest[next] != '[' && rest[next] != '#'))
          faults.push_back(where + letter + " has no number");
        continue;
      }
      const double v = std::atof(value[0].str().c_str());
      if (letter == 'F' && v == 0) faults.push_back(where + "a feed of 0");
      if (letter == 'S' && v < 0) faults.push_back(where + "a negative spindle speed");
      i += static_cast<std::size_t>(value.length(0));
    }
  }
}

// The program with a comment line rs274 echoes before each plan's first line; the plans whose start is not
// found are faults.
std::string MarkedProgram(const std::vector<std::string>& lines, const Job& job, std::vector<std::string>& faults) {
  std::map<std::size_t, std::vector<std::size_t>> before;  // line index -> plans beginning there
  // Each search begins after the line that started the previous plan. Plans must therefore be
  // listed in program order, and two with the same start text get successive occurrences of it.
  std::size_t from = 0;
  for (std::size_t p = 0; p < job.plans.size(); ++p) {
    const std::string& start = job.plans[p].startsAt;
    std::size_t at = from;
    while (at < lines.size() && !start.empty() && lines[at].find(start) == std::string::npos) ++at;
    // An empty program gives no fault here; Walk::Finish reports its machining plans as making no
    // cut.
    if (at >= lines.size() && !lines.empty()) {
      faults.push_back(job.plans[p].name + ": its start \"" + start + "\" is not in the program");
      continue;
    }
    before[at].push_back(p);
    // An empty start marks the current line without using it up, so the next plan may begin there
    // too; its marker is written second and is the one that counts.
    from = start.empty() ? at : at + 1;
  }
  std::string marked;
  for (std::size_t n = 0; n <= lines.size(); ++n) {
    if (const auto plans = before.find(n); plans != before.end())
      for (const std::size_t p : plans->second) marked += std::string("(") + kMarker + std::to_string(p) + ")\n";
    if (n < lines.size()) marked += lines[n] + "\n";
  }
  return marked;
}

// The points of an arc of rs274's ARC_FEED in the plane of axes `first` and `second`, from `start` to `end`
// about `centre`, counter-clockwise for a positive `rotation` and |rotation| - 1 whole turns more.
std::vector<Point> ArcPoints(const Point& start, const Point& end, const Point& centre, int first, int second,
                             int rotation) {
  // The axis indexes 0, 1 and 2 add up to 3, so the remaining one is the normal: 2 and 0 leave 1.
  const int normal = 3 - first - second;
  const double a0 = std::atan2(start[second] - centre[second], start[first] - centre[first]);
  const double a1 = std::atan2(end[second] - centre[second], end[first] - centre[first]);
  const double r0 = std::hypot(start[first] - centre[first], start[second] - centre[second]);
  const double r1 = std::hypot(end[first] - centre[first], end[second] - centre[second]);
  double sweep = a1 - a0;
  // The difference of two atan2 angles may run against the rotation, so a whole turn corrects it:
  // counter-clockwise from 90 to 0 degrees, -90 becomes 270. Equal angles become a full circle,
  // and the small margin keeps rounding from turning that into an arc of no length.
  if (rotation > 0 && sweep <= 1e-12) sweep += 2 * kPi;
  if (rotation < 0 && sweep >= -1e-12) sweep -= 2 * kPi;
  sweep += (rotation > 0 ? 2 : -2) * kPi * (std::abs(rotation) - 1);
  // 64 steps for each turn keep neighbouring points at most 360 / 64 = 5.625 degrees apart,
  // however many turns a helix makes.
  const int steps = 64 * std::max(1, std::abs(rotation));
  std::vector<Point> points;
  for (int i = 1; i <= steps; ++i) {
    // The radius passes evenly from the start's to the end's, so rounded coordinates that lie at
    // slightly different distances from the centre cause no jump.
    const double t = static_cast<double>(i) / steps, a = a0 + t * sweep, r = r0 + t * (r1 - r0);
    Point p;
    p[first] = centre[first] + r * std::cos(a);
    p[second] = centre[second] + r * std::sin(a);
    p[normal] = start[normal] + t * (end[normal] - start[normal]);
    points.push_back(p);
  }
  // Replaces the computed last point by the given end, without the rounding of sine and cosine.
  points.back() = end;
  return points;
}

// The control's state as rs274's canonical calls leave it, and the plan whose lines it is reading.
class Walk {
public:
  Walk(const Job& job, std::vector<std::string>& faults) : job_(job), faults_(faults), cuts_(job.plans.size()) {}

  void Call(const std::string& name, const std::string& args) {
    std::vector<double> v;
    static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?)");
    for (auto it = std::sregex_iterator(args.begin(), args.end(), number); it != std::sregex_iterator(); ++it)
      v.push_back(std::atof(it->str().c_str()));
    // An argument the call does not carry reads as 0 instead of reaching past the list.
    const auto at = [&](std::size_t k) { return k < v.size() ? v[k] : 0.0; };
    if (name == "COMMENT" && args.find(kMarker) != std::string::npos) {
      plan_ = static_cast<int>(at(0));
    } else if (name == "USE_LENGTH_UNITS") {
      // The factor from program units to millimetres: a feed of 10 in inches is stored as 254.
      // Values stored earlier are already in millimetres and stay valid when the unit changes.
      unit_ = args.find("INCHES") != std::string::npos ? 25.4 : args.find("CM") != std::string::npos ? 10.0 : 1.0;
    } else if (name == "SELECT_PLANE") {
      plane_ = args.find("XZ") != std::string::npos ? 18 : args.find("YZ") != std::string::npos ? 19 : 17;
    } else if (name == "SET_SPINDLE_SPEED") {
      // The last number is the speed whether or not a spindle number stands before it.
      speed_ = v.empty() ? 0 : v.back();
    } else if (name == "START_SPINDLE_CLOCKWISE") {
      spindle_ = 1;
    } else if (name == "START_SPINDLE_COUNTERCLOCKWISE") {
      spindle_ = -1;
    } else if (name == "STOP_SPINDLE_TURNING") {
      spindle_ = 0;
    } else if (name == "SET_FEED_RATE") {
      feed_ = at(0) * unit_;
    } else if (name == "SELECT_TOOL") {
      // Selecting only prepares a tool. Cuts still count for the loaded one until CHANGE_TOOL
      // moves the prepared number over.
      prepared_ = static_cast<int>(at(0));
    } else if (name == "CHANGE_TOOL") {
      loaded_ = prepared_;
    } else if (name == "CHANGE_TOOL_NUMBER") {
      loaded_ = static_cast<int>(at(0));
    } else if (name == "USE_TOOL_LENGTH_OFFSET") {
      lengthOffset_ = at(2) * unit_;
    } else if (name == "PROGRAM_STOP" || name == "OPTIONAL_PROGRAM_STOP") {
      stopSinceCut_ = true;
    } else if (name == "STRAIGHT_TRAVERSE") {
      // A rapid move is not compared with the plan; it only sets where a following arc begins.
      position_ = {at(0) * unit_, at(1) * unit_, at(2) * unit_};
    } else if (name == "STRAIGHT_FEED") {
      const Point end{at(0) * unit_, at(1) * unit_, at(2) * unit_};
      Cut({end});
      position_ = end;
    } else if (name == "ARC_FEED") {
      // (first, second, normal) are (X, Y, Z) in XY, (Z, X, Y) in XZ and (Y, Z, X) in YZ.
      const int first = plane_ == 17 ? 0 : plane_ == 18 ? 2 : 1;
      const int second = plane_ == 17 ? 1 : plane_ == 18 ? 0 : 2;
      const int normal = 3 - first - second;
      Point end = position_, centre = position_;
      end[first] = at(0) * unit_;
      end[second] = at(1) * unit_;
      centre[first] = at(2) * unit_;
      centre[second] = at(3) * unit_;
      end[normal] = at(5) * unit_;
      Cut(ArcPoints(position_, end, centre, first, second, static_cast<int>(at(4))));
      // Moved only after the cut, because ArcPoints needs the old position as its start.
      position_ = end;
    }
  }

  // Call this after the last canonical call, when the counts are final. A plan that does not
  // machine may have no cuts.
  void Finish() {
    for (std::size_t p = 0; p < job_.plans.size(); ++p)
      if (cuts_[p] == 0 && job_.plans[p].machines) faults_.push_back(job_.plans[p].name + ": makes no cut");
  }

private:
  enum Kind { kBeforeAnyPlan, kSpindle, kSpeed, kFeed, kTool, kLength, kStop, kBox };

  void Fault(Kind kind, const std::string& text) {
    // Keeps the first fault of each kind for each plan, so a wrong speed held through a thousand
    // cuts gives one line.
    if (!reported_.insert({plan_, kind}).second) return;
    faults_.push_back((plan_ < 0 ? std::string() : job_.plans[static_cast<std::size_t>(plan_)].name + ": ") + text);
  }

  const TableTool* TableEntry(int number) const {
    for (const TableTool& tool : job_.tools)
      if (tool.number == number) return &tool;
    return nullptr;
  }

  void Cut(const std::vector<Point>& points) {
    // Before the first marker plan_ is -1: there is no plan to compare with and no entry in cuts_
    // to count in.
    if (plan_ < 0 || plan_ >= static_cast<int>(job_.plans.size())) {
      Fault(kBeforeAnyPlan, "a cut to " + Shown(points.back()) + " before the first plan begins");
      return;
    }
    const Plan& plan = job_.plans[static_cast<std::size_t>(plan_)];
    // Counted before the checks, so a plan whose cuts all have faults is not also reported as
    // making none.
    const bool firstOfPlan = cuts_[static_cast<std::size_t>(plan_)]++ == 0;
    if (spindle_ != 1)
      Fault(kSpindle, spindle_ == 0 ? "cuts with the spindle stopped" : "cuts with the spindle turning backwards");
    // Half a revolution leaves room for a speed written as a whole number: a planned 1234.4
    // accepts 1234.
    if (std::fabs(speed_ - plan.speed) > 0.5)
      Fault(kSpeed, "cuts at " + Shown(speed_) + " rpm where the plan runs at " + Shown(plan.speed) + " rpm");
    // A plan that lists no feeds accepts any feed above 0.
    if (!(feed_ > 0)) {
      Fault(kFeed, "cuts at a feed of " + Shown(feed_));
    } else if (!plan.feeds.empty()) {
      bool planned = false;
      std::string feeds;
      for (const double f : plan.feeds) {
        planned = planned || SameFeed(feed_, f);
        feeds += (feeds.empty() ? "" : ", ") + Shown(f);
      }
      if (!planned) Fault(kFeed, "cuts at F" + Shown(feed_) + " where the plan's feeds are " + feeds);
    }
    // With a tool table, the loaded tool and its length offset are checked at every cut. Otherwise
    // a tool change shows only as a program stop, looked for at a plan's first cut.
    if (job_.toolChanges == ToolChanges::FromTable) {
      if (loaded_ != plan.tool) {
        Fault(kTool, "cuts with tool " + std::to_string(loaded_) + " in the spindle where the plan's tool is " +
                         std::to_string(plan.tool));
      } else if (const TableTool* tool = TableEntry(plan.tool); !tool) {
        // The length check needs this entry, so a tool missing from the table is reported in its
        // place.
        Fault(kTool, "its tool " + std::to_string(plan.tool) + " is not in the judge's tool table");
      } else if (std::fabs(lengthOffset_ - tool->length) > kLengthTolerance * unit_) {
        // The tolerance is in program units, so an inch program may be off by 0.001 inch, which is
        // 0.0254 mm.
        Fault(kLength, "cuts with tool " + std::to_string(plan.tool) + " at a length offset of " +
                           Shown(lengthOffset_) + " mm where its length is " + Shown(tool->length) + " mm");
      }
    } else if (firstOfPlan && plan.tool != lastCutTool_ && !stopSinceCut_) {
      // lastCutTool_ is 0 until something is cut, so the first tool needs a stop as well: plans
      // with tools 1, 1 and 2 need one before the first and the third.
      Fault(kStop, "its tool " + std::to_string(plan.tool) + " follows " +
                       (lastCutTool_ ? "tool " + std::to_string(lastCutTool_) : std::string("the program's start")) +
                       " without a program stop to fit it");
    }
    for (const Point& p : points)
      if (!Inside(plan.box, p, kLengthTolerance * unit_)) {
        Fault(kBox, "a cut reaches " + Shown(p) + ", outside its box " + Shown(plan.box));
        break;
      }
    // Updated after the checks, which compare with the cut before this one. A stop lasts until the
    // next cut uses it up.
    lastCutTool_ = plan.tool;
    stopSinceCut_ = false;
  }

  // The job and the fault list are held by reference and must outlive the walk.
  const Job& job_;
  std::vector<std::string>& faults_;
  std::vector<int> cuts_;  // per plan
  std::set<std::pair<int, Kind>> reported_;
  int plan_ = -1;
  double unit_ = 1;  // mm per program unit
  // Numbered as in the G codes: 17 for XY, 18 for XZ, 19 for YZ.
  int plane_ = 17;
  double speed_ = 0, feed_ = 0, lengthOffset_ = 0;
  int spindle_ = 0;  // 1 clockwise, -1 counter-clockwise
  int prepared_ = 0, loaded_ = 0, lastCutTool_ = 0;
  bool stopSinceCut_ = false;
  Point position_{0, 0, 0};
};

}  // namespace

Box Box::Grown(double x, double y, double z) const {
  Box grown = *this;
  const double by[3] = {x, y, z};
  // Both sides move out, so a range of 0..10 grown by 2 becomes -2..12, wider by 4.
  for (int k = 0; k < 3; ++k) {
    grown.min[k] -= by[k];
    grown.max[k] += by[k];
  }
  return grown;
}

std::ostream& operator<<(std::ostream& out, const Verdict& verdict) {
  if (verdict.interpreterMissing) return out << "rs274 is not in " << Rs274Root() << " (scripts/setup.sh puts it there)";
  for (const std::string& fault : verdict.faults) out << "\n  " << fault;
  return out;
}

std::string ToolTableText(const std::vector<TableTool>& tools) {
  std::ostringstream table;
  // The table is written in inches, so a length of 50.8 mm becomes Z2; eight significant digits
  // keep the rounding well below the length tolerance.
  table.precision(8);
  for (const TableTool& tool : tools)
    table << 'T' << tool.number << " P" << tool.number << " D" << tool.diameter / 25.4 << " Z" << tool.length / 25.4
          << '\n';
  return table.str();
}

bool InterpreterPresent() { return fs::exists(Rs274Root() / "usr/bin/rs274"); }

Verdict JudgeProgram(const fs::path& program, const Job& job) {
  Verdict verdict;
  if (!InterpreterPresent()) {
    verdict.interpreterMissing = true;
    return verdict;
  }
  std::ifstream in(program, std::ios::binary);
  const std::vector<std::string> lines = Lines(std::string(std::istreambuf_iterator<char>(in), {}));
  // Judged on the lines as read, before markers are added, so the line numbers in the faults match
  // the program file.
  JudgeWords(lines, verdict.faults);

  const TempFolder folder;
  const fs::path marked = folder.Write("program.ngc", MarkedProgram(lines, job, verdict.faults));
  const fs::path table = folder.Write("tool.tbl", ToolTableText(job.tools));
  // The G28 home at the program's zero; rs274 rewrites its parameter file, so each run has its own.
  const fs::path parameters = folder.Write("rs274.var", "5161\t0.0\n5162\t0.0\n5163\t0.0\n");
  const fs::path root = Rs274Root();
  // rs274 maps its tool table from $HOME/.tool.mmap and truncates that file as it starts: each run gets a home.
  const testing_support::ToolRun run = testing_support::RunTool(
      (root / "usr/bin/rs274").string(), folder,
      {"-g", "-t", table.string(), "-v", parameters.string(), marked.string()},
      {"LD_LIBRARY_PATH=" + (root / "usr/lib").string() + ":" + (root / "usr/lib/x86_64-linux-gnu").string(),
       "HOME=" + folder.path().string()});
  // A refusal does not end the judging: the calls printed before it are still replayed, so plans
  // that were not reached may be reported as making no cut as well.
  if (run.exitCode != 0) {
    std::string reason = run.err;
    // The 10 characters are the length of "executing\n", which says nothing about the reason.
    if (reason.rfind("executing\n", 0) == 0) reason.erase(0, 10);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    verdict.faults.push_back("rs274 refused the program (exit " + std::to_string(run.exitCode) + "): " + reason);
  }
  Walk walk(job, verdict.faults);
  // Matches a line number, an N column, then the call: "3 N5 STRAIGHT_FEED(1.0, 2.0, 3.0)" gives
  // the name and "1.0, 2.0, 3.0". The arguments run to the last parenthesis, so a comment that
  // holds parentheses arrives whole; lines of another shape are passed over.
  static const std::regex call(R"(^\s*\d+\s+N\S*\s+([A-Z_0-9]+)\((.*)\)\s*$)");
  for (const std::string& line : Lines(run.out)) {
    std::smatch m;
    if (std::regex_match(line, m, call)) walk.Call(m[1], m[2]);
  }
  walk.Finish();
  return verdict;
}

}  // namespace program_judge
