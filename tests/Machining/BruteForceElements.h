/*
 * Flattens polylines of indexed words into self-contained lines and arcs, then measures plan or
 * spatial distance from a point to them. Arc work rests on one angle measure, taken from the arc's
 * start in its own direction, which gives the sweep, the points along the arc and the test of
 * whether a point faces it. A separate numeric minimiser handles any function over the unit
 * interval.
 */
#pragma once
// The elements of a raw test set, listed independently of the walkers, with closed-form distances that the
// queries are checked against.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/GridVal.h"
#include "ToolBoxFixtures.h"

namespace toolbox_test {

struct Element {
  bool arc = false;
  bool clockwise = false;
  CVector3d a, c, b;  // start, centre (arcs), end
  int tag = 0;
};

inline std::vector<Element> ListElements(RawPaths& paths) {
  std::vector<Element> list;
  const int n = static_cast<int>(paths.polylines.size());
  for (int i = 0; i < n; ++i) {
    const GridC& p = paths.polylines[i];
    auto at = [&](int j) { return ToVector3d(paths.store.Get(GridVal::Index(p.words[j]))); };
    for (int j = 1; j < p.count; ++j) {
      const int kind = GridVal::Kind(p.words[j]);
      if (kind == 4 || kind == 5) {
        // An arc takes two words, centre then end, so a centre word must have a word on both
        // sides. The tag packs both indices: with n = 3, polyline 1 and word 2 give 7, and 7 % 3
        // and 7 / 3 give them back.
        list.push_back({true, kind == 4, at(j - 1), at(j), at(j + 1), i + n * j});
        // Steps past the end word, which then serves as the start of the next element.
        ++j;
      } else {
        list.push_back({false, false, at(j - 1), {}, at(j), i + n * j});
      }
    }
  }
  return list;
}

constexpr double kTwoPiTest = 6.283185307179586;

// The angle swept from the start, in the arc's direction, and the arc's sweep.
inline double AngleFromStart(const Element& e, const CVector2d& p) {
  const double s = std::atan2(e.a.y - e.c.y, e.a.x - e.c.x), q = std::atan2(p.y - e.c.y, p.x - e.c.x);
  // Wrapped into [0, 2 pi): from 90 degrees to 0 this is 90 clockwise but 270 counter-clockwise.
  double d = e.clockwise ? s - q : q - s;
  while (d < 0) d += kTwoPiTest;
  while (d >= kTwoPiTest) d -= kTwoPiTest;
  return d;
}
inline double Sweep(const Element& e) { return AngleFromStart(e, {e.b.x, e.b.y}); }
inline double Radius(const Element& e) { return std::hypot(e.a.x - e.c.x, e.a.y - e.c.y); }
inline CVector2d ArcPoint(const Element& e, double u) {
  const double s = std::atan2(e.a.y - e.c.y, e.a.x - e.c.x), t = s + (e.clockwise ? -1 : 1) * u * Sweep(e);
  return {e.c.x + Radius(e) * std::cos(t), e.c.y + Radius(e) * std::sin(t)};
}

inline double PointSegment2d(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  // A zero-length segment would divide by zero, so it is measured as its start point.
  const double t = l == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}
inline double PointSegment3d(const CVector3d& p, const CVector3d& a, const CVector3d& b) {
  const CVector3d d = b - a;
  const double l = d.Dot(d);
  const double t = l == 0 ? 0 : std::clamp((p - a).Dot(d) / l, 0.0, 1.0);
  const CVector3d e = p - a - d * t;
  return std::sqrt(e.Dot(e));
}
inline double PointArc(const CVector2d& p, const Element& e) {
  // Within the sweep the nearest point lies radially; outside it, one of the two ends is nearest.
  if (AngleFromStart(e, p) <= Sweep(e)) return std::fabs(std::hypot(p.x - e.c.x, p.y - e.c.y) - Radius(e));
  return std::min(std::hypot(p.x - e.a.x, p.y - e.a.y), std::hypot(p.x - e.b.x, p.y - e.b.y));
}
inline double PointElement2d(const CVector2d& p, const Element& e) {
  return e.arc ? PointArc(p, e) : PointSegment2d(p, {e.a.x, e.a.y}, {e.b.x, e.b.y});
}

// The least of f over [0, 1]: dense samples, then a golden-section search about the best.
template <class F>
double Minimise(F f, int samples = 400) {
  double best = 1e300, at = 0;
  for (int i = 0; i <= samples; ++i) {
    const double v = f(static_cast<double>(i) / samples);
    if (v < best) best = v, at = static_cast<double>(i) / samples;
  }
  // The bracket spans one sample either side of the best, cut to [0, 1]; f should have a single
  // dip inside it.
  double lo = std::max(0.0, at - 1.0 / samples), hi = std::min(1.0, at + 1.0 / samples);
  for (int k = 0; k < 80; ++k) {
    const double m1 = lo + (hi - lo) * 0.382, m2 = lo + (hi - lo) * 0.618;
    if (f(m1) < f(m2)) hi = m2;
    else lo = m1;
  }
  // Keeps the sampled best if the search ends higher.
  return std::min(best, f((lo + hi) / 2));
}

}  // namespace toolbox_test
