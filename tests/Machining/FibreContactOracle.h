#pragma once
// The cutter solid against one element, by brute force: the clearance between them at a tool position, found by
// sampling the element's cross-sections over height and refining the best samples, and the ends of the
// overlapping positions by bisection. Independent of the contact primitives it checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Geometry/Curves/CutterShape.h"
#include "Machining/Weave/WeaveContact.h"

namespace fibre_oracle {

using Outline = std::vector<CutterProfileSegment>;


// The cutter as a solid: at height z >= 0 above its tip a disc of the outline's radius there.
struct Solid {
  const CCutterShape& cutter;
  double Radius(double z) const { return cutter.RadiusAtHeight(z); }
};

struct Element {
  std::vector<CVector3d> points;  // 2: an edge, 3: a triangle
};

inline double DistanceToSegment2d(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The element's cross-section at height z: the points where its edges meet the plane (the whole edge when it
// lies in it), reduced to the segment between the two farthest.
inline bool Slice(const Element& e, double z, CVector2d& p, CVector2d& q) {
  std::vector<CVector2d> found;
  const size_t n = e.points.size();
  for (size_t i = 0; i < (n == 2 ? 1 : n); ++i) {
    const CVector3d a = e.points[i], b = e.points[(i + 1) % n];
    if (a.z == z) found.push_back({a.x, a.y});
    if (b.z == z) found.push_back({b.x, b.y});
    if ((a.z - z) * (b.z - z) < 0) {
      const double t = (z - a.z) / (b.z - a.z);
      found.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  if (found.empty()) return false;
  double best = -1;
  p = q = found[0];
  for (const CVector2d& u : found)
    for (const CVector2d& v : found) {
      const double d = std::hypot(u.x - v.x, u.y - v.y);
      if (d > best) {
        best = d;
        p = u;
        q = v;
      }
    }
  return true;
}

// How far the element stays outside the cutter standing at X (negative: they overlap), minimised over heights
// by sampling and refining the best samples.
inline double Clearance(const Solid& solid, const Element& e, double X) {
  double bottom = 1e30, top = -1e30;
  for (const CVector3d& p : e.points) {
    bottom = std::min(bottom, p.z);
    top = std::max(top, p.z);
  }
  if (top < 0) return 1e30;
  if (top == bottom) {
    // Flat element: distance from the axis to it in its plane.
    double d = 1e30;
    const size_t n = e.points.size();
    for (size_t i = 0; i < (n == 2 ? 1 : n); ++i) {
      const CVector3d a = e.points[i], b = e.points[(i + 1) % n];
      d = std::min(d, DistanceToSegment2d(X, 0, a.x, a.y, b.x, b.y));
    }
    if (n == 3) {
      // Inside the triangle: distance 0.
      const auto side = [&](const CVector3d& a, const CVector3d& b) {
        return (b.x - a.x) * (0 - a.y) - (b.y - a.y) * (X - a.x);
      };
      const double s0 = side(e.points[0], e.points[1]), s1 = side(e.points[1], e.points[2]),
                   s2 = side(e.points[2], e.points[0]);
      if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) d = 0;
    }
    return d - solid.Radius(top);
  }
  const double lo = std::max(bottom, 0.0), hi = top;
  const auto g = [&](double z) {
    CVector2d p, q;
    if (!Slice(e, z, p, q)) return 1e30;
    return DistanceToSegment2d(X, 0, p.x, p.y, q.x, q.y) - solid.Radius(z);
  };
  constexpr int kSamples = 200;
  std::vector<std::pair<double, double>> samples;
  for (int i = 0; i <= kSamples; ++i) {
    const double z = lo + (hi - lo) * i / kSamples;
    samples.push_back({g(z), z});
  }
  // The heights where the outline bends and the element's own corners.
  double best = 1e30;
  for (const CVector2d& t : solid.cutter.profileTable)
    if (t.y >= lo && t.y <= hi) best = std::min(best, g(t.y));
  if (solid.cutter.cornerRadius >= lo && solid.cutter.cornerRadius <= hi) best = std::min(best, g(solid.cutter.cornerRadius));
  for (const CVector3d& p : e.points)
    if (p.z >= lo) best = std::min(best, g(p.z));
  std::vector<int> order(samples.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::partial_sort(order.begin(), order.begin() + 3, order.end(),
                    [&](int a, int b) { return samples[a].first < samples[b].first; });
  const double step = (hi - lo) / kSamples;
  for (int k = 0; k < 3; ++k) {
    double a = std::max(lo, samples[order[k]].second - step), b = std::min(hi, samples[order[k]].second + step);
    for (int it = 0; it < 100; ++it) {
      const double m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
      if (g(m1) < g(m2)) b = m2;
      else a = m1;
    }
    best = std::min({best, samples[order[k]].first, g(0.5 * (a + b))});
  }
  return best;
}

// The end of the overlapping positions nearer `out` (where they do not overlap), from `in` (where they do).
inline double BisectEnd(const Solid& solid, const Element& e, double out, double in) {
  for (int i = 0; i < 48; ++i) {
    const double m = 0.5 * (out + in);
    if (Clearance(solid, e, m) <= 0) in = m;
    else out = m;
  }
  return 0.5 * (out + in);
}

struct CutterCase {
  const char* name;
  CCutterShape cutter;
};

inline std::vector<CutterCase> Cutters() {
  const Outline taper = {{{3, 1}, {5, 11}}};
  const Outline flatTaper = {{{3, 0}, {4, 6}}};
  const Outline ballTaper = {{{2, 2}, {4, 8}}};
  const Outline cone = {{{0, 0}, {2, 1}}, {{2, 1}, {2.5, 6}}};
  return {
      {"flat", CCutterShape(3, 0)},
      {"ball", CCutterShape(3, 3)},
      {"bull-nose", CCutterShape(3, 1)},
      {"tapered bull-nose", CCutterShape::ConstructWithProfile(3, 1, taper, 1, 0)},
      {"tapered flat", CCutterShape::ConstructWithProfile(3, 0, flatTaper, 1, 0)},
      {"tapered ball", CCutterShape::ConstructWithProfile(2, 2, ballTaper, 1, 0)},
      {"profile", CCutterShape::ConstructProfileOnly(cone, 2, 0)},
  };
}

// Random edges and triangles in a fibre's frame; each contact interval's ends equal the ends found by bisecting
// the overlap of the cutter solid with the element.
inline int CheckAgainstBisection(unsigned seed, int trials) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> along(-4, 4), across(-4.5, 4.5), height(-1.5, 7);
  int compared = 0;
  for (const CutterCase& c : Cutters()) {
    SCOPED_TRACE(c.name);
    const CFibreContactTool tool(c.cutter);
    const Solid solid{c.cutter};
    for (int trial = 0; trial < trials; ++trial) {
      Element e;
      const int n = trial % 2 == 0 ? 3 : 2;
      for (int k = 0; k < n; ++k) e.points.push_back({along(random), across(random), height(random)});
      if (trial % 10 == 3) e.points[1].z = e.points[0].z;  // a horizontal edge
      if (trial % 10 == 5 && n == 3) e.points[2].z = e.points[1].z = e.points[0].z;  // a horizontal facet
      CFibreContactAccumulator acc(tool);
      const bool both = n == 3 ? acc.AddTriangle(e.points[0], e.points[1], e.points[2])
                               : acc.AddEdge(e.points[0], e.points[1]);
      // A position that overlaps: some point of the element within the solid's reach of the fibre.
      double in = NAN;
      for (int i = 0; i <= 40 && std::isnan(in); ++i)
        for (int j = 0; j <= 40 - (n == 3 ? i : 40) && std::isnan(in); ++j) {
          const double u = i / 40.0, v = j / 40.0;
          CVector3d p = n == 3 ? e.points[0] + (e.points[1] - e.points[0]) * u + (e.points[2] - e.points[0]) * v
                               : e.points[0] + (e.points[1] - e.points[0]) * u;
          if (p.z >= 0 && std::fabs(p.y) < solid.Radius(p.z) - 1e-3 && Clearance(solid, e, p.x) <= 0) in = p.x;
        }
      if (std::isnan(in)) {
        // Nothing reaches the fibre clearly: any interval found stays tiny.
        if (both) {
          EXPECT_LT(acc.highX - acc.lowX, 0.2) << trial;
        }
        continue;
      }
      EXPECT_TRUE(both) << trial;
      if (!both) continue;
      const double far = 30;
      const double lo = BisectEnd(solid, e, in - far, in), hi = BisectEnd(solid, e, in + far, in);
      EXPECT_NEAR(acc.lowX, lo, 1e-6) << trial << " n " << n;
      EXPECT_NEAR(acc.highX, hi, 1e-6) << trial << " n " << n;
      ++compared;
    }
  }
  return compared;
}


}  // namespace fibre_oracle
