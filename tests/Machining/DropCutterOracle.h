#pragma once
// The drop height of a ball, flat or bull cutter over triangles, computed here from first principles and
// nothing of the kernel's drop code: every triangle, its three vertices, its three edges and its inside.
// A cutter of radius R and corner radius c has its underside at height u(r) above the tip at plan distance r:
// 0 for r <= f = R - c, else c - sqrt(c^2 - (r - f)^2).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <optional>
#include <random>
#include <vector>

#include "Geometry/Coordinates.h"

namespace drop_oracle {

struct Cutter {
  double R = 0.0;
  double c = 0.0;
  double f() const { return R - c; }
  double Under(double r) const {
    const double q = r - f();
    if (q <= 0.0) return 0.0;
    // c^2 - q^2 as (R - r)(2c - (R - r)): at the rim f = R - c may round away from R, which the root magnifies.
    const double w = R - r;
    return c - std::sqrt(std::max(0.0, w * (2.0 * c - w)));
  }
  // d u / d r, infinite at the rim of a cutter with a corner.
  double Slope(double r) const {
    const double q = r - f();
    if (q <= 0.0) return 0.0;
    const double s = c * c - q * q;
    return s <= 0.0 ? INFINITY : q / std::sqrt(s);
  }
};

struct Triangle {
  CVector3f p[3];
};

// The facets of a binary STL file, read here without the kernel's reader.
inline std::vector<Triangle> ReadBinaryStl(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::uint32_t count = 0;
  if (bytes.size() >= 84) std::memcpy(&count, bytes.data() + 80, 4);
  if (bytes.size() < 84 + 50 * std::size_t(count)) return {};
  std::vector<Triangle> triangles(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    float v[12];
    std::memcpy(v, bytes.data() + 84 + 50 * std::size_t(i), sizeof v);
    for (int k = 0; k < 3; ++k) triangles[i].p[k] = CVector3f(v[3 + 3 * k], v[4 + 3 * k], v[5 + 3 * k]);
  }
  return triangles;
}

inline CVector3d D(const CVector3f& p) { return {p.x, p.y, p.z}; }

// The tip height at which the cutter over (x, y) touches the point, when it lies within reach.
inline std::optional<double> VertexDrop(const Cutter& k, double x, double y, const CVector3d& p) {
  const double r = std::hypot(p.x - x, p.y - y);
  if (r > k.R) return std::nullopt;
  return p.z - k.Under(r);
}

// The highest tip height at which the cutter touches the segment a-b: the maximum over the segment's points
// within reach of z(t) - u(r(t)), a concave function of t since u is convex and increasing and r(t) convex.
inline std::optional<double> EdgeDrop(const Cutter& k, double x, double y, const CVector3d& a, const CVector3d& b) {
  const CVector3d e = b - a;
  const double g = e.x * e.x + e.y * e.y;
  if (g == 0.0) {
    std::optional<double> va = VertexDrop(k, x, y, a), vb = VertexDrop(k, x, y, b);
    if (!va) return vb;
    if (!vb) return va;
    return std::max(*va, *vb);
  }
  const double ax = a.x - x, ay = a.y - y;
  const double tn = -(ax * e.x + ay * e.y) / g;  // nearest the axis
  const double nx = ax + tn * e.x, ny = ay + tn * e.y;
  const double o = nx * nx + ny * ny;
  if (o > k.R * k.R) return std::nullopt;
  const double half = std::sqrt((k.R * k.R - o) / g);
  const double lo = std::max(0.0, tn - half), hi = std::min(1.0, tn + half);
  if (lo > hi) return std::nullopt;
  auto at = [&](double t) { return a.z + e.z * t - k.Under(std::hypot(ax + t * e.x, ay + t * e.y)); };
  if (k.c == 0.0) return std::max(at(lo), at(hi));  // flat: z is linear where the disc covers the edge
  if (k.c == k.R) {
    // Ball: the centre C on the axis at distance c from the line, the larger root of a quadratic in its height.
    const double L2 = g + e.z * e.z;
    const double we = -(ax * e.x + ay * e.y);  // plan part of (C - a) . e
    const double wp2 = ax * ax + ay * ay;
    // (wp2 + w^2) L2 - (we + w e.z)^2 = c^2 L2 with w = C.z - a.z.
    const double A2 = L2 - e.z * e.z, B1 = -2.0 * we * e.z, C0 = wp2 * L2 - we * we - k.c * k.c * L2;
    const double disc = B1 * B1 - 4.0 * A2 * C0;
    double best = std::max(at(lo), at(hi));
    if (disc >= 0.0) {
      const double w = (-B1 + std::sqrt(disc)) / (2.0 * A2);
      const double t = (we + w * e.z) / L2;
      if (t >= lo && t <= hi) best = std::max(best, a.z + w - k.c);
    }
    return best;
  }
  // Bull: the concave maximum where its derivative changes sign, found by bisection.
  auto slope = [&](double t) {
    const double rx = ax + t * e.x, ry = ay + t * e.y;
    const double r = std::hypot(rx, ry);
    if (r == 0.0) return e.z;
    return e.z - k.Slope(r) * (rx * e.x + ry * e.y) / r;
  };
  if (!(slope(lo) > 0.0)) return at(lo);
  if (!(slope(hi) < 0.0)) return at(hi);
  double l = lo, h = hi;
  for (int i = 0; i < 200 && l < h; ++i) {
    const double m = 0.5 * (l + h);
    if (m == l || m == h) break;
    (slope(m) > 0.0 ? l : h) = m;
  }
  return std::max({at(l), at(h), at(lo), at(hi)});
}

// The contact inside the triangle: the point of the cutter whose normal is the facet's, when it lands inside.
inline std::optional<double> InsideDrop(const Cutter& k, double x, double y, const Triangle& t) {
  const CVector3d a = D(t.p[0]), b = D(t.p[1]), c = D(t.p[2]);
  const CVector3d u = b - a, v = c - a;
  CVector3d n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
  if (n.z < 0.0) n = -n;
  if (n.z == 0.0) return std::nullopt;
  const double len = std::sqrt(n.Dot(n));
  n = n / len;
  const double nh = std::hypot(n.x, n.y);
  double px = x, py = y;
  if (nh > 0.0) {
    px -= n.x / nh * k.f() + k.c * n.x;
    py -= n.y / nh * k.f() + k.c * n.y;
  }
  // Plan barycentric test of (px, py), closed.
  const double den = u.x * v.y - u.y * v.x;
  const double l = ((px - a.x) * v.y - (py - a.y) * v.x) / den;
  const double m = (u.x * (py - a.y) - u.y * (px - a.x)) / den;
  if (l < 0.0 || m < 0.0 || l + m > 1.0) return std::nullopt;
  const double zPlane = a.z + l * u.z + m * v.z;
  return zPlane + k.c * n.z - k.c;
}

// The highest drop over all triangles; nothing when no triangle is in reach.
inline std::optional<double> Drop(const Cutter& k, double x, double y, const std::vector<Triangle>& triangles) {
  std::optional<double> best;
  auto take = [&](std::optional<double> v) {
    if (v && (!best || *v > *best)) best = v;
  };
  for (const Triangle& t : triangles) {
    for (int i = 0; i < 3; ++i) {
      take(VertexDrop(k, x, y, D(t.p[i])));
      take(EdgeDrop(k, x, y, D(t.p[i]), D(t.p[(i + 1) % 3])));
    }
    take(InsideDrop(k, x, y, t));
  }
  return best;
}

// Meshes to drop on. A terrain of n x n cells over [0, size]^2 with a bumpy height, some cells left out
// (holes), every fifth column raised into a vertical wall and steep slopes near the middle.
inline std::vector<Triangle> Terrain(int n, float size, unsigned seed, bool holes, bool walls) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const double cell = size / n;
  std::vector<std::vector<float>> height(n + 1, std::vector<float>(n + 1));
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const double x = i * cell, y = j * cell;
      double h = 3.0 * std::sin(x * 0.3) * std::cos(y * 0.25) + 0.5 * unit(random);
      if (std::abs(i - n / 2) <= 1) h += 6.0 * unit(random);  // steep slopes
      height[i][j] = static_cast<float>(h);
    }
  }
  std::vector<Triangle> triangles;
  auto P = [&](int i, int j) {
    return CVector3f(static_cast<float>(i * cell), static_cast<float>(j * cell), height[i][j]);
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (holes && unit(random) < 0.06) continue;
      triangles.push_back({{P(i, j), P(i + 1, j), P(i + 1, j + 1)}});
      triangles.push_back({{P(i, j), P(i + 1, j + 1), P(i, j + 1)}});
    }
  }
  if (walls) {
    // Vertical walls standing on the cell lines x = i * cell, two triangles each.
    for (int i = 2; i < n; i += 5) {
      for (int j = 0; j < n; j += 3) {
        const CVector3f a = P(i, j), b = P(i, j + 1);
        const CVector3f ta(a.x, a.y, a.z + 4.0f), tb(b.x, b.y, b.z + 4.0f);
        triangles.push_back({{a, b, tb}});
        triangles.push_back({{a, tb, ta}});
      }
    }
  }
  return triangles;
}

// Unconnected triangles of every orientation, some tiny, some nearly vertical.
inline std::vector<Triangle> Soup(int count, float size, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> coordinate(0, size), spread(-3, 3), unit(0, 1);
  std::vector<Triangle> triangles;
  for (int i = 0; i < count; ++i) {
    const CVector3f c(coordinate(random), coordinate(random), spread(random));
    const float s = unit(random) < 0.1f ? 0.01f : 1.0f;
    Triangle t;
    for (auto& p : t.p) p = CVector3f(c.x + s * spread(random), c.y + s * spread(random), c.z + s * spread(random));
    if (unit(random) < 0.1f) t.p[2] = CVector3f(t.p[1].x, t.p[1].y, t.p[1].z + 2.0f);  // vertical
    triangles.push_back(t);
  }
  return triangles;
}

// The distance from p to the closed triangle: to its plane when p projects inside, else to the nearest edge.
inline double DistanceToTriangle(const CVector3d& p, const Triangle& t) {
  const CVector3d a = D(t.p[0]), b = D(t.p[1]), c = D(t.p[2]);
  auto segment = [&](const CVector3d& s, const CVector3d& e) {
    const CVector3d d = e - s;
    const double dd = d.Dot(d);
    const double u = dd == 0.0 ? 0.0 : std::clamp((p - s).Dot(d) / dd, 0.0, 1.0);
    const CVector3d q = s + d * u - p;
    return std::sqrt(q.Dot(q));
  };
  double best = std::min({segment(a, b), segment(b, c), segment(c, a)});
  const CVector3d u = b - a, v = c - a;
  const CVector3d n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
  const double nn = n.Dot(n);
  if (nn == 0.0) return best;
  // Barycentric coordinates of the projection of p, from the areas of the sub-triangles.
  const CVector3d w = p - a;
  auto cross = [](const CVector3d& l, const CVector3d& r) {
    return CVector3d(l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x);
  };
  const double beta = cross(w, v).Dot(n) / nn, gamma = cross(u, w).Dot(n) / nn;
  if (beta >= 0.0 && gamma >= 0.0 && beta + gamma <= 1.0) best = std::min(best, std::fabs(w.Dot(n)) / std::sqrt(nn));
  return best;
}

// How deep a ball of radius R with its tip at p reaches into the triangles, measured along the surface normal:
// R less the distance from its centre to the nearest triangle; not positive when the ball is clear.
inline double BallPenetration(double R, const CVector3d& p, const std::vector<Triangle>& triangles) {
  const CVector3d centre(p.x, p.y, p.z + R);
  double nearest = INFINITY;
  for (const Triangle& t : triangles) nearest = std::min(nearest, DistanceToTriangle(centre, t));
  return R - nearest;
}

}  // namespace drop_oracle
