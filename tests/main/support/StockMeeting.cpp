#include "support/StockMeeting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "simulation/Simulation.h"

namespace {

// How far stock that the moves before have left stands into the ball at `p`, on the simulation's height grid.
double StockInTool(const TSimulationGrid& grid, const std::array<double, 3>& p) {
  const double cell = grid.Accuracy();
  const int ci = static_cast<int>(std::lround(p[0] / cell)), cj = static_cast<int>(std::lround(p[1] / cell));
  const TToolArray& table = grid.ToolTable();
  const int n = static_cast<int>(table.size());
  double deepest = 0;
  for (int di = -n + 1; di < n; ++di)
    for (int dj = -n + 1; dj < n; ++dj) {
      const std::int32_t rise = table[static_cast<std::size_t>(std::abs(di))][static_cast<std::size_t>(std::abs(dj))];
      const int i = ci + di, j = cj + dj;
      if (rise < 0 || i < 0 || j < 0 || i > grid.CountX() || j > grid.CountY()) continue;
      const double top = grid.Cell(i, j) / 10000.0;
      if (top <= -grid.BilletZ()) continue;  // cut through the billet's floor
      deepest = std::max(deepest, top - (p[2] + rise / 10000.0));
    }
  return deepest;
}

}  // namespace

StockMeeting DeepestTraverseIntoStock(const std::vector<Motion>& path, const double (&billet)[3], double radius,
                                      double plungeRate, bool ballNose) {
  TSimulationGrid grid;
  grid.Reset(0.2, billet[0], billet[1], billet[2]);
  grid.SelectTool({radius, ballNose, 25, 25});
  const auto single = [](const std::array<double, 3>& p) {
    return TVector3f{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  };
  StockMeeting worst;
  std::array<double, 3> at{0, 0, 0};
  for (std::size_t k = 0; k < path.size(); ++k) {
    const Motion& m = path[k];
    const bool afterTraverse = k > 0 && path[k - 1].kind == Motion::Traverse;
    if (m.kind == Motion::Feed && afterTraverse && m.end[2] < at[2] && StockInTool(grid, m.end) > 0.05) {
      ++worst.entries;
      if (m.feedRate != plungeRate && worst.entriesAtOtherRate++ == 0) worst.firstWrongEntry = k;
    }
    if (m.kind == Motion::Feed) {
      const double down = at[2] - m.end[2], across = std::hypot(m.end[0] - at[0], m.end[1] - at[1]);
      if (down > 0.01 && across < down && StockInTool(grid, m.end) > 0.05) {
        ++worst.plunges;
        if (m.feedRate != plungeRate && worst.plungesAtOtherRate++ == 0) worst.firstWrongPlunge = k;
      }
      if (down < -0.01 && m.feedRate == plungeRate) ++worst.climbsAtPlungeRate;
    }
    if (m.kind == Motion::Arc) {
      std::array<double, 3> from = at;
      for (const auto& p : ArcPoints(at, m.end, m.centre, m.axis, 0, 64)) {
        grid.SimulateCut(single(from), single(p));
        from = p;
      }
    } else {
      if (m.kind == Motion::Traverse) {
        ++worst.traverses;
        const double depth = StockInTool(grid, m.end);
        if (depth > worst.depth) {
          worst.depth = depth;
          worst.motion = k;
          worst.end = m.end;
        }
      }
      grid.SimulateCut(single(at), single(m.end));
    }
    at = m.end;
  }
  return worst;
}
