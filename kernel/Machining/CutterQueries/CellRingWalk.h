#pragma once
// The cells of a box-set grid in rings outward from the cell under a point, for the walks that stop where their
// tool cannot reach: each ring's four side middles, then the run beside each middle outward both ways. A side
// ends at its first cell out of reach or beyond the grid, a run at its first.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Machining/BoxSets/BoxSetGrid.h"
#include "Machining/CutterQueries/DropCutter.h"

// The squared distance from (x, y) to cell (c0 + dc, r0 + dr) of the rings about cell (c0, r0): to its nearer
// bounds, 0 along an axis it shares with the centre cell; bounds beyond the grid are clamped to its edge.
template <class Grid>
double CellRingDistanceSquared(const Grid& grid, std::int32_t c0, std::int32_t r0, std::int32_t dc, std::int32_t dr,
                               double x, double y) {
  const auto bound = [](const std::vector<double>& b, std::int32_t i) {
    return b[static_cast<std::size_t>(std::clamp<std::int32_t>(i, 0, static_cast<std::int32_t>(b.size()) - 1))];
  };
  const double dx = dc > 0 ? bound(grid.xBounds, c0 + dc) - x : dc < 0 ? x - bound(grid.xBounds, c0 + dc + 1) : 0.0;
  const double dy = dr > 0 ? bound(grid.yBounds, r0 + dr) - y : dr < 0 ? y - bound(grid.yBounds, r0 + dr + 1) : 0.0;
  return dx * dx + dy * dy;
}

// Visits the rings about cell (c0, r0), not that cell itself, as `policy` says for each cell:
//   bool Reach(dc, dr, Cell& cell)         whether the cell at offset (dc, dr) is in reach, filling `cell`;
//   void Visit(std::int64_t index, Cell&)  handles a cell in reach inside the grid;
//   std::int32_t Step(std::int64_t index, Cell&, int direction)
//                                          how far a run goes on from a visited cell (1 for the next), the
//                                          direction 0 +X, 1 -X, 2 +Y, 3 -Y;
// with `typename Policy::Cell` default-constructible. Returns the DropWalkFlag bits of the sides and runs that
// met the grid's border.
// Any grid with `columns`, `rows` and its bounds serves; cells are numbered column + row * columns.
template <class Grid, class Policy>
std::uint32_t WalkCellRings(const Grid& grid, std::int32_t c0, std::int32_t r0, Policy& policy) {
  using Cell = typename Policy::Cell;
  const auto inside = [&](std::int32_t c, std::int32_t r) { return c >= 0 && c < grid.columns && r >= 0 && r < grid.rows; };
  const auto cellOf = [&](std::int32_t c, std::int32_t r) { return c + static_cast<std::int64_t>(r) * grid.columns; };
  // +Y row, -Y row, -X column, +X column.
  static constexpr std::int32_t kDc[4] = {0, 0, -1, 1}, kDr[4] = {1, -1, 0, 0};
  static constexpr std::uint32_t kSide[4] = {DropWalkFlag::kPlusY, DropWalkFlag::kMinusY, DropWalkFlag::kMinusX,
                                             DropWalkFlag::kPlusX};
  std::uint32_t flags = 0;
  bool on[4] = {true, true, true, true};
  for (std::int32_t r = 1; on[0] || on[1] || on[2] || on[3]; ++r) {
    for (int side = 0; side < 4; ++side) {
      if (!on[side]) continue;
      const std::int32_t dc = kDc[side] * r, dr = kDr[side] * r;
      Cell spineCell{};
      if (!policy.Reach(dc, dr, spineCell)) {
        on[side] = false;
        continue;
      }
      if (!inside(c0 + dc, r0 + dr)) {
        flags |= kSide[side];
        on[side] = false;
        continue;
      }
      const std::int64_t spine = cellOf(c0 + dc, r0 + dr);
      policy.Visit(spine, spineCell);
      const bool row = kDc[side] == 0;
      const std::int32_t limit = row ? r - 1 : r;
      for (const int sign : {1, -1}) {
        const int direction = row ? (sign > 0 ? 0 : 1) : (sign > 0 ? 2 : 3);
        std::int32_t k = policy.Step(spine, spineCell, direction);
        while (k <= limit) {
          const std::int32_t cdc = row ? sign * k : dc, cdr = row ? dr : sign * k;
          Cell runCell{};
          if (!policy.Reach(cdc, cdr, runCell)) break;
          if (!inside(c0 + cdc, r0 + cdr)) {
            flags |= DropWalkFlag::kRunLeft;
            break;
          }
          const std::int64_t index = cellOf(c0 + cdc, r0 + cdr);
          policy.Visit(index, runCell);
          k += policy.Step(index, runCell, direction);
        }
      }
    }
  }
  return flags;
}

// A cell that is only its reach height: `reach`(dc, dr) gives it, -1 when out of reach; `visit`(cell, h) handles
// a cell in reach; every run goes on cell by cell.
template <class ReachFn, class VisitFn>
struct CCellHeightPolicy {
  using Cell = double;
  ReachFn& reach;
  VisitFn& visit;
  bool Reach(std::int32_t dc, std::int32_t dr, double& h) {
    h = reach(dc, dr);
    return h != -1.0;
  }
  void Visit(std::int64_t cell, double& h) { visit(cell, h); }
  std::int32_t Step(std::int64_t, double&, int) { return 1; }
};

// The walk over cells that are only their reach heights.
template <class ReachFn, class VisitFn>
std::uint32_t WalkCellRings(const BoxSetGrid& grid, std::int32_t c0, std::int32_t r0, ReachFn&& reach, VisitFn&& visit) {
  CCellHeightPolicy<std::remove_reference_t<ReachFn>, std::remove_reference_t<VisitFn>> policy{reach, visit};
  return WalkCellRings(grid, c0, r0, policy);
}
