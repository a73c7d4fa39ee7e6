#include "geometry/RapidGuard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/ArcInterpolator.h"

namespace {

constexpr double kFinestSpacing = 0.2;
constexpr double kSmallToolSpacing = 0.1;
// However small the tool, its nodes lie no closer: a smaller tool's reach may hold no node, and the stock under
// it is worked out from the cuts (see HighestUnder).
constexpr double kClosestSpacing = 0.01;
// Nodes this many spacings past a tool's reach may stand for stock reaching into it between the nodes: every
// point of the reach's rim has one within a node's half diagonal. The stock is looked at from the rim inwards,
// in this many steps over a node's width.
constexpr double kRimBand = 1.4143;
constexpr int kRimSteps = 4;
// Stock standing higher than the tool's surface by no more than this is a cut surface met exactly.
constexpr double kContactTolerance = 0.01;
// Stock within this of the tool's side grazes it: at a ball's rim a hair's breadth is its whole radius in height.
constexpr double kSideTolerance = 0.05;
constexpr int kBisections = 24;
constexpr double kShortestRapid = 1e-3;
// The grid is stamped a tile at a time, when a rapid asks about it: most of a plan's cuts lie where no rapid
// comes down.
constexpr int kTileNodes = 32;
constexpr double kNoStock = -std::numeric_limits<double>::infinity();
// A ramp is followed in steps no longer than this, and needs a path at least this long to run along.
constexpr double kRampStep = 0.5;
constexpr double kShortestRampLeg = 1.0;
// A feed down steeper than this (drop over run) is a plunge.
constexpr double kSteepness = 3.0;

double LengthXY(const TVector3f& a, const TVector3f& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

// Where a rapid from `from` to `to` must stop: at `to` when it meets no stock and does not come down onto it,
// else the last point from which the tool is still the clearance above the stock (`from` itself when it is not).
struct TRapidEnd {
  bool MeetsStock = false;
  double T = 1;  // along the rapid
};

TRapidEnd RapidEnd(TStockHeights& stock, const TVector3f& from, const TVector3f& to, double clearance) {
  const auto gap = [&](double t) {
    const TVector3f q = PointBetween(from, to, t);
    return q.Z - stock.ContactHeight(q.X, q.Y);
  };
  // No stock stands above the billet's top.
  if (std::min(from.Z, to.Z) >= clearance) return {};
  const int samples = std::max(1, static_cast<int>(std::ceil(LengthXY(from, to) / (0.5 * stock.Spacing()))));
  int first = -1;  // the first sample closer to the stock than the clearance
  int met = -1;    // the first sample in the stock
  for (int k = 0; k <= samples; ++k) {
    const double g = gap(static_cast<double>(k) / samples);
    if (first < 0 && g < clearance) first = k;
    if (g < -kContactTolerance) {
      met = k;
      break;
    }
  }
  // A rapid down that would end closer above the stock than the clearance (on the block's top, on the floor of a
  // level cut before) stops the clearance above it too: a block a little taller than typed is not hit at rapid.
  if (met < 0 && !(to.Z < from.Z && gap(1) < clearance - kSideTolerance)) return {};
  // From the clearance itself, to within the grid's certainty, the rapid is fed whole.
  if (first == 0 || gap(0) < clearance + kContactTolerance) return {true, 0};
  // A crossing lies between two samples; along a rapid straight down that is one pair, so the point is found by
  // halving rather than by a finer walk.
  const auto crossing = [&](int k, double level) {
    double before = static_cast<double>(k - 1) / samples, after = static_cast<double>(k) / samples;
    for (int i = 0; i < kBisections; ++i) {
      const double mid = 0.5 * (before + after);
      (gap(mid) < level ? after : before) = mid;
    }
    return before;
  };
  double stop = crossing(first, clearance);
  // Across or slanting into a wall, the rapid also stops the clearance short of it along its way.
  const double length = std::hypot(LengthXY(from, to), static_cast<double>(to.Z) - from.Z);
  if (met > 0 && LengthXY(from, to) > kShortestRapid)
    stop = std::min(stop, crossing(met, -kContactTolerance) - clearance / length);
  if (stop <= 0) return {true, 0};
  return {true, stop};
}

// The straight feeds that follow move `k` as one path from `start`: its points, up to `reach` along it.
std::vector<TVector3f> FeedPathAfter(const TPathArray& moves, std::size_t k, const TVector3f& start, double reach) {
  std::vector<TVector3f> path{start};
  double length = 0;
  for (std::size_t n = k + 1; n < moves.size() && length < reach; ++n) {
    const TCNCMove& m = moves[n];
    if (m.CNCMovetype != TCNCMoveType::cncContourMove && m.CNCMovetype != TCNCMoveType::cncRoughingMove) break;
    if (!IsPlaced(m.EndV)) break;
    length += std::hypot(LengthXY(path.back(), m.EndV), static_cast<double>(m.EndV.Z) - path.back().Z);
    path.push_back(m.EndV);
  }
  return path;
}

// The point `distance` along `path` (its last point past its end).
TVector3f AlongPath(const std::vector<TVector3f>& path, double distance) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    const double length = LengthXY(path[i - 1], path[i]);
    if (distance <= length) return length > 0 ? PointBetween(path[i - 1], path[i], distance / length) : path[i];
    distance -= length;
  }
  return path.back();
}

// A ramp from `top` above the path's start down to the start, running to and fro along the first `leg` of the
// path at no more than `slope` (rise over run) and never below the path itself: the path is the kernel's, clear
// of the part, and the ramp takes off only stock above it. Its points, the path's start last.
std::vector<TVector3f> RampDownAlong(const std::vector<TVector3f>& path, double top, double leg, double slope) {
  const TVector3f& start = path.front();
  const double drop = top - start.Z;
  const int trips = std::max(1, static_cast<int>(std::ceil(drop / slope / (2 * leg))));
  const double run = 2 * trips * leg;
  // Where along the leg the ramp has its points: steps of at most kRampStep, the turn, and the path's own points,
  // so that no chord of the ramp cuts a turn short or passes below one of them.
  std::vector<double> marks{0};
  const int steps = std::max(1, static_cast<int>(std::ceil(leg / kRampStep)));
  for (int i = 1; i <= steps; ++i) marks.push_back(leg * i / steps);
  double along = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    along += LengthXY(path[i - 1], path[i]);
    if (along < leg) marks.push_back(along);
  }
  std::sort(marks.begin(), marks.end());
  std::vector<TVector3f> points;
  for (int l = 0; l < 2 * trips; ++l) {
    const bool out = l % 2 == 0;
    for (std::size_t i = 1; i < marks.size(); ++i) {
      const double d = out ? marks[i] : marks[marks.size() - 1 - i];
      const double s = l * leg + (out ? d : leg - d);
      TVector3f p = AlongPath(path, d);
      p.Z = static_cast<float>(std::max(static_cast<double>(p.Z), top - drop * s / run));
      points.push_back(p);
    }
  }
  points.back() = start;
  return points;
}

}  // namespace

bool IsPlaced(const TVector3f& p) { return p.X < 100000 && p.Y < 100000 && p.Z < 100000; }

TVector3f PointBetween(const TVector3f& a, const TVector3f& b, double t) {
  return {static_cast<float>(a.X + (b.X - a.X) * t), static_cast<float>(a.Y + (b.Y - a.Y) * t),
          static_cast<float>(a.Z + (b.Z - a.Z) * t)};
}

namespace {

// How far from the tool's axis stock counts as met: all of its radius but the hair its rim grazes.
double Reach(const TGuardTool& tool) { return std::max(tool.Radius / 2, tool.Radius - kSideTolerance); }

// Nodes no further apart than half that reach, so that every footprint of the tool over the billet holds a dozen,
// and never wider than the finest spacing, whatever the billet's size: at a ball's rim a node's width is a wall's
// height. A wall between two nodes stands unseen up to a node's width into the tool's side, so a small tool's
// nodes lie an eighth of its reach apart, or 0.1 mm: a 2 mm ball leaving its slot aslant went 0.11 mm into the
// full height of the wall at rapid. Only the tiles a cut reaches take memory.
double SpacingFor(const TGuardTool& tool) {
  return std::max(kClosestSpacing,
                  std::min({kFinestSpacing, Reach(tool) / 2, std::max(Reach(tool) / 8, kSmallToolSpacing)}));
}

// The tool's surface above its tip at the square distance `d2` from its axis.
double Rise(const TGuardTool& tool, double d2) {
  const double r = tool.Radius;
  return tool.Shape == TGuardShape::Ball ? r - std::sqrt(std::max(0.0, r * r - d2)) : 0.0;
}

// The stretch of the line from `from` to `to` (as fractions of it) within the box; empty when t0 > t1.
std::pair<double, double> StretchWithin(const TVector3f& from, const TVector3f& to, double x0, double x1, double y0,
                                        double y1) {
  double t0 = 0, t1 = 1;
  const auto clip = [&](double a, double b, double low, double high) {
    const double d = b - a;
    if (d == 0) {
      if (a < low || a > high) t1 = -1;
      return;
    }
    double u0 = (low - a) / d, u1 = (high - a) / d;
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
  };
  clip(from.X, to.X, x0, x1);
  clip(from.Y, to.Y, y0, y1);
  return {t0, t1};
}

// The lowest the tool's tip went over (x, y) along the cut from `from` to `to`, at which its surface passes
// there; +infinity where the tool did not pass over it.
double CutSurfaceAt(const TVector3f& from, const TVector3f& to, const TGuardTool& tool, double x, double y) {
  const double r = tool.Radius;
  const double ax = from.X - x, ay = from.Y - y;
  const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y;
  const double dz = static_cast<double>(to.Z) - from.Z;
  // The square distance of the axis from (x, y) along the cut: a t^2 + b t + c.
  const double a = dx * dx + dy * dy, b = 2 * (ax * dx + ay * dy), c = ax * ax + ay * ay;
  double t0 = 0, t1 = 1;
  if (a < 1e-12) {
    if (c > r * r) return std::numeric_limits<double>::infinity();
  } else {
    const double disc = b * b - 4 * a * (c - r * r);
    if (disc < 0) return std::numeric_limits<double>::infinity();
    t0 = std::max(0.0, (-b - std::sqrt(disc)) / (2 * a));
    t1 = std::min(1.0, (-b + std::sqrt(disc)) / (2 * a));
    if (t0 > t1) return std::numeric_limits<double>::infinity();
  }
  const auto surface = [&](double t) { return from.Z + dz * t + Rise(tool, (a * t + b) * t + c); };
  if (tool.Shape != TGuardShape::Ball) return std::min(surface(t0), surface(t1));
  if (dz == 0) return surface(a < 1e-12 ? t0 : std::clamp(-b / (2 * a), t0, t1));
  // A slanting ball's surface over the point is convex along the cut: its lowest is found by golden section.
  constexpr double kGolden = 0.6180339887498949;
  for (int i = 0; i < 40 && t1 - t0 > 1e-9; ++i) {
    const double m0 = t1 - kGolden * (t1 - t0), m1 = t0 + kGolden * (t1 - t0);
    if (surface(m0) < surface(m1)) t1 = m1;
    else t0 = m0;
  }
  return surface(0.5 * (t0 + t1));
}

std::uint64_t TileKey(int ti, int tj) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(ti)) << 32 | static_cast<std::uint32_t>(tj);
}

}  // namespace

TStockHeights::TStockHeights(const TGuardBillet& billet, const TGuardTool& tool)
    : billet_(billet), tools_{tool} {
  Grid(SpacingFor(tool));
}

void TStockHeights::Grid(double spacing) {
  spacing_ = spacing;
  countX_ = std::max(1, static_cast<int>(std::ceil(billet_.X / spacing_)));
  countY_ = std::max(1, static_cast<int>(std::ceil(billet_.Y / spacing_)));
  tiles_.clear();
  for (std::uint32_t cut = 0; cut < cuts_.size(); ++cut) AddToTiles(cut);
}

TStockHeights::TNodes TStockHeights::NodesWithin(double x0, double x1, double y0, double y1) const {
  return {std::max(0, static_cast<int>(std::ceil(x0 / spacing_))),
          std::min(countX_, static_cast<int>(std::floor(x1 / spacing_))),
          std::max(0, static_cast<int>(std::ceil(y0 / spacing_))),
          std::min(countY_, static_cast<int>(std::floor(y1 / spacing_)))};
}

TStockHeights::TNodes TStockHeights::TileNodes(int ti, int tj) const {
  return {ti * kTileNodes, std::min(countX_, (ti + 1) * kTileNodes - 1), tj * kTileNodes,
          std::min(countY_, (tj + 1) * kTileNodes - 1)};
}

TStockHeights::TTile* TStockHeights::FindTile(int ti, int tj) {
  const auto found = tiles_.find(TileKey(ti, tj));
  return found == tiles_.end() ? nullptr : &found->second;
}

void TStockHeights::ChangeTool(const TGuardTool& tool) {
  const auto same = std::find_if(tools_.begin(), tools_.end(), [&](const TGuardTool& t) {
    return t.Radius == tool.Radius && t.Shape == tool.Shape;
  });
  tool_ = static_cast<std::uint32_t>(same - tools_.begin());
  if (same == tools_.end()) tools_.push_back(tool);
  // The cuts so far are stamped again, as asked, into the finer grid.
  if (const double spacing = SpacingFor(tool); spacing < spacing_) Grid(spacing);
}

template <class Visit>
void TStockHeights::ForNodesWithin(double x, double y, double reach, const TNodes& clip, Visit&& visit) const {
  const TNodes near = NodesWithin(x - reach, x + reach, y - reach, y + reach);
  const int i0 = std::max(near.I0, clip.I0), i1 = std::min(near.I1, clip.I1);
  const int j0 = std::max(near.J0, clip.J0), j1 = std::min(near.J1, clip.J1);
  for (int i = i0; i <= i1; ++i) {
    const double dx = std::min(i * spacing_, billet_.X) - x;
    for (int j = j0; j <= j1; ++j) {
      const double dy = std::min(j * spacing_, billet_.Y) - y;
      const double d2 = dx * dx + dy * dy;
      if (d2 > reach * reach) continue;
      visit(static_cast<std::size_t>(i - clip.I0) * kTileNodes + static_cast<std::size_t>(j - clip.J0), dx, dy, d2);
    }
  }
}

void TStockHeights::Cut(const TVector3f& from, const TVector3f& to) {
  if (from.Z >= 0 && to.Z >= 0) return;  // above the billet's top
  if (tools_[tool_].Shape == TGuardShape::Other) return;
  const double r = tools_[tool_].Radius;
  const TNodes reach = NodesWithin(std::min(from.X, to.X) - r, std::max(from.X, to.X) + r,
                                   std::min(from.Y, to.Y) - r, std::max(from.Y, to.Y) + r);
  if (reach.I0 > reach.I1 || reach.J0 > reach.J1) return;  // beside the billet
  cuts_.push_back({from, to, tool_});
  AddToTiles(static_cast<std::uint32_t>(cuts_.size() - 1));
}

void TStockHeights::AddToTiles(std::uint32_t cut) {
  const auto& [from, to, toolIndex] = cuts_[cut];
  // A tile lists the cuts that reach a node's width past its nodes too: the stock between two tiles' nodes is
  // worked out from either's cuts.
  const double r = tools_[toolIndex].Radius + spacing_;
  const TNodes reach = NodesWithin(std::min(from.X, to.X) - r, std::max(from.X, to.X) + r,
                                   std::min(from.Y, to.Y) - r, std::max(from.Y, to.Y) + r);
  if (reach.I0 > reach.I1 || reach.J0 > reach.J1) return;
  // Column by column of tiles, only the rows the cut's stretch over that column reaches: a long slanting cut
  // passes few of the tiles its box holds.
  for (int ti = reach.I0 / kTileNodes; ti <= reach.I1 / kTileNodes; ++ti) {
    const TNodes column = TileNodes(ti, 0);
    const auto [t0, t1] = StretchWithin(from, to, column.I0 * spacing_ - r, column.I1 * spacing_ + r, -1e30, 1e30);
    if (t0 > t1) continue;
    const double ya = from.Y + (static_cast<double>(to.Y) - from.Y) * t0;
    const double yb = from.Y + (static_cast<double>(to.Y) - from.Y) * t1;
    const TNodes rows = NodesWithin(0, 0, std::min(ya, yb) - r, std::max(ya, yb) + r);
    for (int tj = rows.J0 / kTileNodes; tj <= rows.J1 / kTileNodes; ++tj) tiles_[TileKey(ti, tj)].Cuts.push_back(cut);
  }
}

void TStockHeights::StampTile(int ti, int tj, TTile& tile) {
  if (tile.Stamped == tile.Cuts.size()) return;
  const TNodes nodes = TileNodes(ti, tj);
  if (tile.Heights.empty()) tile.Heights.assign(static_cast<std::size_t>(kTileNodes) * kTileNodes, 0.0f);
  TVector3f stamped{1e30f, 1e30f, 1e30f};
  std::uint32_t stampedTool = 0;
  for (std::size_t n = tile.Stamped; n < tile.Cuts.size(); ++n) {
    const auto& [from, to, toolIndex] = cuts_[tile.Cuts[n]];
    const TGuardTool& tool = tools_[toolIndex];
    // The stretch of the cut whose tool reaches the tile: the tile's box grown by the radius.
    const double r = tool.Radius;
    const auto [t0, t1] = StretchWithin(from, to, nodes.I0 * spacing_ - r, nodes.I1 * spacing_ + r,
                                        nodes.J0 * spacing_ - r, nodes.J1 * spacing_ + r);
    if (t0 > t1) continue;
    // Stamps a node apart leave ridges of a few thousandths between them: the stock is never taken for lower
    // than it is. The stamps fall at the same places whichever tile asks.
    const int steps = std::max(1, static_cast<int>(std::ceil(LengthXY(from, to) / spacing_)));
    const int first = std::max(0, static_cast<int>(std::floor(t0 * steps))),
              last = std::min(steps, static_cast<int>(std::ceil(t1 * steps)));
    for (int s = first; s <= last; ++s) {
      const TVector3f p = PointBetween(from, to, static_cast<double>(s) / steps);
      // A cut's start is mostly the one before's end.
      if (p.Z >= 0 || (p == stamped && toolIndex == stampedTool)) continue;
      stamped = p;
      stampedTool = toolIndex;
      ForNodesWithin(p.X, p.Y, r, nodes, [&](std::size_t node, double, double, double d2) {
        tile.Heights[node] = std::min(tile.Heights[node], static_cast<float>(p.Z + Rise(tool, d2)));
      });
    }
  }
  tile.Stamped = static_cast<std::uint32_t>(tile.Cuts.size());
}

double TStockHeights::ContactHeight(double x, double y) { return HighestUnder(x, y, Reach(tools_[tool_]), false); }

double TStockHeights::TouchHeight(double x, double y) {
  double touch = HighestUnder(x, y, Reach(tools_[tool_]), false);
  // Where nothing has cut them, the billet's own top and sides touch the tool's rim as well: no cut's stamp
  // stands a hair short of them there.
  return std::max(touch, HighestUnder(x, y, tools_[tool_].Radius, true));
}

double TStockHeights::HighestUnder(double x, double y, double reach, bool uncutOnly) {
  const TGuardTool& tool = tools_[tool_];
  // Only the stock the cuts left needs the rim: the billet's own top and sides, all that a touch adds, the grid
  // holds to the node (its last nodes lie on the sides).
  const double band = uncutOnly ? reach : reach + kRimBand * spacing_;
  const TNodes under = NodesWithin(x - band, x + band, y - band, y + band);
  if (under.I0 > under.I1 || under.J0 > under.J1) return kNoStock;
  const auto counts = [&](double height) { return height > -billet_.Z && (!uncutOnly || height >= 0); };
  double contact = kNoStock;
  rim_.clear();
  for (int ti = under.I0 / kTileNodes; ti <= under.I1 / kTileNodes; ++ti)
    for (int tj = under.J0 / kTileNodes; tj <= under.J1 / kTileNodes; ++tj) {
      TTile* tile = FindTile(ti, tj);
      if (tile) StampTile(ti, tj, *tile);
      const bool uncut = !tile || tile->Heights.empty();
      ForNodesWithin(x, y, band, TileNodes(ti, tj), [&](std::size_t node, double dx, double dy, double d2) {
        const float height = uncut ? 0.0f : tile->Heights[node];
        if (!counts(height)) return;
        if (d2 <= reach * reach) contact = std::max(contact, height - Rise(tool, d2));
        else rim_.push_back({dx, dy, height});
      });
    }
  // A node just past the reach stands for stock that may reach into the tool between it and the nodes within:
  // where it stands high enough to matter, the stock from the reach's rim inwards towards it is worked out from
  // the cuts there. Where the grid cannot tell, the cuts can: a wall less than a node's width into the tool's
  // side is met, and the tool's own slot is not taken for a wall.
  const double step = spacing_ / kRimSteps;
  const double innermost = std::max(0.0, reach - spacing_);
  bool nearGathered = false;
  for (const TRimNode& node : rim_) {
    if (node.Height - Rise(tool, innermost * innermost) <= contact) continue;
    if (!nearGathered) {
      near_.clear();
      for (int ti = under.I0 / kTileNodes; ti <= under.I1 / kTileNodes; ++ti)
        for (int tj = under.J0 / kTileNodes; tj <= under.J1 / kTileNodes; ++tj)
          if (const TTile* tile = FindTile(ti, tj))
            for (const std::uint32_t k : tile->Cuts) {
              const auto& [from, to, toolIndex] = cuts_[k];
              const double r = tools_[toolIndex].Radius + reach;
              if (std::min(from.X, to.X) - r <= x && x <= std::max(from.X, to.X) + r &&
                  std::min(from.Y, to.Y) - r <= y && y <= std::max(from.Y, to.Y) + r)
                near_.push_back(k);
            }
      nearGathered = true;
    }
    // Inwards only while the stock still stands higher than what is met: a wall ends on the way in.
    const double d = std::hypot(node.Dx, node.Dy);
    for (int k = 0; k <= kRimSteps; ++k) {
      const double at = reach - k * step;
      if (at < 0) break;
      const double height = StockFromCuts(x + node.Dx * at / d, y + node.Dy * at / d);
      if (!counts(height) || height - Rise(tool, at * at) <= contact) break;
      contact = height - Rise(tool, at * at);
    }
  }
  return contact;
}

double TStockHeights::StockFromCuts(double x, double y) const {
  if (x < 0 || x > billet_.X || y < 0 || y > billet_.Y) return kNoStock;
  double height = 0;
  for (const std::uint32_t k : near_) {
    const auto& [from, to, toolIndex] = cuts_[k];
    height = std::min(height, CutSurfaceAt(from, to, tools_[toolIndex], x, y));
  }
  return height;
}

TGuardResult GuardRapids(TMachiningData& plan, const TGuardBillet& billet, const TGuardTool& tool, double clearance,
                         double arcStep, double rampAngle) {
  TGuardResult result;
  if (!(billet.X > 0 && billet.Y > 0 && billet.Z > 0) || plan.PathCount() == 0) return result;
  TStockHeights stock(billet, tool);
  const TPathArray moves = plan.Path();
  plan.ClearPaths();
  TAffineVectorList arcPoints;
  TVector3f at;
  bool placed = false;  // the tool's place is known: it is at `at`
  const double slope = rampAngle > 0 && rampAngle < 90 ? std::tan(rampAngle * std::acos(-1.0) / 180) : 0;
  // From `top` above `end` (where the stock begins) down to `end` along a ramp on the feeds after move `k`;
  // false, with nothing added, when there is no stock to ramp into or no path to ramp on.
  const auto RampInto = [&](std::size_t k, const TVector3f& end, double top) {
    if (!(slope > 0) || !(top > end.Z + kContactTolerance)) return false;
    const double half = (top - end.Z) / slope / 2;
    const std::vector<TVector3f> path = FeedPathAfter(moves, k, end, half);
    double length = 0;
    for (std::size_t i = 1; i < path.size(); ++i) length += LengthXY(path[i - 1], path[i]);
    if (length < kShortestRampLeg) return false;
    TVector3f from{end.X, end.Y, static_cast<float>(top)};
    const TVector3f& last = plan.Move(plan.PathCount() - 1).EndV;
    if (std::hypot(LengthXY(last, from), static_cast<double>(last.Z) - from.Z) > kShortestRapid)
      plan.AddFeed(from, TMoveKind::Plunge);
    // A ramp that gentle runs at the cutting feed.
    for (const TVector3f& p : RampDownAlong(path, top, std::min(length, half), slope)) {
      plan.AddFeed(p, TMoveKind::Lead);
      stock.Cut(from, p);
      from = p;
    }
    ++result.Ramps;
    return true;
  };
  for (std::size_t k = 0; k < moves.size(); ++k) {
    const TCNCMove& move = moves[k];
    const TVector3f& end = move.EndV;
    switch (move.CNCMovetype) {
      case TCNCMoveType::cncRapid: {
        if (!IsPlaced(end)) break;
        // The first rapid comes down from wherever the tool change left the tool: above the billet's top.
        const TVector3f from = placed ? at : TVector3f{end.X, end.Y, std::max(end.Z, static_cast<float>(clearance))};
        const TRapidEnd stop = RapidEnd(stock, from, end, clearance);
        if (!stop.MeetsStock) break;
        // Where the stock under the tool begins, before this move cuts it.
        const double top = std::max(static_cast<double>(end.Z), stock.ContactHeight(end.X, end.Y));
        const TVector3f clear = PointBetween(from, end, stop.T);
        if (std::hypot(LengthXY(from, clear), clear.Z - from.Z) > kShortestRapid) {
          plan.AddMove(clear, {}, {}, TCNCMoveType::cncRapid);
          stock.Cut(clear, end);
          ++result.RapidsShortened;
        } else {
          if (!placed) plan.AddMove(from, {}, {}, TCNCMoveType::cncRapid);
          stock.Cut(from, end);
          ++result.RapidsFed;
        }
        // Fed down or across, it is a way into the stock, along a ramp where it can; a climb runs at the cutting
        // feed.
        if (end.Z > clear.Z) plan.AddFeed(end, TMoveKind::Link);
        else if (!RampInto(k, end, top)) plan.AddFeed(end, TMoveKind::Plunge);
        at = end;
        placed = true;
        continue;
      }
      case TCNCMoveType::cncZFeed:
      case TCNCMoveType::cncContourMove:
      case TCNCMoveType::cncRoughingMove:
        // A feed the kernel sends steeply down into the stock (its way in below the link's ramp height) goes
        // in along a ramp too.
        if (slope > 0 && placed && IsPlaced(end) && at.Z - end.Z > kSteepness * LengthXY(at, end)) {
          const double top = std::max(static_cast<double>(end.Z), stock.ContactHeight(end.X, end.Y));
          if (top <= at.Z + kContactTolerance && RampInto(k, end, top)) {
            at = end;
            continue;
          }
        }
        if (placed && IsPlaced(end)) stock.Cut(at, end);
        break;
      case TCNCMoveType::cncContourArc:
        if (placed) {
          InterpolateArc(at, end, move.CentreV, &arcPoints, arcStep, move.NormalV);
          TVector3f from = at;
          for (const TVector3f& p : arcPoints) {
            stock.Cut(from, p);
            from = p;
          }
        }
        break;
      default:
        // After a tool change the tool stands wherever the control put it.
        if (move.CNCMovetype == TCNCMoveType::cncSelectTool) placed = false;
        plan.AddMove(move);
        continue;
    }
    plan.AddMove(move);
    placed = IsPlaced(end);
    if (placed) at = end;
  }
  return result;
}
