/*
 * Lays a uniform XY grid over the moves of the passes and answers which passes could be within
 * reach of a point. The constructor boxes each valid move, grows the box by the reach, and enters
 * the pass in the cells the box meets. The lists of all cells lie end to end in one array, with an
 * offset array marking where each begins. A lookup is then one cell computation and a slice of
 * that array.
 */
#include "Plans/AreaDetection/PassReachGrid.h"

#include <algorithm>
#include <cmath>

#include "Machining/Toolpaths/ToolpathMoveIterator.h"

namespace {

// More cells than these only cost memory: the cell then grows past the reach.
constexpr double kMostCells = 1 << 20;
// Bounds the cells along one axis, which the total alone would not do for a long, narrow extent.
constexpr double kMostCellsAlong = 2048;

struct MoveBox {
  std::int32_t pass;
  double xlo, ylo, xhi, yhi;
};

// The XY box of each move; an arc's is that of its whole circle.
void AddMoveBoxes(const EvaToolpathFrag& frag, std::int32_t pass, double reach, std::vector<MoveBox>& boxes) {
  ToolpathMoveIterator it;
  it.Open(frag, false);
  do {
    const FragMove& m = it.move;
    // In a do loop, continue goes to the condition, so the iterator still advances past an invalid
    // move.
    if (!m.valid) continue;
    MoveBox b{pass, std::min(m.start.x, m.end.x), std::min(m.start.y, m.end.y), std::max(m.start.x, m.end.x),
              std::max(m.start.y, m.end.y)};
    if (m.planarArc || m.verticalArc) {
      const CVector3d d = m.start - m.centre;
      // The larger of the stated radius and the distance from centre to start, so the circle's box
      // covers the start even when the two disagree.
      const double r = std::max(m.radius, std::sqrt(d.Dot(d)));
      b = {pass, std::min(b.xlo, m.centre.x - r), std::min(b.ylo, m.centre.y - r), std::max(b.xhi, m.centre.x + r),
           std::max(b.yhi, m.centre.y + r)};
    }
    boxes.push_back({pass, b.xlo - reach, b.ylo - reach, b.xhi + reach, b.yhi + reach});
  } while (it.Next());
}

}  // namespace

CPassReachGrid::CPassReachGrid(const std::vector<EvaluatorHolder<EvaToolpathFrag>>& passes, double reach) {
  std::vector<MoveBox> boxes;
  for (std::size_t i = 0; i < passes.size(); ++i) AddMoveBoxes(*passes[i], static_cast<std::int32_t>(i), reach, boxes);
  // With no moves columns_ stays 0, which PassesNear takes as an empty grid.
  if (boxes.empty()) return;
  double x1 = boxes[0].xhi, y1 = boxes[0].yhi;
  x0_ = boxes[0].xlo;
  y0_ = boxes[0].ylo;
  for (const MoveBox& b : boxes) {
    x0_ = std::min(x0_, b.xlo);
    y0_ = std::min(y0_, b.ylo);
    x1 = std::max(x1, b.xhi);
    y1 = std::max(y1, b.yhi);
  }
  // The largest bound wins. An extent of 8192 by 128 with reach 1 gives 1 from the total and 8192
  // / 2048 = 4 from the length, so cells are 4 wide. The 1e-6 keeps the later division valid when
  // the extent and reach are 0.
  cell_ = std::max({reach, std::sqrt((x1 - x0_) * (y1 - y0_) / kMostCells),
                    std::max(x1 - x0_, y1 - y0_) / kMostCellsAlong, 1e-6});
  // The extra one makes room for the far edge: with 8192 / 4 the edge falls in column 2048, so
  // there are 2049 columns.
  columns_ = Column(x1) + 1;
  rows_ = Row(y1) + 1;
  const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  // Two rounds over the boxes: count each cell's passes, then fill them in; a pass's moves come together, so a
  // cell lists a pass once when its last entry is not that pass already.
  std::vector<std::int32_t> last(cells, -1), count(cells, 0);
  // Both rounds must go through this same walk, or the filling would not match the counted room.
  const auto visit = [&](const auto& each) {
    for (const MoveBox& b : boxes)
      for (int r = Row(b.ylo), rEnd = Row(b.yhi); r <= rEnd; ++r)
        for (int c = Column(b.xlo), cEnd = Column(b.xhi); c <= cEnd; ++c) {
          const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + c;
          if (last[k] == b.pass) continue;
          last[k] = b.pass;
          each(k, b.pass);
        }
  };
  visit([&](std::size_t k, std::int32_t) { ++count[k]; });
  first_.assign(cells + 1, 0);
  // Running sums: counts of 2, 0 and 3 give the offsets 0, 2, 2, 5, and the empty cell gets an
  // empty slice.
  for (std::size_t k = 0; k < cells; ++k) first_[k + 1] = first_[k] + count[k];
  passes_.resize(static_cast<std::size_t>(first_[cells]));
  // The marks of the counting round would make the filling round skip passes, so they are cleared
  // in between.
  std::fill(last.begin(), last.end(), -1);
  // A write position per cell, kept apart from first_, which must stay unchanged for lookups.
  std::vector<std::int32_t> at(first_.begin(), first_.end() - 1);
  visit([&](std::size_t k, std::int32_t pass) { passes_[static_cast<std::size_t>(at[k]++)] = pass; });
}

int CPassReachGrid::Column(double x) const { return static_cast<int>(std::floor((x - x0_) / cell_)); }
int CPassReachGrid::Row(double y) const { return static_cast<int>(std::floor((y - y0_) / cell_)); }

std::span<const std::int32_t> CPassReachGrid::PassesNear(const CVector3d& p) const {
  // The negated comparisons also turn away a NaN coordinate before it reaches the conversion to
  // int.
  if (columns_ == 0 || !(p.x >= x0_) || !(p.y >= y0_)) return {};
  const int c = Column(p.x), r = Row(p.y);
  if (c >= columns_ || r >= rows_) return {};
  const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + c;
  return std::span<const std::int32_t>(passes_).subspan(static_cast<std::size_t>(first_[k]),
                                                         static_cast<std::size_t>(first_[k + 1] - first_[k]));
}
