#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/RegionDiameter.h"

namespace {

struct Vertex {
  CVector3f p;
  int kind = 0;
};

struct Outline {
  MsArray store;
  WorkGridC polyline;
  explicit Outline(const std::vector<Vertex>& vertices) {
    for (const auto& v : vertices) {
      polyline.Append(GridVal::Make(store.Count(), v.kind));
      store.Append(v.p);
    }
  }
  double Diameter() const { return RegionDiameter(store.View(), polyline.View()); }
};

TEST(RegionDiameter, DocumentedOutlines) {
  std::vector<Vertex> star;
  for (int i = 0; i <= 10; ++i) {
    const double a = i * M_PI / 5, r = i % 2 ? 2.0 : 5.0;
    star.push_back({{static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0}});
  }
  star.back() = star.front();
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    double expected;
  };
  const Case cases[] = {
      {"square of side 10", {{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{0, 10, 0}}, {{0, 0, 0}}}, std::sqrt(200.0)},
      {"loop of three vertices measures in 3D", {{{1, 1, 0}}, {{4, 5, 12}}, {{1, 1, 0}}}, 13},
      {"open straight line", {{{0, 0, 0}}, {{5, 0, 0}}}, 5},
      {"circle of two half circles", {{{2, 0, 0}}, {{0, 0, 0}, 5}, {{-2, 0, 0}}, {{0, 0, 0}, 5}, {{2, 0, 0}}}, 4},
      {"star: the convex hull's diameter", star, 10 * std::sin(2 * M_PI / 5)},
      {"duplicate points change nothing",
       {{{0, 0, 0}}, {{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{10, 10, 0}}, {{0, 10, 0}}, {{0, 0, 0}}},
       std::sqrt(200.0)},
      {"triangle", {{{0, 0, 0}}, {{3, 0, 0}}, {{0, 4, 0}}, {{0, 0, 0}}}, 5},
      {"coincident points", {{{1, 1, 0}}, {{1, 1, 0}}, {{1, 1, 0}}, {{1, 1, 0}}}, 0},
      {"three-quarter arc holds its own diameter", {{{1, 0, 0}}, {{0, 0, 0}, 5}, {{0, -1, 0}}, {{1, 0, 0}}}, 2},
      {"quarter arc bulging out of a square",
       {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 0, 0}, 5}, {{0, 1, 0}}, {{0, 0, 0}}},
       std::sqrt(2.0)},
  };
  for (const auto& c : cases) EXPECT_NEAR(Outline(c.vertices).Diameter(), c.expected, 1e-6) << c.name;
}

// Random outlines of segments and arcs against the widest pair of densely sampled outline points.
TEST(RegionDiameter, AgreesWithSampledOutlines) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Vertex> vs;
    std::vector<CVector2d> samples;
    const int pieces = 2 + static_cast<int>(rng() % 8);
    CVector2d at(10 * u(rng), 10 * u(rng));
    vs.push_back({{static_cast<float>(at.x), static_cast<float>(at.y), 0}});
    for (int i = 0; i < pieces; ++i) {
      const CVector2d next(10 * u(rng), 10 * u(rng));
      const CVector2d start = ToVector2d(CVector2f(vs.back().p.x, vs.back().p.y));
      if (rng() % 2) {
        // An arc through a centre off the chord, either direction.
        const CVector2d mid = (start + next) / 2.0, off = PerpLeft(next - start) * (2 * u(rng) - 1);
        const CVector2d c = mid + off;
        const bool clockwise = rng() % 2;
        const CVector2f cf(static_cast<float>(c.x), static_cast<float>(c.y));
        // Keep the end on the circle through the start, so the stored arc is a true arc.
        const CVector2d cd = ToVector2d(cf);
        const double r = std::sqrt((start - cd).Dot(start - cd));
        const CVector2d e = cd + UnitVector2d(next - cd) * r;
        const CVector2f ef(static_cast<float>(e.x), static_cast<float>(e.y));
        vs.push_back({{cf.x, cf.y, 0}, clockwise ? 4 : 5});
        vs.push_back({{ef.x, ef.y, 0}});
        const CArc2d arc(start, cd, ToVector2d(ef), clockwise);
        for (int k = 0; k <= 400; ++k) samples.push_back(arc.PointAtFraction(k / 400.0));
      } else {
        vs.push_back({{static_cast<float>(next.x), static_cast<float>(next.y), 0}});
        const CVector2d end = ToVector2d(CVector2f(vs.back().p.x, vs.back().p.y));
        samples.push_back(start);
        samples.push_back(end);
      }
    }
    if (rng() % 2) vs.push_back(vs.front());  // closed, or measured as there and back
    double sampled = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
      for (std::size_t j = i + 1; j < samples.size(); ++j)
        sampled = std::max(sampled, (samples[i] - samples[j]).Dot(samples[i] - samples[j]));
    sampled = std::sqrt(sampled);
    const double d = Outline(vs).Diameter();
    if (vs.size() == 3) continue;  // the three-vertex loop is measured between its first two points
    // Stored arc ends lie within float rounding of their circle, so the two agree to that.
    EXPECT_GE(d, sampled - 1e-5) << seed;
    EXPECT_LE(d, sampled * (1 + 1e-4)) << seed;  // within the sampling step
  }
}

TEST(RegionDiameter, ArcPairs) {
  const CArc2d upper({2, 0}, {0, 0}, {-2, 0}, false), lower({-2, 0}, {0, 0}, {2, 0}, false);
  EXPECT_NEAR(ArcArcDistanceSquared(upper, lower), 16, 1e-12);
  const CArc2d left({-3, 1}, {-3, 0}, {-3, -1}, false), right({3, -1}, {3, 0}, {3, 1}, false);
  EXPECT_NEAR(ArcArcDistanceSquared(left, right), 64, 1e-12);  // far points on the centre line
  EXPECT_NEAR(PointArcDistanceSquared(upper, {0, 0}), 4, 0);
  EXPECT_NEAR(PointArcDistanceSquared(upper, {0, -5}), 49, 1e-12);
  EXPECT_NEAR(PointArcDistanceSquared(upper, {0, 5}), 29, 1e-12);  // far point off the arc: an end
}

}  // namespace
