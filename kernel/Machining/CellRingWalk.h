#pragma once
// The cells of a box-set grid in rings outward from the cell under a point, for the walks that stop where their
// tool cannot reach: each ring's four side middles, then the run beside each middle outward both ways. A side
// ends at its first cell out of reach or beyond the grid, a run at its first.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Machining/BoxSetGrid.h"
#include "Machining/DropCutter.h"

// The squared distance from (x, y) to cell (c0 + dc, r0 + dr) of the rings about cell (c0, r0): to its nearer
// bounds, 0 along an axis it shares with the centre cell; bounds beyond the grid are clamped to its edge.
inline double CellRingDistanceSquared(const BoxSetGrid& grid, std::int32_t c0, std::int32_t r0, std::int32_t dc,
                                      std::int32_t dr, double x, double y) {
  const auto bound = [](const std::vector<double>& b, std::int32_t i) {
    return b[static_cast<std::size_t>(std::clamp<std::int32_t>(i, 0, static_cast<std::int32_t>(b.size()) - 1))];
  };
  const double dx = dc > 0 ? bound(grid.xBounds, c0 + dc) - x : dc < 0 ? x - bound(grid.xBounds, c0 + dc + 1) : 0.0;
  const double dy = dr > 0 ? bound(grid.yBounds, r0 + dr) - y : dr < 0 ? y - bound(grid.yBounds, r0 + dr + 1) : 0.0;
  return dx * dx + dy * dy;
}

// Visits the rings about cell (c0, r0), not that cell itself. `reach`(dc, dr) gives a cell's reach height, -1 when
// out of reach; `visit`(cell, h) handles a cell in reach. Returns the DropWalkFlag bits of the sides and runs
// that met the grid's border.
template <class Reach, class Visit>
std::uint32_t WalkCellRings(const BoxSetGrid& grid, std::int32_t c0, std::int32_t r0, Reach&& reach, Visit&& visit) {
  const auto inside = [&](std::int32_t c, std::int32_t r) { return c >= 0 && c < grid.columns && r >= 0 && r < grid.rows; };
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
      const double h = reach(dc, dr);
      if (h == -1.0) {
        on[side] = false;
        continue;
      }
      if (!inside(c0 + dc, r0 + dr)) {
        flags |= kSide[side];
        on[side] = false;
        continue;
      }
      visit(grid.CellOf(c0 + dc, r0 + dr), h);
      const bool row = kDc[side] == 0;
      const std::int32_t limit = row ? r - 1 : r;
      for (const int sign : {1, -1}) {
        for (std::int32_t k = 1; k <= limit; ++k) {
          const std::int32_t cdc = row ? sign * k : dc, cdr = row ? dr : sign * k;
          const double hc = reach(cdc, cdr);
          if (hc == -1.0) break;
          if (!inside(c0 + cdc, r0 + cdr)) {
            flags |= DropWalkFlag::kRunLeft;
            break;
          }
          visit(grid.CellOf(c0 + cdc, r0 + cdr), hc);
        }
      }
    }
  }
  return flags;
}
