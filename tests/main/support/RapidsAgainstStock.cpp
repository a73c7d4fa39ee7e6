/*
 * Replays a program's moves over a height field of the billet and measures how far uncut stock
 * stands into the tool. JudgeRapids walks the path twice: first to collect the points below the
 * billet's top, from which StockField sizes its grid, then to judge each move and cut the stock
 * along it. Judging must come before cutting, or a move would find its own stock already gone.
 * Steps gives both walks the same points, spaced by the grid's cell.
 */
#include "support/RapidsAgainstStock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Into looks within the radius less this, while Drop cuts to the full radius, so a wall the tool
// has just cut is not met again at its rim.
constexpr double kRimGraze = 0.05;
// Stock standing into the tool by more than this is met; a cut surface followed lies within it.
constexpr double kMet = 0.05;

using Point = std::array<double, 3>;

// Heights are Z values, 0 at the billet's top and negative below, so cutting takes a minimum.
// Cover must run before Drop and Into: until then the grid has no nodes and neither finds any
// stock. Node (a, b) lies at ((a + i0_) * cell_, (b + j0_) * cell_).
class StockField {
public:
  // The cell is an eighth of the radius held within 0.02 to 0.25: radius 3 gives 0.25 instead of
  // 0.375, radius 1 gives 0.125, radius 0.1 gives 0.02.
  StockField(const std::array<double, 3>& billet, double radius, bool ball)
      : billet_(billet), radius_(radius), ball_(ball), cell_(std::clamp(radius / 8, 0.02, 0.25)) {}

  double Cell() const { return cell_; }

  // The part of the billet within the tool's radius of `low`, the points the tool goes below the top at.
  void Cover(const std::vector<Point>& low) {
    // The span starts inverted. Without points it stays so, and the counts clamp to 0 for a billet
    // at least a cell wide.
    double x0 = billet_[0], x1 = 0, y0 = billet_[1], y1 = 0;
    for (const Point& p : low) {
      x0 = std::min(x0, p[0] - radius_);
      x1 = std::max(x1, p[0] + radius_);
      y0 = std::min(y0, p[1] - radius_);
      y1 = std::max(y1, p[1] + radius_);
    }
    i0_ = std::max(0, static_cast<int>(std::floor(x0 / cell_)));
    j0_ = std::max(0, static_cast<int>(std::floor(y0 / cell_)));
    const int i1 = std::min(static_cast<int>(std::floor(billet_[0] / cell_)), static_cast<int>(std::ceil(x1 / cell_)));
    const int j1 = std::min(static_cast<int>(std::floor(billet_[1] / cell_)), static_cast<int>(std::ceil(y1 / cell_)));
    countI_ = std::max(0, i1 - i0_ + 1);
    countJ_ = std::max(0, j1 - j0_ + 1);
    top_.assign(static_cast<std::size_t>(countI_) * static_cast<std::size_t>(countJ_), 0.0f);
  }

  // The tool's surface over `p`'s nodes, at distance d from its axis.
  double Rise(double d2) const { return ball_ ? radius_ - std::sqrt(std::max(0.0, radius_ * radius_ - d2)) : 0; }

  // Hands `visit` the height by reference, so it may lower it. The index bounds are clipped to the
  // covered grid, which passes over the parts of the tool that hang off the billet.
  template <class Visit>
  void ForNodes(const Point& p, double reach, Visit&& visit) {
    const int a0 = std::max(0, static_cast<int>(std::ceil((p[0] - reach) / cell_)) - i0_);
    const int a1 = std::min(countI_ - 1, static_cast<int>(std::floor((p[0] + reach) / cell_)) - i0_);
    const int b0 = std::max(0, static_cast<int>(std::ceil((p[1] - reach) / cell_)) - j0_);
    const int b1 = std::min(countJ_ - 1, static_cast<int>(std::floor((p[1] + reach) / cell_)) - j0_);
    for (int a = a0; a <= a1; ++a) {
      const double dx = (a + i0_) * cell_ - p[0];
      for (int b = b0; b <= b1; ++b) {
        const double dy = (b + j0_) * cell_ - p[1];
        const double d2 = dx * dx + dy * dy;
        if (d2 <= reach * reach) visit(top_[static_cast<std::size_t>(a) * countJ_ + b], d2);
      }
    }
  }

  void Drop(const Point& p) {
    if (p[2] >= 0) return;
    ForNodes(p, radius_, [&](float& top, double d2) { top = std::min(top, static_cast<float>(p[2] + Rise(d2))); });
  }

  // How far stock stands into the tool at `p` (negative: how far clear above it).
  double Into(const Point& p) {
    // Stays minus infinity when no node with stock is in reach, so it exceeds no depth the caller
    // compares it with.
    double deepest = -std::numeric_limits<double>::infinity();
    ForNodes(p, radius_ - kRimGraze, [&](float& top, double d2) {
      // A node cut down to the billet's underside holds no stock and is skipped. Under a flat tool
      // at Z -2, a top of 0 gives 2 mm of stock in the tool, and a top of -5 gives -3, which is 3
      // mm clear.
      if (top > -billet_[2]) deepest = std::max(deepest, top - (p[2] + Rise(d2)));
    });
    return deepest;
  }

private:
  std::array<double, 3> billet_;
  double radius_;
  bool ball_;
  double cell_;
  int i0_ = 0, j0_ = 0, countI_ = 0, countJ_ = 0;
  std::vector<float> top_;  // per node of the covered part
};

// The points of the move from `from` to `m.end` no further than `step` apart, `from` left out.
std::vector<Point> Steps(const Point& from, const Motion& m, double step) {
  if (m.kind == Motion::Arc) {
    double length = 0;
    // A coarse pass measures the arc to set the number of steps for the real one: a length of 100
    // at step 0.25 asks for 400.
    const std::vector<Point> coarse = ArcPoints(from, m.end, m.centre, m.axis, 0, 64);
    for (std::size_t k = 1; k < coarse.size(); ++k)
      length += std::hypot(coarse[k][0] - coarse[k - 1][0], coarse[k][1] - coarse[k - 1][1], coarse[k][2] - coarse[k - 1][2]);
    const std::vector<Point> arc =
        ArcPoints(from, m.end, m.centre, m.axis, 0, std::max(64, static_cast<int>(std::ceil(length / step))));
    std::vector<Point> points;
    for (std::size_t k = 1; k < arc.size(); ++k) {
      const Point& a = arc[k - 1];
      const Point& b = arc[k];
      // The coarse chords fall a little short of the true length, so a piece may still exceed
      // `step` and is split again.
      const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]) / step)));
      for (int s = 1; s <= n; ++s) {
        const double t = static_cast<double>(s) / n;
        points.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t});
      }
    }
    return points;
  }
  const Point& b = m.end;
  // A move of no length still yields one point, its end.
  const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(b[0] - from[0], b[1] - from[1], b[2] - from[2]) / step)));
  std::vector<Point> points;
  for (int s = 1; s <= n; ++s) {
    const double t = static_cast<double>(s) / n;
    points.push_back({from[0] + (b[0] - from[0]) * t, from[1] + (b[1] - from[1]) * t, from[2] + (b[2] - from[2]) * t});
  }
  return points;
}

}  // namespace

RapidsAgainstStock JudgeRapids(const std::vector<Motion>& path, const std::array<double, 3>& billet, double radius,
                               bool ball, double plungeRate) {
  StockField stock(billet, radius, ball);
  const double step = stock.Cell();
  // Where the control starts: the billet's left-front top corner.
  const Point home{0, 0, 0};
  std::vector<Point> low;
  Point at = home;
  for (const Motion& m : path) {
    for (const Point& p : Steps(at, m, step))
      if (p[2] < 0) low.push_back(p);
    at = m.end;
  }
  stock.Cover(low);
  low.clear();

  RapidsAgainstStock judged;
  at = home;
  bool steepFromTraverse = false;  // every move since the last traverse went steeply down
  for (std::size_t k = 0; k < path.size(); ++k) {
    const Motion& m = path[k];
    const std::vector<Point> points = Steps(at, m, step);
    const double down = at[2] - m.end[2], across = std::hypot(m.end[0] - at[0], m.end[1] - at[1]);
    // A feed is steep when it drops by more than 0.01 and by more than it travels across: 5 down
    // and 3 across is steep, 3 down and 5 across is not.
    const bool steep = m.kind == Motion::Feed && down > 0.01 && down > across;
    // The first move after a traverse counts whatever its slope; later ones count while the whole
    // chain since the traverse is steep. A plunge split into several feeds is thus judged in each
    // part.
    const bool onTheWayDown = k > 0 && (path[k - 1].kind == Motion::Traverse || (steepFromTraverse && steep));
    if (m.kind == Motion::Traverse) {
      ++judged.traverses;
      for (const Point& p : points) {
        if (p[2] >= 0) continue;
        // A strict comparison keeps the first of equally deep points, and depth stays 0 when the
        // traverses run clear.
        if (const double into = stock.Into(p); into > judged.depth) {
          judged.depth = into;
          judged.motion = k;
          judged.at = p;
        }
      }
    } else if (const double into = m.kind == Motion::Feed && onTheWayDown && down > 0 ? stock.Into(m.end) : 0;
               into > kMet) {
      // An entry is measured at the move's end, against the stock as it stood before this move.
      ++judged.entries;
      // The count goes up only when the rate differs, and its old value of 0 marks the first such
      // entry, whose place is kept.
      if (m.feedRate != plungeRate && judged.entriesAtOtherRate++ == 0) {
        judged.firstWrongEntry = k;
        judged.firstWrongEntryDepth = into;
      }
    }
    // A traverse opens the chain, a steep feed on the way down carries it on, and any other move
    // breaks it until the next traverse.
    steepFromTraverse = m.kind == Motion::Traverse || (onTheWayDown && steep);
    // Traverses cut as well, so stock hit by one is gone for the moves after it.
    for (const Point& p : points) stock.Drop(p);
    at = m.end;
  }
  return judged;
}
