#include "support/StockMeeting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "simulation/Simulation.h"

namespace {

// How far stock that the moves before have left stands into the tool at `p` (negative: how far the tool stands
// clear above it), on the simulation's height grid; -infinity where none is under it.
double StockAboveTool(const TSimulationGrid& grid, const std::array<double, 3>& p,
                      double reach = std::numeric_limits<double>::infinity()) {
  const double cell = grid.Accuracy();
  const int ci = static_cast<int>(std::lround(p[0] / cell)), cj = static_cast<int>(std::lround(p[1] / cell));
  const TToolArray& table = grid.ToolTable();
  const int n = static_cast<int>(table.size());
  double highest = -std::numeric_limits<double>::infinity();
  for (int di = -n + 1; di < n; ++di)
    for (int dj = -n + 1; dj < n; ++dj) {
      const std::int32_t rise = table[static_cast<std::size_t>(std::abs(di))][static_cast<std::size_t>(std::abs(dj))];
      const int i = ci + di, j = cj + dj;
      if (rise < 0 || i < 0 || j < 0 || i > grid.CountX() || j > grid.CountY()) continue;
      if (std::hypot(di * cell, dj * cell) > reach) continue;
      const double top = grid.Cell(i, j) / 10000.0;
      if (top <= -grid.BilletZ()) continue;  // cut through the billet's floor
      highest = std::max(highest, top - (p[2] + rise / 10000.0));
    }
  return highest;
}

// How far stock that the moves before have left stands into the tool at `p`, on the simulation's height grid.
double StockInTool(const TSimulationGrid& grid, const std::array<double, 3>& p) {
  return std::max(0.0, StockAboveTool(grid, p));
}

// How far stock stands into a ball of `radius` at `p`, over the cells within `reach` of its axis: the cells at
// the ball's rim, where its side is upright, stand for stock it only grazes.
double StockInBall(const TSimulationGrid& grid, const std::array<double, 3>& p, double radius, double reach) {
  const double cell = grid.Accuracy();
  const int n = static_cast<int>(std::ceil(reach / cell));
  const int ci = static_cast<int>(std::lround(p[0] / cell)), cj = static_cast<int>(std::lround(p[1] / cell));
  double deepest = 0;
  for (int i = ci - n; i <= ci + n; ++i)
    for (int j = cj - n; j <= cj + n; ++j) {
      if (i < 0 || j < 0 || i > grid.CountX() || j > grid.CountY()) continue;
      const double d = std::hypot(i * cell - p[0], j * cell - p[1]);
      if (d > reach) continue;
      const double top = grid.Cell(i, j) / 10000.0;
      if (top <= -grid.BilletZ()) continue;  // cut through the billet's floor
      deepest = std::max(deepest, top - (p[2] + radius - std::sqrt(radius * radius - d * d)));
    }
  return deepest;
}

}  // namespace

StockBite DeepestBites(const std::vector<Motion>& path, const double (&billet)[3], double radius,
                       const std::array<double, 3>& corner) {
  TSimulationGrid grid;
  grid.Reset(0.2, billet[0], billet[1], billet[2]);
  grid.SelectTool({radius, true, 25, 25});
  const auto inBillet = [&](const std::array<double, 3>& p) {
    return std::array<double, 3>{p[0] - corner[0], p[1] - corner[1], p[2] - corner[2]};
  };
  const auto single = [](const std::array<double, 3>& p) {
    return TVector3f{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  };
  // Two cells in from the rim, and the middle a quarter of the radius round the axis.
  const double side = radius - 2 * grid.Accuracy(), middle = radius / 4;
  StockBite worst;
  std::array<double, 3> at{};
  bool placed = false;
  for (std::size_t k = 0; k < path.size(); ++k) {
    const Motion& m = path[k];
    const std::array<double, 3> end = inBillet(m.end);
    std::vector<std::array<double, 3>> points;
    if (!placed) {
      points.push_back(end);
    } else if (m.kind == Motion::Arc) {
      points = ArcPoints(at, end, inBillet(m.centre), m.axis, 0, 64);
    } else {
      // Every millimetre along the move: a long pass at one depth is one move.
      const double length = std::hypot(end[0] - at[0], end[1] - at[1], end[2] - at[2]);
      const int steps = std::max(1, static_cast<int>(std::ceil(length)));
      for (int s = 1; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        points.push_back({at[0] + (end[0] - at[0]) * t, at[1] + (end[1] - at[1]) * t, at[2] + (end[2] - at[2]) * t});
      }
    }
    if (placed && m.kind != Motion::Traverse) {
      for (const auto& p : points) {
        const double depth = StockInBall(grid, p, radius, side);
        if (depth > worst.depth) {
          worst.depth = depth;
          worst.motion = k;
          worst.at = p;
        }
      }
      const double down = at[2] - end[2], across = std::hypot(end[0] - at[0], end[1] - at[1]);
      if (m.kind == Motion::Feed && down > 3 * across) {
        const double over = StockInBall(grid, end, radius, middle);
        if (over > worst.plunge) {
          worst.plunge = over;
          worst.plungeMotion = k;
          worst.plungeAt = end;
        }
      }
    }
    if (placed) {
      std::array<double, 3> from = at;
      for (const auto& p : points) {
        grid.SimulateCut(single(from), single(p));
        from = p;
      }
    }
    at = end;
    placed = true;
  }
  return worst;
}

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
  bool steepFromTraverse = false;  // every move since the last traverse went steeply down
  for (std::size_t k = 0; k < path.size(); ++k) {
    const Motion& m = path[k];
    const double down = at[2] - m.end[2], across = std::hypot(m.end[0] - at[0], m.end[1] - at[1]);
    const bool steep = m.kind == Motion::Feed && down > 0.01 && down > across;
    const bool onTheWayDown = k > 0 && (path[k - 1].kind == Motion::Traverse || (steepFromTraverse && steep));
    if (m.kind == Motion::Feed && onTheWayDown && m.end[2] < at[2] && StockInTool(grid, m.end) > 0.05) {
      ++worst.entries;
      if (m.feedRate != plungeRate && worst.entriesAtOtherRate++ == 0) worst.firstWrongEntry = k;
    }
    steepFromTraverse = m.kind == Motion::Traverse || (onTheWayDown && steep);
    if (m.kind == Motion::Feed) {
      if (steep && StockInTool(grid, m.end) > 0.05) {
        ++worst.plunges;
        if (m.feedRate != plungeRate && worst.plungesAtOtherRate++ == 0) worst.firstWrongPlunge = k;
      }
      if (down < -0.01 && m.feedRate == plungeRate) ++worst.climbsAtPlungeRate;
      if (m.feedRate == plungeRate) {
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(across, down) / 0.2)));
        const double piece = std::hypot(across, down) / steps;
        double inAir = 0;
        for (int s = 1; s <= steps; ++s) {
          const double t = static_cast<double>(s) / steps;
          const std::array<double, 3> p{at[0] + (m.end[0] - at[0]) * t, at[1] + (m.end[1] - at[1]) * t,
                                        at[2] + (m.end[2] - at[2]) * t};
          if (!(down > 0.01) || StockAboveTool(grid, p) < -1.0) inAir += piece;
        }
        if (inAir > 0 && worst.plungeRateInAir == 0) worst.firstPlungeInAir = k;
        worst.plungeRateInAir += inAir;
        if (down > 0.01 && down < across / 2 && StockInTool(grid, m.end) > 0.05) ++worst.rampsAtPlungeRate;
      }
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
        // Measured two cells in from the tool's rim: a wall the rim runs along stands for stock it only grazes.
        const double gap = -StockAboveTool(grid, m.end, radius - 2 * grid.Accuracy());
        if (m.end[2] < at[2] && gap < worst.lowestDescentGap) {
          worst.lowestDescentGap = gap;
          worst.lowestDescent = k;
        }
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
