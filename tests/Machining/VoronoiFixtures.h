#pragma once
// Pockets for the Voronoi tests: polygons written into a point store with closed profiles over it (outer
// boundary clockwise, holes counter-clockwise, so the pocket lies to the right of each profile), and brute-force
// clearances computed from the polygons alone.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

namespace voronoi_test {

using Ring = std::vector<CVector2d>;

struct Pocket {
  MsArray store;
  std::vector<GridC> profiles;
  std::vector<Ring> rings;  // the polygons as given, without the closing point

  std::vector<CGridCView> Views() const {
    std::vector<CGridCView> v;
    for (const GridC& p : profiles) v.emplace_back(p);
    return v;
  }
};

inline double SignedArea(const Ring& r) {
  double a = 0.0;
  for (size_t i = 0; i < r.size(); ++i) {
    const CVector2d& p = r[i];
    const CVector2d& q = r[(i + 1) % r.size()];
    a += p.x * q.y - p.y * q.x;
  }
  return a / 2.0;
}

// Outer ring first. Rings are reoriented as the diagram expects.
inline Pocket MakePocket(std::vector<Ring> rings) {
  Pocket pocket;
  for (size_t k = 0; k < rings.size(); ++k) {
    Ring r = rings[k];
    const bool clockwise = SignedArea(r) < 0.0;
    if ((k == 0) != clockwise) std::reverse(r.begin(), r.end());
    GridC profile;
    const int first = pocket.store.Count();
    for (const CVector2d& p : r)
      pocket.store.Append(CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f));
    for (size_t i = 0; i < r.size(); ++i) profile.Append(GridVal::Make(first + static_cast<int>(i)));
    profile.Append(GridVal::Make(first));
    profile.closed = true;
    pocket.profiles.push_back(profile);
    Ring stored;
    for (size_t i = 0; i < r.size(); ++i) {
      const CVector2f p = pocket.store.Get2d(first + static_cast<int>(i));
      stored.push_back(ToVector2d(p));
    }
    pocket.rings.push_back(stored);
  }
  return pocket;
}

// The larger extent of the pocket's box, the scale of its tolerances.
inline double PocketSize(const Pocket& p) {
  double lo = 1e300, hi = -1e300;
  for (const Ring& r : p.rings)
    for (const CVector2d& q : r) lo = std::min({lo, q.x, q.y}), hi = std::max({hi, q.x, q.y});
  return hi - lo;
}

inline double SquaredSegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const CVector2d d = b - a;
  const double dd = d.Dot(d);
  const double t = dd > 0.0 ? std::clamp((p - a).Dot(d) / dd, 0.0, 1.0) : 0.0;
  const CVector2d v = p - (a + d * t);
  return v.Dot(v);
}

inline double SegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  return std::sqrt(SquaredSegmentDistance(p, a, b));
}

// Distance to the nearest boundary, every segment of every ring.
inline double Clearance(const Pocket& pocket, const CVector2d& p) {
  double best = 1e300;
  for (const Ring& r : pocket.rings)
    for (size_t i = 0; i < r.size(); ++i) best = std::min(best, SegmentDistance(p, r[i], r[(i + 1) % r.size()]));
  return best;
}

inline bool InsideRing(const Ring& r, const CVector2d& p) {
  bool inside = false;
  for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
    if ((r[i].y > p.y) != (r[j].y > p.y) &&
        p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
      inside = !inside;
  }
  return inside;
}

inline bool InsidePocket(const Pocket& pocket, const CVector2d& p) {
  if (!InsideRing(pocket.rings[0], p)) return false;
  for (size_t k = 1; k < pocket.rings.size(); ++k)
    if (InsideRing(pocket.rings[k], p)) return false;
  return true;
}

inline Ring Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A star-shaped polygon about c: n vertices at random radii in [rMin, rMax], evenly spread angles with jitter.
inline Ring RandomStar(std::mt19937& rng, CVector2d c, int n, double rMin, double rMax) {
  std::uniform_real_distribution<double> radius(rMin, rMax), jitter(-0.3, 0.3);
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.5 + jitter(rng)) * 6.283185307179586 / n;
    const double q = radius(rng);
    r.push_back({c.x + q * std::cos(a), c.y + q * std::sin(a)});
  }
  return r;
}

// A random star outline of 10 + seed corners about the origin, with seed % 4 small star holes.
inline Pocket StarWithHoles(int seed) {
  std::mt19937 rng(seed);
  std::vector<Ring> rings{RandomStar(rng, {0, 0}, 10 + seed, 20, 50)};
  const CVector2d centres[] = {{-8, -6}, {7, 6}, {6, -9}};
  for (int h = 0; h < seed % 4; ++h) rings.push_back(RandomStar(rng, centres[h], 6 + h, 2, 4));
  return MakePocket(rings);
}

inline Ring RegularPolygon(CVector2d c, int n, double radius, double phase = 0.0) {
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = phase + i * 6.283185307179586 / n;
    r.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  }
  return r;
}

// A star of n sites about a wavy circle of radius 1000, each jittered by a third of its spacing in angle and by
// +-2 in radius: the generated outline of the build's benchmark.
inline Pocket NoisyStar(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.3 * noise(rng)) * 6.283185307179586 / n;
    const double q = 1000.0 * (1.0 + 0.1 * std::sin(7 * a) + 0.002 * noise(rng));
    r.push_back({q * std::cos(a), q * std::sin(a)});
  }
  return MakePocket({r});
}

// The noisy star with its radial noise shrinking in step with the point spacing (+-2 at 10^4 sites, as the fixed
// star there): the outline keeps one shape at every n. With a fixed noise the star turns into a comb of ever longer
// and thinner teeth as n grows, so its time per site also measures the change of shape.
inline Pocket NoisyStarScaledNoise(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const double amplitude = 0.002 * 1e4 / n;
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.3 * noise(rng)) * 6.283185307179586 / n;
    const double q = 1000.0 * (1.0 + 0.1 * std::sin(7 * a) + amplitude * noise(rng));
    r.push_back({q * std::cos(a), q * std::sin(a)});
  }
  return MakePocket({r});
}

// A square of side 1000 whose sides carry most of the sites, with k x k square holes of four sites each.
inline Pocket SquareWithHoles(int n) {
  const int k = std::max(1, static_cast<int>(std::sqrt(std::sqrt(static_cast<double>(n)))));
  const int perSide = std::max(2, (n - 4 * k * k) / 4);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  Ring outer;
  const CVector2d corners[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  for (int s = 0; s < 4; ++s) {
    const CVector2d a = corners[s], b = corners[(s + 1) % 4];
    const CVector2d inward = PerpLeft(UnitVector2d(b - a));
    // Each side wavers inwards by up to a third of its point spacing.
    const double amplitude = 1000.0 / perSide / 6.0;
    for (int i = 0; i < perSide; ++i) {
      const double t = double(i) / perSide;
      outer.push_back(a + (b - a) * t + inward * (i == 0 ? 0.0 : amplitude * (1.0 + noise(rng))));
    }
  }
  std::vector<Ring> rings{outer};
  const double pitch = 900.0 / k;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      const double x = 50 + pitch * (i + 0.3), y = 50 + pitch * (j + 0.3);
      rings.push_back(Rectangle(x, y, x + pitch * 0.4, y + pitch * 0.35));
    }
  return MakePocket(rings);
}

}  // namespace voronoi_test
