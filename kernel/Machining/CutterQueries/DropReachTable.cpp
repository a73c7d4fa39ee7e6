#include "Machining/CutterQueries/DropReachTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Machining/CutterQueries/CellRingWalk.h"
#include "Machining/BoxSets/EvaBoxSet.h"

double LowestUndersideFrom(const CCutterShape& cutter, double d) {
  double h = cutter.HeightAtRadiusSquared(d * d);
  for (const CVector2d& p : cutter.profileTable)
    if (p.x >= d) h = std::min(h, p.y);
  return h;
}

bool EvenCellSize(const BoxSetGrid& grid, double& width, double& height, double& scale) {
  const std::vector<double>& xb = grid.xBounds;
  const std::vector<double>& yb = grid.yBounds;
  if (grid.columns <= 0 || grid.rows <= 0 || xb.size() != std::size_t(grid.columns) + 1 ||
      yb.size() != std::size_t(grid.rows) + 1)
    return false;
  width = (xb.back() - xb.front()) / grid.columns;
  height = (yb.back() - yb.front()) / grid.rows;
  scale = 1.0;
  for (const double b : {xb.front(), xb.back(), yb.front(), yb.back()}) scale = std::max(scale, 1.0 + std::abs(b));
  const double even = 1e-10 * scale;
  const auto uneven = [&](const std::vector<double>& b, double size) {
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
      if (std::abs((b[i + 1] - b[i]) - size) > even) return true;
    return false;
  };
  return width > 0.0 && height > 0.0 && !uneven(xb, width) && !uneven(yb, height);
}

namespace {

// The offsets of a generous reach, recorded by the ring walk itself so that they come in its order.
struct COffsetRecorder {
  struct Cell {
    std::int32_t dc = 0, dr = 0;
    double d = 0.0;
  };
  double w, h, slack, reach;
  std::vector<Cell> cells;
  bool Reach(std::int32_t dc, std::int32_t dr, Cell& cell) const {
    // From anywhere in the centre cell to the nearest point of the cell at (dc, dr), a hair short.
    const double dx = std::max(0.0, (std::abs(dc) - 1) * w), dy = std::max(0.0, (std::abs(dr) - 1) * h);
    cell = {dc, dr, std::max(std::sqrt(dx * dx + dy * dy) - slack, 0.0)};
    return cell.d <= reach;
  }
  void Visit(std::int64_t, Cell& cell) { cells.push_back(cell); }
  std::int32_t Step(std::int64_t, Cell&, int) const { return 1; }
};

struct CUnboundedGrid {
  std::int32_t columns, rows;
};

float HeadOr(std::span<const CBoxCellEntry> entries) {
  return entries.empty() ? -std::numeric_limits<float>::infinity() : entries.front().height;
}

}  // namespace

CDropReachTable::CDropReachTable(const EvaBoxSet& set, const CCutterShape& cutter) : cutter_(&cutter) {
  const BoxSetGrid& grid = set.Grid();
  double w = 0.0, h = 0.0, scale = 1.0;
  if (!set.Built() || cutter.profileTable.empty() || !EvenCellSize(grid, w, h, scale)) return;
  // Past a cell out of reach the walk goes no further along its run: that passes over nothing only while the
  // underside rises with the distance from the axis.
  for (std::size_t i = 1; i < cutter.profileTable.size(); ++i)
    if (cutter.profileTable[i].y < cutter.profileTable[i - 1].y) return;
  const double reach = cutter.profileTable.back().x;
  const std::int32_t k = static_cast<std::int32_t>(std::ceil(reach / std::min(w, h))) + 2;
  if (!(k > 0)) return;
  // Covers the bounds' rounding and the distances' own.
  COffsetRecorder recorder{w, h, 1e-7 * scale, reach, {}};
  WalkCellRings(CUnboundedGrid{2 * k + 1, 2 * k + 1}, k, k, recorder);
  for (const COffsetRecorder::Cell& c : recorder.cells) {
    const double underside = LowestUndersideFrom(cutter, c.d);
    offsets_.push_back({c.dc, c.dr, underside - 1e-9 * (1.0 + std::abs(underside)), grid.CellOf(c.dc, c.dr)});
    spanX_ = std::max(spanX_, std::abs(c.dc));
    spanY_ = std::max(spanY_, std::abs(c.dr));
  }
  columns_ = grid.columns;
  rows_ = grid.rows;
  heads_.resize(static_cast<std::size_t>(grid.cellCount));
  for (std::int64_t cell = 0; cell < grid.cellCount; ++cell) {
    const auto vertices = set.CellVertices(cell);
    const float vertex = vertices.empty() ? -std::numeric_limits<float>::infinity() : vertices.front()->z;
    const float facet = HeadOr(set.CellFacets(cell));
    heads_[static_cast<std::size_t>(cell)] = {set.TopHeight(cell), vertex, facet, HeadOr(set.CellEdges(cell)),
                                              std::max(vertex, facet)};
  }
}
