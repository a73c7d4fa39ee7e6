#include "Machining/Linking/LinkDropCeiling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Machining/CutterQueries/DropReachTable.h"
#include "Machining/BoxSets/EvaBoxSet.h"

namespace {

// Sub-cells kept at most, so that a fine grid over a large part does not make the table large.
constexpr std::int64_t kMaxSubCells = std::int64_t(1) << 20;
constexpr std::int32_t kMaxSplit = 4;
// A ceiling this close to the tip is not trusted: the drop compares in other arithmetic.
constexpr double kMargin = 1e-9;

// Rounded up, so that the stored float never lies below the bound.
float RoundedUp(double ceiling) {
  float up = static_cast<float>(ceiling);
  if (double(up) < ceiling) up = std::nextafter(up, std::numeric_limits<float>::infinity());
  return up;
}

}  // namespace

LinkDropCeiling::LinkDropCeiling(const EvaBoxSet& set, const CCutterShape& cutter) : set_(set), cutter_(cutter) {
  const BoxSetGrid& grid = set.Grid();
  // The cell tops bound the edges only where the facet lists are kept; smoothed and bulged drops raise the tip
  // by more than the elements' own heights allow.
  usable_ = set.Built() && grid.facetListFlag && !grid.smoothingFlag && cutter.bulgeDepth == 0.0 &&
            !cutter.profileTable.empty() && grid.columns > 0 && grid.rows > 0 &&
            grid.xBounds.size() == std::size_t(grid.columns) + 1 && grid.yBounds.size() == std::size_t(grid.rows) + 1;
  if (!usable_) return;
  reach_ = cutter.profileTable.back().x;
  split_ = kMaxSplit;
  while (split_ > 1 && grid.cellCount * split_ * split_ > kMaxSubCells) --split_;
  ceiling_.assign(static_cast<std::size_t>(grid.cellCount * split_ * split_), std::numeric_limits<float>::quiet_NaN());
  BuildReachTables();
}

void LinkDropCeiling::BuildReachTables() {
  double w = 0.0, h = 0.0, scale = 1.0;
  if (!EvenCellSize(set_.Grid(), w, h, scale)) return;
  // Covers the bounds' rounding, the sub-cell widening and the distances' own rounding.
  const double slack = 1e-7 * scale;
  const std::int32_t kx = static_cast<std::int32_t>(std::ceil(reach_ / w)) + 1;
  const std::int32_t ky = static_cast<std::int32_t>(std::ceil(reach_ / h)) + 1;
  reachBySubCell_.resize(static_cast<std::size_t>(split_ * split_));
  for (std::int32_t sy = 0; sy < split_; ++sy) {
    for (std::int32_t sx = 0; sx < split_; ++sx) {
      std::vector<ReachEntry>& entries = reachBySubCell_[static_cast<std::size_t>(sy * split_ + sx)];
      const double x0 = sx * w / split_, x1 = (sx + 1) * w / split_;
      const double y0 = sy * h / split_, y1 = (sy + 1) * h / split_;
      for (std::int32_t dr = -ky; dr <= ky; ++dr) {
        const double dy = std::max({dr * h - y1, y0 - (dr + 1) * h, 0.0});
        for (std::int32_t dc = -kx; dc <= kx; ++dc) {
          const double dx = std::max({dc * w - x1, x0 - (dc + 1) * w, 0.0});
          const double d = std::max(std::sqrt(dx * dx + dy * dy) - slack, 0.0);
          if (d > reach_) continue;
          entries.push_back({dc, dr, LowestUndersideFrom(cutter_, d)});
        }
      }
    }
  }
}

float LinkDropCeiling::Ceiling(std::int32_t column, std::int32_t row, std::int32_t sx, std::int32_t sy) {
  const BoxSetGrid& grid = set_.Grid();
  const std::size_t index =
      static_cast<std::size_t>((grid.CellOf(column, row) * split_ + sy) * split_ + sx);
  float& stored = ceiling_[index];
  if (!std::isnan(stored)) return stored;
  double ceiling = -std::numeric_limits<double>::infinity();
  if (!reachBySubCell_.empty()) {
    for (const ReachEntry& e : reachBySubCell_[static_cast<std::size_t>(sy * split_ + sx)]) {
      const std::int32_t c = column + e.dc, r = row + e.dr;
      if (c < 0 || c >= grid.columns || r < 0 || r >= grid.rows) continue;
      ceiling = std::max(ceiling, double(set_.TopHeight(grid.CellOf(c, r))) - e.underside);
    }
    return stored = RoundedUp(ceiling);
  }
  const double cw = (grid.xBounds[column + 1] - grid.xBounds[column]) / split_;
  const double ch = (grid.yBounds[row + 1] - grid.yBounds[row]) / split_;
  // Widened a hair, so that a position rounded into the sub-cell from outside still lies within it.
  const double widen = 1e-9 * (1.0 + std::abs(grid.xBounds[column]) + std::abs(grid.yBounds[row]));
  const double x0 = grid.xBounds[column] + sx * cw - widen;
  const double x1 = (sx + 1 == split_ ? grid.xBounds[column + 1] : grid.xBounds[column] + (sx + 1) * cw) + widen;
  const double y0 = grid.yBounds[row] + sy * ch - widen;
  const double y1 = (sy + 1 == split_ ? grid.yBounds[row + 1] : grid.yBounds[row] + (sy + 1) * ch) + widen;
  const CCellRange columns = grid.ColumnsOfInterval(x0 - reach_, x1 + reach_);
  const CCellRange rows = grid.RowsOfInterval(y0 - reach_, y1 + reach_);
  for (std::int32_t r = rows.first; r < rows.first + rows.count; ++r) {
    const double dy = std::max({grid.yBounds[r] - y1, y0 - grid.yBounds[r + 1], 0.0});
    for (std::int32_t c = columns.first; c < columns.first + columns.count; ++c) {
      const double dx = std::max({grid.xBounds[c] - x1, x0 - grid.xBounds[c + 1], 0.0});
      const double d2 = dx * dx + dy * dy;
      if (d2 > reach_ * reach_) continue;
      const double top = set_.TopHeight(grid.CellOf(c, r));
      if (top <= ceiling) continue;
      ceiling = std::max(ceiling, top - LowestUndersideFrom(cutter_, std::sqrt(d2)));
    }
  }
  return stored = RoundedUp(ceiling);
}

bool LinkDropCeiling::CannotRaise(double x, double y, double z) {
  if (!usable_) return false;
  const BoxSetGrid& grid = set_.Grid();
  // Beyond the grid the drop feeds every area of the set, whose elements the cells do not bound.
  if (!(x - reach_ > grid.xBounds.front() && x + reach_ < grid.xBounds.back() && y - reach_ > grid.yBounds.front() &&
        y + reach_ < grid.yBounds.back()))
    return false;
  const std::int32_t column = grid.ColumnOf(x), row = grid.RowOf(y);
  if (column < 0 || column >= grid.columns || row < 0 || row >= grid.rows) return false;
  const double cw = (grid.xBounds[column + 1] - grid.xBounds[column]) / split_;
  const double ch = (grid.yBounds[row + 1] - grid.yBounds[row]) / split_;
  const std::int32_t sx = cw > 0.0 ? std::clamp(static_cast<std::int32_t>((x - grid.xBounds[column]) / cw), 0, split_ - 1) : 0;
  const std::int32_t sy = ch > 0.0 ? std::clamp(static_cast<std::int32_t>((y - grid.yBounds[row]) / ch), 0, split_ - 1) : 0;
  return z >= double(Ceiling(column, row, sx, sy)) + kMargin;
}
