#pragma once
// A judge of NC programs as a control would run them: LinuxCNC's interpreter rs274 reads the program with a
// tool table of tools of different lengths, and the judge walks the moves it interprets, plan by plan of the
// job the program was written for. At every cut of a plan the spindle turns clockwise at the plan's speed,
// the feed is one of the plan's feeds, the plan's tool is in the spindle with its own length applied (or the
// operator fitted it at a program stop), and the cut ends inside the plan's box. Besides, rs274 accepts the
// whole program, and outside comments no word lacks its number, no F word is 0 and no S word negative.
//
// Works on any program rs274 reads: the desktop program's posts, the kernel's posts, hand-written ones. Each
// call works in a temporary folder of its own, so calls may run side by side.

#include <array>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace program_judge {

// A cutter of the control's tool table; lengths in mm.
struct TableTool {
  int number = 1;
  double diameter = 6;
  double length = 50;
};

// Where a plan's cuts may end, in the program's coordinates in mm; open where not given.
struct Box {
  std::array<double, 3> min{-kOpen, -kOpen, -kOpen}, max{kOpen, kOpen, kOpen};
  // The box grown by `x`, `y` and `z` on each side: the cutter's centre passes a box's edge by its radius.
  Box Grown(double x, double y, double z) const;
  static constexpr double kOpen = std::numeric_limits<double>::infinity();
};

struct Plan {
  std::string name;      // for the faults
  std::string startsAt;  // text of the program line the plan begins on, looked for after the previous plan's;
                         // empty: the first line
  int tool = 1;
  double speed = 0;           // rpm
  std::vector<double> feeds;  // mm/min, the feeds its cuts may run at; none: any above 0
  Box box;
  bool machines = true;  // false: the model holds nothing the plan machines, so it makes no cut
};

// How the control comes by each tool's length.
enum class ToolChanges {
  FromTable,       // M6 loads the tool and G43 applies the table's length for it
  OperatorAtStop,  // the program stops (M0, M1) and the operator fits the tool and sets its length
};

struct Job {
  std::vector<Plan> plans;
  std::vector<TableTool> tools;
  ToolChanges toolChanges = ToolChanges::FromTable;
};

struct Verdict {
  bool interpreterMissing = false;  // rs274 is not where scripts/setup.sh unpacks it
  std::vector<std::string> faults;  // the first fault of each kind in each plan, in program order
  bool Passed() const { return !interpreterMissing && faults.empty(); }
};

std::ostream& operator<<(std::ostream& out, const Verdict& verdict);

// The tool table rs274 reads (its lengths and diameters in inches, as it keeps them).
std::string ToolTableText(const std::vector<TableTool>& tools);

bool InterpreterPresent();

Verdict JudgeProgram(const std::filesystem::path& program, const Job& job);

}  // namespace program_judge
