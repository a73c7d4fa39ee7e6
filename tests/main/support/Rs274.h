#pragma once
// LinuxCNC's standalone interpreter rs274, run on an NC program with a tool table the test writes: its exit
// status, its errors and the extent of the moves it would make, read from the canonical calls it prints.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

struct Box {
  std::array<double, 3> min{1e300, 1e300, 1e300}, max{-1e300, -1e300, -1e300};
  void Add(double x, double y, double z);
};

// Adds the points of an arc from `start` to `end` about `centre`, turning right-handed about `axis` (a unit
// vector), a whole turn when the ends meet; `turns` adds further whole turns.
void AddArc(Box& box, const std::array<double, 3>& start, const std::array<double, 3>& end,
            const std::array<double, 3>& centre, const std::array<double, 3>& axis, int turns = 0);

// `steps` + 1 points along that arc, from `start` to `end`.
std::vector<std::array<double, 3>> ArcPoints(const std::array<double, 3>& start, const std::array<double, 3>& end,
                                             const std::array<double, 3>& centre, const std::array<double, 3>& axis,
                                             int turns, int steps);

// One move of the controller, in order: a traverse, a feed or an arc (with its centre and turning axis).
struct Motion {
  enum Kind { Traverse, Feed, Arc } kind = Traverse;
  std::array<double, 3> end{}, centre{}, axis{};
  double feedRate = 0;  // the controller's feed rate during the move (feeds and arcs)
};

// What rs274 prints for one program.
struct Interpretation {
  int exitCode = -1;
  QString errors;
  Box moves;  // every move but the traverses of a G28 block
  Box cuts;   // the feed moves and arcs alone
  int arcs = 0;
  QStringList calls;  // the canonical calls' names, in order
  std::vector<Motion> path;  // every move, the traverses of a G28 block too
  std::vector<std::array<double, 3>> feedEnds;  // where each straight feed move ends, in order
};

class Controller {
public:
  // rs274 from the cache scripts/setup.sh unpacks it into, or from the installed package.
  static std::optional<Controller> Find();
  // Interprets `program` in `folder`, with tool 1 a 6 mm cutter, tool 2 a 10 mm one and the G28 home `homeZ` mm up.
  Interpretation Run(const QString& program, const QString& folder, double homeZ) const;

private:
  Controller(QString root, QString program) : root_(std::move(root)), program_(std::move(program)) {}
  static void Parse(const QString& text, Interpretation& result);

  QString root_, program_;
};

// Where the test looks for rs274, for a skip message.
QString Rs274Place();
