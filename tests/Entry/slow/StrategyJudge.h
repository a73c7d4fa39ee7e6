#pragma once
// A streamed toolpath judged from outside: every move sampled each 0.25 mm and each sample compared with a
// brute-force drop of the cutter on the model's triangles, the cutter as given (a gouge) and grown by the
// thickness and raised by it (thin stock). A triangle bucket only skips triangles out of the cutter's reach.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Machining/DropCutterOracle.h"

namespace strategy_judge {

using drop_oracle::Cutter;
using drop_oracle::Triangle;

// One move of the stream: a point, or an arc (centre, normal, radius) ending at `end`; `broken` when a rapid
// break came before it, so that no move joins it to the one before.
struct Move {
  bool arc = false;
  bool broken = false;
  CVector3d end, start, centre, normal;
  double radius = 0.0;
  std::int32_t feed = 0;
};

// Triangles by the square cells their plan boxes, grown by the reach, touch.
class TriangleBuckets {
public:
  TriangleBuckets(const std::vector<Triangle>& triangles, double reach) {
    for (const Triangle& t : triangles)
      for (const CVector3f& p : t.p) {
        lo_[0] = std::min(lo_[0], double(p.x) - reach), lo_[1] = std::min(lo_[1], double(p.y) - reach);
        hi_[0] = std::max(hi_[0], double(p.x) + reach), hi_[1] = std::max(hi_[1], double(p.y) + reach);
      }
    nx_ = std::max(1, static_cast<int>((hi_[0] - lo_[0]) / kCell) + 1);
    ny_ = std::max(1, static_cast<int>((hi_[1] - lo_[1]) / kCell) + 1);
    cells_.resize(static_cast<std::size_t>(nx_ * ny_));
    for (std::size_t k = 0; k < triangles.size(); ++k) {
      double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30;
      for (const CVector3f& p : triangles[k].p)
        bx0 = std::min(bx0, double(p.x)), by0 = std::min(by0, double(p.y)), bx1 = std::max(bx1, double(p.x)),
        by1 = std::max(by1, double(p.y));
      for (int j = Index(by0 - reach, 1); j <= Index(by1 + reach, 1); ++j)
        for (int i = Index(bx0 - reach, 0); i <= Index(bx1 + reach, 0); ++i)
          cells_[static_cast<std::size_t>(j * nx_ + i)].push_back(triangles[k]);
    }
  }

  // The cutter's drop over (x, y); lowest when no triangle is in reach.
  double Drop(const Cutter& cutter, double x, double y) const {
    if (x < lo_[0] || y < lo_[1] || x > hi_[0] || y > hi_[1]) return -std::numeric_limits<double>::infinity();
    const auto& list = cells_[static_cast<std::size_t>(Index(y, 1) * nx_ + Index(x, 0))];
    const std::optional<double> d = drop_oracle::Drop(cutter, x, y, list);
    return d ? *d : -std::numeric_limits<double>::infinity();
  }

private:
  static constexpr double kCell = 2.0;
  int Index(double v, int axis) const {
    const int n = axis == 0 ? nx_ : ny_;
    return std::clamp(static_cast<int>((v - lo_[axis]) / kCell), 0, n - 1);
  }
  double lo_[2] = {1e30, 1e30}, hi_[2] = {-1e30, -1e30};
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<Triangle>> cells_;
};

struct Verdict {
  long samples = 0;
  long cuttingMoves = 0;
  long gouges = 0, thin = 0;
  double worstGouge = 0.0, worstThin = 0.0;
  CVector3d worstGougeAt, worstThinAt;
  bool startsWithFeedAboveSafe = false;
  // Feed samples above the safe height, and beyond the plan's bounds grown by the cutter's radius and the
  // thickness.
  long feedsAboveSafe = 0, feedsOutside = 0;
  double worstOutside = 0.0;
  CVector3d worstOutsideAt;
  CVector3d firstMove;
  std::int32_t firstFeed = -1;
  double highestFeed = -1e30;

  std::string Describe() const {
    std::ostringstream s;
    s << samples << " samples, " << cuttingMoves << " cutting moves; " << gouges << " gouging (worst " << worstGouge
      << " at " << worstGougeAt.x << ", " << worstGougeAt.y << ", " << worstGougeAt.z << "), " << thin
      << " thin (worst " << worstThin << " at " << worstThinAt.x << ", " << worstThinAt.y << ", " << worstThinAt.z
      << "); highest feed z " << highestFeed << " (" << feedsAboveSafe << " feed samples above the safe height), "
      << feedsOutside << " feed samples beyond the bounds, the cutter radius and the thickness (worst " << worstOutside << " at "
      << worstOutsideAt.x << ", " << worstOutsideAt.y << ", " << worstOutsideAt.z << "); first move feed " << firstFeed << " to " << firstMove.x << ", "
      << firstMove.y << ", " << firstMove.z;
    return s.str();
  }
};

struct JudgeSettings {
  Cutter cutter;
  double thickness = 0.0;
  double gougeTolerance = 0.03;
  double stockTolerance = 0.02;
  // How much thinner than the thickness a sample may leave before it counts: the tolerance, unless a test
  // judges gouges alone.
  double thinAllowed = 0.02;
  double safeZ = 0.0;
  // The plan's bounds in x and y (the billet's in the main program): no feed runs farther than the cutter's
  // radius and the thickness beyond them.
  double xLo = -1e30, xHi = 1e30, yLo = -1e30, yHi = 1e30;
  double step = 0.25;
};

class Judge {
public:
  Judge(const std::vector<Triangle>& triangles, const JudgeSettings& settings)
      : settings_(settings),
        buckets_(triangles, settings.cutter.R + settings.thickness) {}

  Verdict Run(const std::vector<Move>& moves) const {
    Verdict v;
    bool have = false;
    CVector3d at;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const Move& m = moves[i];
      if (i == 0) {
        v.firstMove = m.end, v.firstFeed = m.feed;
        v.startsWithFeedAboveSafe = m.feed != 0 && m.end.z > settings_.safeZ + 1e-6;
      }
      if (m.feed != 0) v.highestFeed = std::max(v.highestFeed, m.end.z);
      if (m.feed == 2) ++v.cuttingMoves;
      const CVector3d from = have && !m.broken ? at : m.end;
      for (const CVector3d& p : Samples(m, from)) {
        Check(p, v);
        // A rapid break leaves the previous point by a rapid: only the move's own samples are fed.
        if (m.feed != 0 && ((have && !m.broken) || p == m.end)) CheckFeed(p, v);
      }
      at = m.end;
      have = true;
    }
    return v;
  }

private:
  // The move's samples from `from`, each step apart, both ends included.
  std::vector<CVector3d> Samples(const Move& m, const CVector3d& from) const {
    std::vector<CVector3d> out;
    if (!m.arc) {
      const CVector3d d = m.end - from;
      const double length = std::sqrt(d.Dot(d));
      const int n = std::max(1, static_cast<int>(std::ceil(length / settings_.step)));
      for (int k = 0; k <= n; ++k) out.push_back(from + d * (double(k) / n));
      return out;
    }
    const CVector3d u = m.start - m.centre;
    const CVector3d turned = CrossProduct(m.normal, u);
    const double length = std::sqrt(turned.Dot(turned));
    if (length == 0.0) return {from, m.end};
    const CVector3d w = turned * (std::sqrt(u.Dot(u)) / length);  // u turned a quarter about the normal
    const CVector3d e = m.end - m.centre;
    double sweep = std::atan2(e.Dot(w), e.Dot(u));
    if (sweep <= 1e-12) sweep += 2.0 * M_PI;
    const int n = std::max(1, static_cast<int>(std::ceil(sweep * m.radius / settings_.step)));
    for (int k = 0; k <= n; ++k) {
      const double a = sweep * k / n;
      out.push_back(m.centre + u * std::cos(a) + w * std::sin(a));
    }
    return out;
  }

  // How far the tip stands below what the cutter needs over (x, y); a step in the height field counts only
  // when every point within the tolerance beside the sample needs more as well.
  double Shortfall(const Cutter& k, double raise, const CVector3d& p, double tolerance) const {
    const double vertical = buckets_.Drop(k, p.x, p.y) + raise - p.z;
    if (vertical <= tolerance) return vertical;
    // Along the normal of the height field: on a slope the vertical shortfall overstates the distance.
    constexpr double h = 0.005;
    const double gx = (buckets_.Drop(k, p.x + h, p.y) - buckets_.Drop(k, p.x - h, p.y)) / (2 * h);
    const double gy = (buckets_.Drop(k, p.x, p.y + h) - buckets_.Drop(k, p.x, p.y - h)) / (2 * h);
    const double slope = gx * gx + gy * gy;
    const double need = std::isfinite(slope) ? vertical / std::sqrt(1.0 + slope) : vertical;
    if (need <= tolerance) return need;
    for (int a = 0; a < 8; ++a) {
      const double x = p.x + tolerance * std::cos(a * M_PI / 4), y = p.y + tolerance * std::sin(a * M_PI / 4);
      if (buckets_.Drop(k, x, y) + raise - p.z <= 0.0) return 0.0;
    }
    return need;
  }

  void Check(const CVector3d& p, Verdict& v) const {
    ++v.samples;
    const double gouge = Shortfall(settings_.cutter, 0.0, p, settings_.gougeTolerance);
    if (gouge > settings_.gougeTolerance) {
      ++v.gouges;
      if (gouge > v.worstGouge) v.worstGouge = gouge, v.worstGougeAt = p;
    }
    if (settings_.thickness <= 0.0) return;
    const double thin = settings_.thickness - StockLeft(p);
    if (thin > settings_.thinAllowed) {
      ++v.thin;
      if (thin > v.worstThin) v.worstThin = thin, v.worstThinAt = p;
    }
  }

  void CheckFeed(const CVector3d& p, Verdict& v) const {
    if (p.z > settings_.safeZ + 1e-6) ++v.feedsAboveSafe;
    // The cutter grown by the thickness: around a part that reaches the bounds it stands that far off.
    const double R = settings_.cutter.R + settings_.thickness;
    const double out = std::max({settings_.xLo - R - p.x, p.x - settings_.xHi - R, settings_.yLo - R - p.y,
                                 p.y - settings_.yHi - R});
    if (out > 1e-6) {
      ++v.feedsOutside;
      if (out > v.worstOutside) v.worstOutside = out, v.worstOutsideAt = p;
    }
  }

  // Whether the cutter grown by t and raised by it stands clear of the part: at least t is left.
  bool Leaves(double t, const CVector3d& p) const {
    const Cutter grown{settings_.cutter.R + t, settings_.cutter.c + t};
    return buckets_.Drop(grown, p.x, p.y) + t <= p.z + 1e-9;
  }

  // The stock the sample leaves, up to the thickness: measured in space, so that neither a slope nor a wall
  // beside the cutter overstates how thin it is.
  double StockLeft(const CVector3d& p) const {
    const double T = settings_.thickness;
    const double allowed = std::max(settings_.stockTolerance, settings_.thinAllowed);
    if (Leaves(T - allowed, p)) return T;  // within what is allowed
    double lo = 0.0, hi = T - allowed;
    for (int k = 0; k < 30; ++k) {
      const double mid = 0.5 * (lo + hi);
      (Leaves(mid, p) ? lo : hi) = mid;
    }
    return lo;
  }

  JudgeSettings settings_;
  TriangleBuckets buckets_;
};

}  // namespace strategy_judge
