#include "Machining/Ordering/FragPreOrder.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// The start points not visited yet in square plan-view cells of about one point each. The nearest search
// widens ring by ring and stops only once a ring lies farther than the best distance found, so a point at
// the same distance in a farther cell is still seen and ties go to the earlier frag, as in a plain scan.
// A cell size of 0 stands for the one cell of a plain scan.
class StartGrid {
public:
  explicit StartGrid(const std::vector<CVector3d>& points) : points_(points) {
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    bool finite = true;
    for (const CVector3d& p : points) {
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const double extent = std::max(x1 - x0, y1 - y0);
    // Coordinates that do not fit a grid give one cell, that is a plain scan.
    if (finite && extent > 0.0 && std::isfinite(extent)) {
      x0_ = x0, y0_ = y0;
      cell_ = extent / std::ceil(std::sqrt(static_cast<double>(points.size())));
      columns_ = CellOf(x1, x0_) + 1;
      rows_ = CellOf(y1, y0_) + 1;
    }
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    for (int i = 0; i < static_cast<int>(points.size()); ++i) cells_[CellIndex(i)].push_back(i);
  }

  void Remove(int i) {
    std::vector<int>& cell = cells_[CellIndex(i)];
    cell.erase(std::find(cell.begin(), cell.end(), i));
  }

  // The unvisited point nearest to point `from` by the distance given, the lowest index among equals.
  template <class DistanceTo>
  int Nearest(int from, DistanceTo distance) const {
    const int cx = cell_ > 0.0 ? CellOf(points_[static_cast<std::size_t>(from)].x, x0_) : 0;
    const int cy = cell_ > 0.0 ? CellOf(points_[static_cast<std::size_t>(from)].y, y0_) : 0;
    double best = -1.0;
    int chosen = -1;
    const auto offer = [&](const std::vector<int>& cell) {
      for (const int k : cell) {
        const double d = distance(k);
        if (best < 0.0 || d < best || (d == best && k < chosen)) best = d, chosen = k;
      }
    };
    const int rings = std::max({cx, columns_ - 1 - cx, cy, rows_ - 1 - cy});
    for (int r = 0; r <= rings; ++r) {
      // Every point of ring r lies at least r - 1 cells away in plan view.
      if (best >= 0.0 && cell_ > 0.0 && (r - 1) * cell_ > best) break;
      for (int y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= rows_) continue;
        const bool edge = y == cy - r || y == cy + r;
        for (int x = cx - r; x <= cx + r; x += edge ? 1 : 2 * r) {
          if (x >= 0 && x < columns_) offer(cells_[static_cast<std::size_t>(y) * columns_ + x]);
          if (r == 0) break;
        }
      }
    }
    return chosen;
  }

private:
  int CellOf(double v, double origin) const {
    return std::max(0, static_cast<int>(std::floor((v - origin) / cell_)));
  }
  std::size_t CellIndex(int i) const {
    if (cell_ == 0.0) return 0;
    const CVector3d& p = points_[static_cast<std::size_t>(i)];
    const int x = std::min(CellOf(p.x, x0_), columns_ - 1), y = std::min(CellOf(p.y, y0_), rows_ - 1);
    return static_cast<std::size_t>(y) * columns_ + x;
  }

  const std::vector<CVector3d>& points_;
  double x0_ = 0.0, y0_ = 0.0, cell_ = 0.0;
  int columns_ = 1, rows_ = 1;
  std::vector<std::vector<int>> cells_;
};

}  // namespace

double NearestStartOrderer::Distance(int i, int k) const {
  const CVector3d& a = starts_[static_cast<std::size_t>(i)];
  const CVector3d& b = starts_[static_cast<std::size_t>(k)];
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void NearestStartOrderer::Order(const EntityList& frags, EntityList& out) {
  CEntityDatabase* database = linker_.StageDatabase();
  const int n = frags.GetCount();
  starts_.clear();
  starts_.reserve(static_cast<std::size_t>(n));
  for (const CEntityKey key : frags) {
    const CEntityHolderR<CToolpathFrag> frag(database, key, true);
    starts_.push_back(frag->GetStartPoint());
  }
  if (n == 0) return;
  const LinkingOptions& options = linker_.StageOptions();
  // The first frag by plan-view distance only; a squared distance beyond any part keeps the first frag.
  double best = 450359962737049.6;
  int first = 0;
  for (int i = 0; i < n; ++i) {
    const double dx = starts_[static_cast<std::size_t>(i)].x - options.linkStartX;
    const double dy = starts_[static_cast<std::size_t>(i)].y - options.linkStartY;
    const double s = dx * dx + dy * dy;
    if (s < best) best = s, first = i;
  }
  StartGrid grid(starts_);
  grid.Remove(first);
  out.Add(frags[first]);
  int previous = first;
  for (int step = 1; step < n; ++step) {
    const int next = grid.Nearest(previous, [&](int k) { return Distance(previous, k); });
    grid.Remove(next);
    out.Add(frags[next]);
    previous = next;
  }
}
