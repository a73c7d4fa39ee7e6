#pragma once
// Models in the billet frame of the main program's strategy macros (100 x 80 mm, top at z 0, bottom no lower
// than -19.45), made here as triangles and written as binary STL for the kernel to load.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "tests/Machining/DropCutterOracle.h"

namespace strategy_models {

using drop_oracle::ReadBinaryStl;
using drop_oracle::Triangle;

inline constexpr float kModelBottom = -19.45f;

inline void Add(std::vector<Triangle>& out, const CVector3f& a, const CVector3f& b, const CVector3f& c) {
  out.push_back({{a, b, c}});
}

// a, b, c, d counter-clockwise seen from the side the face looks to.
inline void Quad(std::vector<Triangle>& out, const CVector3f& a, const CVector3f& b, const CVector3f& c,
                 const CVector3f& d) {
  Add(out, a, b, c);
  Add(out, a, c, d);
}

// A closed block of flat-topped cells: cell (i, j) spans [xs[i], xs[i+1]] x [ys[j], ys[j+1]] at height
// heights[j][i]; vertical walls join cells of different heights and drop to the bottom at the border.
inline std::vector<Triangle> CellBlock(const std::vector<float>& xs, const std::vector<float>& ys,
                                       const std::vector<std::vector<float>>& heights, float bottom) {
  std::vector<Triangle> out;
  const int nx = static_cast<int>(xs.size()) - 1, ny = static_cast<int>(ys.size()) - 1;
  const auto H = [&](int i, int j) { return (i < 0 || j < 0 || i >= nx || j >= ny) ? bottom : heights[j][i]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const float z = H(i, j);
      Quad(out, {xs[i], ys[j], z}, {xs[i + 1], ys[j], z}, {xs[i + 1], ys[j + 1], z}, {xs[i], ys[j + 1], z});
    }
  // Walls on the lines of constant x, facing the lower side.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float left = H(i - 1, j), right = H(i, j), x = xs[i];
      if (left == right) continue;
      const CVector3f a{x, ys[j], std::min(left, right)}, b{x, ys[j + 1], std::min(left, right)};
      const CVector3f c{x, ys[j + 1], std::max(left, right)}, d{x, ys[j], std::max(left, right)};
      if (left > right) Quad(out, a, b, c, d);  // faces +x
      else Quad(out, b, a, d, c);               // faces -x
    }
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j <= ny; ++j) {
      const float below = H(i, j - 1), above = H(i, j), y = ys[j];
      if (below == above) continue;
      const CVector3f a{xs[i], y, std::min(below, above)}, b{xs[i + 1], y, std::min(below, above)};
      const CVector3f c{xs[i + 1], y, std::max(below, above)}, d{xs[i], y, std::max(below, above)};
      if (below > above) Quad(out, b, a, d, c);  // faces +y
      else Quad(out, a, b, c, d);                // faces -y
    }
  Quad(out, {xs[0], ys[0], bottom}, {xs[0], ys[ny], bottom}, {xs[nx], ys[ny], bottom}, {xs[nx], ys[0], bottom});
  return out;
}

// Three steps with vertical walls and a pocket in the highest one.
inline std::vector<Triangle> SteppedBlockWithPocket() {
  return CellBlock({10, 40, 65, 72, 85, 90}, {10, 25, 55, 70},
                   {{-12, -6, 0, 0, 0}, {-12, -6, 0, -8, 0}, {-12, -6, 0, 0, 0}}, kModelBottom);
}

// The stepped block as a careless exporter writes it: every other triangle wound the wrong way round (its stored
// normal too), so neighbours run their shared edges alike and the faces are no longer wound one way throughout.
inline std::vector<Triangle> SteppedBlockTurnedOverByTurns() {
  std::vector<Triangle> out = SteppedBlockWithPocket();
  for (std::size_t i = 0; i < out.size(); i += 2) std::swap(out[i].p[1], out[i].p[2]);
  return out;
}

// A ledge 4 wide along a wall 6 high, the block's one upward flat below its top: a 6 mm ball comes to rest on
// a strip of the ledge half a millimetre wide, 30 mm2 of its 240.
inline std::vector<Triangle> NarrowLedge() { return CellBlock({10, 40, 44}, {10, 70}, {{0, -6}}, kModelBottom); }

// A block filling the billet, top at 0, with one round pit: a floor 9 across lying 4.5 deep and walls at 80
// degrees. A 6 mm cutter grown by 0.5 fits onto the floor only about its middle, so every strategy's passes in
// the pit are small closed profiles, a couple of millimetres across.
inline std::vector<Triangle> SmallPitInBlock() {
  constexpr double kCx = 50.0, kCy = 40.0, kFloorRadius = 4.5, kDepth = 4.5;
  constexpr int kAround = 96;
  const double topRadius = kFloorRadius + kDepth / std::tan(80.0 * std::numbers::pi / 180.0);
  const auto Ring = [&](double r, double z, int k) {
    const double a = 2.0 * std::numbers::pi * k / kAround;
    return CVector3f(static_cast<float>(kCx + r * std::cos(a)), static_cast<float>(kCy + r * std::sin(a)),
                     static_cast<float>(z));
  };
  // Where the ray from the centre at step k leaves the billet's top face.
  const auto Edge = [&](int k) {
    const double a = 2.0 * std::numbers::pi * k / kAround, c = std::cos(a), s = std::sin(a);
    const double tx = c > 0 ? (100.0 - kCx) / c : c < 0 ? -kCx / c : 1e30;
    const double ty = s > 0 ? (80.0 - kCy) / s : s < 0 ? -kCy / s : 1e30;
    const double t = std::min(tx, ty);
    return CVector3f(static_cast<float>(kCx + t * c), static_cast<float>(kCy + t * s), 0.0f);
  };
  const CVector3f corners[4] = {{100, 80, 0}, {0, 80, 0}, {0, 0, 0}, {100, 0, 0}};
  std::vector<Triangle> out;
  const CVector3f centre{static_cast<float>(kCx), static_cast<float>(kCy), static_cast<float>(-kDepth)};
  for (int k = 0; k < kAround; ++k) {
    Add(out, centre, Ring(kFloorRadius, -kDepth, k), Ring(kFloorRadius, -kDepth, k + 1));
    Quad(out, Ring(kFloorRadius, -kDepth, k), Ring(topRadius, 0, k), Ring(topRadius, 0, k + 1),
         Ring(kFloorRadius, -kDepth, k + 1));
    // The top face between the rim and the billet's edge, a fan from the rim point, round a corner when the
    // step passes one.
    std::vector<CVector3f> outline = {Edge(k + 1)};
    const double a0 = 2.0 * std::numbers::pi * k / kAround, a1 = 2.0 * std::numbers::pi * (k + 1) / kAround;
    for (const CVector3f& corner : corners) {
      double a = std::atan2(corner.y - kCy, corner.x - kCx);
      if (a < 0) a += 2.0 * std::numbers::pi;
      if (a > a0 && a < a1) outline.insert(outline.begin(), corner);
    }
    outline.insert(outline.begin(), Edge(k));
    const CVector3f rim0 = Ring(topRadius, 0, k), rim1 = Ring(topRadius, 0, k + 1);
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) Add(out, rim0, outline[i], outline[i + 1]);
    Add(out, rim0, outline.back(), rim1);
  }
  // The sides down to the bottom, and the bottom.
  const float b = kModelBottom;
  Quad(out, {0, 0, b}, {100, 0, b}, {100, 0, 0}, {0, 0, 0});
  Quad(out, {100, 0, b}, {100, 80, b}, {100, 80, 0}, {100, 0, 0});
  Quad(out, {100, 80, b}, {0, 80, b}, {0, 80, 0}, {100, 80, 0});
  Quad(out, {0, 80, b}, {0, 0, b}, {0, 0, 0}, {0, 80, 0});
  Quad(out, {0, 0, b}, {0, 80, b}, {100, 80, b}, {100, 0, b});
  return out;
}

// Two posts 2.5 mm square, their tops at -8 and -11 the only upward flats below the top, stand with a tall
// post through open ground that slopes gently from the model's bottom: a 6 mm ball comes to rest on each small
// top about its middle, passes under 4 mm across.
inline std::vector<Triangle> SmallFlatsOnPosts() {
  std::vector<Triangle> out;
  const auto Ground = [](float x, float y) { return CVector3f(x, y, kModelBottom + 0.05f * x); };
  Quad(out, Ground(0, 0), Ground(100, 0), Ground(100, 80), Ground(0, 80));
  const auto Post = [&](float x0, float y0, float size, float top) {
    const std::vector<Triangle> post = CellBlock({x0, x0 + size}, {y0, y0 + size}, {{top}}, kModelBottom);
    out.insert(out.end(), post.begin(), post.end());
  };
  Post(75, 15, 10, 0);
  Post(20, 40, 2.5f, -8);
  Post(50, 60, 2.5f, -11);
  return out;
}

// A hemisphere of radius 14 standing on a plate whose top lies at -14.
inline std::vector<Triangle> HemisphereOnPlate() {
  std::vector<Triangle> out = CellBlock({5, 95}, {5, 75}, {{-14}}, kModelBottom);
  constexpr int kAround = 48, kUp = 16;
  constexpr double kRadius = 14.0, kCx = 50.0, kCy = 40.0, kCz = -14.0;
  const auto P = [&](int a, int u) {
    const double phi = 2.0 * std::numbers::pi * a / kAround, theta = 0.5 * std::numbers::pi * u / kUp;
    return CVector3f(static_cast<float>(kCx + kRadius * std::cos(theta) * std::cos(phi)),
                     static_cast<float>(kCy + kRadius * std::cos(theta) * std::sin(phi)),
                     static_cast<float>(kCz + kRadius * std::sin(theta)));
  };
  for (int u = 0; u < kUp; ++u)
    for (int a = 0; a < kAround; ++a) {
      if (u + 1 == kUp) Add(out, P(a, u), P(a + 1, u), P(a, u + 1));
      else Quad(out, P(a, u), P(a + 1, u), P(a + 1, u + 1), P(a, u + 1));
    }
  return out;
}

// An open relief of sines between -15 and -9 over the whole billet, and a boss with vertical walls from -16 up
// to 0: the model's lowest point lies above the macros' lowest level.
inline std::vector<Triangle> SineReliefWithBoss() {
  std::vector<Triangle> out;
  constexpr int kX = 40, kY = 32;
  const auto P = [&](int i, int j) {
    const double x = 100.0 * i / kX, y = 80.0 * j / kY;
    const double z = -12.0 + 3.0 * std::sin(2.0 * std::numbers::pi * x / 40.0) * std::sin(2.0 * std::numbers::pi * y / 32.0);
    return CVector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  };
  for (int j = 0; j < kY; ++j)
    for (int i = 0; i < kX; ++i) Quad(out, P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
  const std::vector<Triangle> boss = CellBlock({55, 75}, {30, 50}, {{0}}, -16.0f);
  out.insert(out.end(), boss.begin(), boss.end());
  return out;
}

// An open relief like a scanned carving, on a grid of n x 4n/5 quads: winding V-shaped valleys a 6 mm ball cannot
// reach into, two round heads, a terrace step and ripples tighter than the ball, its top at 0. Its corners are
// many separate creases, so the corner-based strategies' rings run as many fronts.
inline std::vector<Triangle> CreasedRelief(int n) {
  const int m = std::max(1, static_cast<int>(std::lround(n * 0.8)));
  const auto height = [](double x, double y) {
    const double valleys = 4.0 * std::fabs(std::sin(x / 9.0 + 0.4 * std::sin(y / 7.0))) * (0.6 + 0.4 * std::cos(y / 13.0));
    const double heads = 6.0 * std::exp(-((x - 30) * (x - 30) + (y - 45) * (y - 45)) / 150.0) +
                         5.0 * std::exp(-((x - 70) * (x - 70) + (y - 35) * (y - 35)) / 120.0);
    const double terrace = y < 20.0 ? 2.0 : 0.0;
    return valleys + heads - terrace + 0.25 * std::sin(x * 1.3) * std::sin(y * 1.1);
  };
  double top = -1e30;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= m; ++j) top = std::max(top, height(100.0 * i / n, 80.0 * j / m));
  const auto P = [&](int i, int j) {
    const double x = 100.0 * i / n, y = 80.0 * j / m;
    return CVector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(height(x, y) - top));
  };
  std::vector<Triangle> out;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) Quad(out, P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
  return out;
}

// A closed tube between two radii and two heights about the z axis through (cx, cy).
inline void Tube(std::vector<Triangle>& out, double cx, double cy, double inner, double outer, double z0, double z1,
                 int around) {
  const auto P = [&](double r, int a, double z) {
    const double phi = 2.0 * std::numbers::pi * a / around;
    return CVector3f(static_cast<float>(cx + r * std::cos(phi)), static_cast<float>(cy + r * std::sin(phi)),
                     static_cast<float>(z));
  };
  for (int a = 0; a < around; ++a) {
    Quad(out, P(outer, a, z0), P(outer, a + 1, z0), P(outer, a + 1, z1), P(outer, a, z1));
    Quad(out, P(inner, a + 1, z0), P(inner, a, z0), P(inner, a, z1), P(inner, a + 1, z1));
    Quad(out, P(inner, a, z1), P(outer, a, z1), P(outer, a + 1, z1), P(inner, a + 1, z1));
    Quad(out, P(inner, a + 1, z0), P(outer, a + 1, z0), P(outer, a, z0), P(inner, a, z0));
  }
}

inline CVector3f Normal(const Triangle& t) {
  const CVector3f u = t.p[1] - t.p[0], v = t.p[2] - t.p[0];
  CVector3f n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
  const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return l > 0 ? CVector3f(n.x / l, n.y / l, n.z / l) : n;
}

inline void WriteBinaryStl(const std::filesystem::path& path, const std::vector<Triangle>& triangles) {
  std::string bytes(80, '\0');
  const auto put = [&](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
  const auto count = static_cast<std::uint32_t>(triangles.size());
  put(&count, 4);
  for (const Triangle& t : triangles) {
    const CVector3f n = Normal(t);
    const float v[12] = {n.x,       n.y,       n.z,       t.p[0].x, t.p[0].y, t.p[0].z,
                         t.p[1].x, t.p[1].y, t.p[1].z, t.p[2].x, t.p[2].y, t.p[2].z};
    put(v, sizeof v);
    bytes.append(2, '\0');
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

// Scaled to fit the billet, lowest x and y at 0 and top at z 0, as the main program places an outside model.
inline std::vector<Triangle> PlacedInBillet(std::vector<Triangle> triangles) {
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (const Triangle& t : triangles)
    for (const CVector3f& p : t.p) {
      const float c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    }
  const float s = std::min({100.0f / (hi[0] - lo[0]), 80.0f / (hi[1] - lo[1]), -kModelBottom / (hi[2] - lo[2])});
  for (Triangle& t : triangles)
    for (CVector3f& p : t.p) p = CVector3f((p.x - lo[0]) * s, (p.y - lo[1]) * s, (p.z - hi[2]) * s);
  return triangles;
}

// A wheel in a square frame without a floor, placed in the billet: the frame's walls 20 thick and 50 high, a
// hub standing on the frame's bottom, and a rim of radius 60 from 3 to 22 high, held off the bottom by four
// axles from the walls; the rim's outside stands within a cutter's reach of the frame's bottom level.
inline std::vector<Triangle> WheelInFrame() {
  std::vector<Triangle> out;
  const auto Wall = [&](float x0, float x1, float y0, float y1) {
    const std::vector<Triangle> wall = CellBlock({x0, x1}, {y0, y1}, {{50}}, 0.0f);
    out.insert(out.end(), wall.begin(), wall.end());
  };
  Wall(-100, -80, -100, 100), Wall(80, 100, -100, 100), Wall(-80, 80, -100, -80), Wall(-80, 80, 80, 100);
  Tube(out, 0, 0, 6.5, 15, 0, 35, 48);
  Tube(out, 0, 0, 57, 60, 3, 22, 192);
  const auto Axle = [&](float x0, float y0, float x1, float y1) {
    constexpr int kAround = 16;
    const float dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
    const auto P = [&](float x, float y, int a) {
      const double phi = 2.0 * std::numbers::pi * a / kAround;
      return CVector3f(static_cast<float>(x - dy / l * 5.0 * std::cos(phi)),
                       static_cast<float>(y + dx / l * 5.0 * std::cos(phi)), static_cast<float>(10.0 + 5.0 * std::sin(phi)));
    };
    for (int a = 0; a < kAround; ++a) Quad(out, P(x0, y0, a), P(x0, y0, a + 1), P(x1, y1, a + 1), P(x1, y1, a));
  };
  Axle(-80, 0, -59, 0), Axle(59, 0, 80, 0), Axle(0, -80, 0, -59), Axle(0, 59, 0, 80);
  return PlacedInBillet(out);
}

}  // namespace strategy_models
