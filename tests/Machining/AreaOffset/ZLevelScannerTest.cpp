// The Z-level scanner: which triangles, edges and points become levels and ranges, the weighted ranges, and
// FindLevel against a scan of a fine height grid over the levels and ranges the test itself fed in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Machining/AreaOffset/ZLevelScanner.h"

namespace {

std::vector<double> Levels(const CZLevelScanner& s) { return {s.levels.begin(), s.levels.end()}; }
std::vector<CInterval> Ranges(const CZLevelScanner& s) { return {s.ranges.begin(), s.ranges.end()}; }

// A margin-mode scanner over [0, 10]² and heights [0, 20] with margin 1 and the given slope limit.
CZLevelScanner Scanner(double slope) { return CZLevelScanner(0, 10, 0, 10, {0, 20}, 0.0, 1.0, slope, false, false); }

TEST(ZLevelScanner, ConstructionSeedsTheWindowEndsInMarginModeOnly) {
  const CZLevelScanner margin(1, 2, 3, 4, {10, 20}, 4.0, 0.5, 0.1, true, true);
  EXPECT_EQ(margin.window.count, 6);
  EXPECT_EQ(margin.window.xmin, 1.0f);
  EXPECT_EQ(margin.window.ymax, 4.0f);
  // Relative to the z offset 4, then one margin beyond both ends.
  EXPECT_EQ(margin.zRange, CInterval(6, 16));
  EXPECT_EQ(margin.window.zmin, 5.5f);
  EXPECT_EQ(margin.window.zmax, 16.5f);
  EXPECT_EQ(Levels(margin), (std::vector<double>{5.5, 16.5}));
  EXPECT_EQ(Ranges(margin), (std::vector<CInterval>{{5.5, 5.5}, {16.5, 16.5}}));
  EXPECT_FALSE(margin.weighted);
  EXPECT_EQ(margin.trianglesOnly, 1);

  const CZLevelScanner weighted(1, 2, 3, 4, {10, 20}, 4.0, -1.0, 0.1, false, false);
  EXPECT_TRUE(weighted.weighted);
  EXPECT_EQ(weighted.window.zmin, 10.0f);
  EXPECT_EQ(weighted.window.zmax, 20.0f);
  EXPECT_TRUE(weighted.levels.empty());
  EXPECT_TRUE(weighted.ranges.empty());
}

TEST(ZLevelScanner, ElementsBecomeLevelsAndRanges) {
  // The scanner of every case starts with the levels -1 and 21 and the ranges [-1, -1] and [21, 21].
  struct Case {
    const char* what;
    double slope;
    std::vector<CVector3f> points;  // 1 point, 2 an edge, 3 a triangle
    std::vector<double> levels;
    std::vector<CInterval> ranges;
  };
  const std::vector<double> L0 = {-1, 21};
  const std::vector<CInterval> R0 = {{-1, -1}, {21, 21}};
  const Case cases[] = {
      {"point inside", 0.1, {{5, 5, 7}}, {-1, 7, 21}, R0},
      {"point outside in plan", 0.1, {{15, 5, 7}}, L0, R0},
      {"point above the window", 0.1, {{5, 5, 22}}, L0, R0},
      {"horizontal edge", 0.0, {{1, 1, 4}, {9, 9, 4}}, {-1, 4, 21}, R0},
      {"gentle edge", 0.2, {{1, 1, 4}, {9, 1, 5}}, L0, {{-1, -1}, {4, 5}, {21, 21}}},
      {"steep edge", 0.2, {{1, 1, 4}, {2, 1, 5}}, L0, R0},
      {"vertical edge, slope limit 1", 1.0, {{1, 1, 4}, {1, 1, 5}}, L0, {{-1, -1}, {4, 5}, {21, 21}}},
      {"vertical edge, slope limit -1", -1.0, {{1, 1, 4}, {1, 1, 5}}, L0, {{-1, -1}, {4, 5}, {21, 21}}},
      {"vertical edge, slope limit 0.999", 0.999, {{1, 1, 4}, {1, 1, 5}}, L0, R0},
      {"edge clipped to the window", 0.5, {{-20, 1, 15}, {9, 1, 25}}, L0, {{-1, -1}, {15, 21}}},
      {"edge wholly above the window heights", 0.5, {{1, 1, 22}, {9, 1, 23}}, L0, R0},
      {"edge crossing the window in plan only", 0.5, {{-5, 1, 3}, {15, 1, 4}}, L0, {{-1, -1}, {3, 4}, {21, 21}}},
      {"edge beside the window", 0.5, {{11, 1, 3}, {15, 1, 4}}, L0, R0},
      {"horizontal triangle", 0.0, {{1, 1, 6}, {9, 1, 6}, {1, 9, 6}}, {-1, 6, 21}, {{-1, -1}, {6, 6}, {21, 21}}},
      {"gentle triangle", 0.2, {{1, 1, 6}, {9, 1, 7}, {1, 9, 6}}, L0, {{-1, -1}, {6, 7}, {21, 21}}},
      {"gentle triangle, third point lowest", 0.2, {{1, 1, 6}, {9, 1, 7}, {1, 9, 5.5f}}, L0,
       {{-1, -1}, {5.5, 7}, {21, 21}}},
      {"gentle triangle with slope limit 0", 0.0, {{1, 1, 6}, {9, 1, 7}, {1, 9, 6}}, L0, R0},
      {"steep triangle", 0.2, {{1, 1, 6}, {2, 1, 9}, {1, 9, 6}}, L0, R0},
      {"triangle clipped below", 0.7, {{1, 1, -4}, {9, 1, 1}, {1, 9, -4}}, L0, {{-1, 1}, {21, 21}}},
      {"degenerate sloping triangle", 0.5, {{1, 1, 6}, {2, 1, 7}, {3, 1, 8}}, L0, R0},
      {"degenerate flat triangle", 0.5, {{1, 1, 6}, {2, 1, 6}, {3, 1, 6}}, {-1, 6, 21}, {{-1, -1}, {6, 6}, {21, 21}}},
  };
  for (const auto& c : cases) {
    CZLevelScanner s = Scanner(c.slope);
    if (c.points.size() == 1) s.AddPoint(c.points[0]);
    if (c.points.size() == 2) s.AddEdge(c.points[0], c.points[1]);
    if (c.points.size() == 3) s.AddTriangle(c.points[0], c.points[1], c.points[2]);
    EXPECT_EQ(Levels(s), c.levels) << c.what;
    EXPECT_EQ(Ranges(s), c.ranges) << c.what;
  }
}

TEST(ZLevelScanner, RangesMergeAndLevelsStayDistinct) {
  CZLevelScanner s = Scanner(0.5);
  s.AddEdge({1, 1, 4}, {9, 1, 5});
  s.AddEdge({1, 2, 4.5f}, {9, 2, 6});
  s.AddEdge({1, 3, 8}, {9, 3, 9});
  s.AddPoint({2, 2, 3});
  s.AddPoint({3, 3, 3});
  s.AddEdge({1, 4, 3}, {9, 4, 3});
  EXPECT_EQ(Levels(s), (std::vector<double>{-1, 3, 21}));
  EXPECT_EQ(Ranges(s), (std::vector<CInterval>{{-1, -1}, {4, 6}, {8, 9}, {21, 21}}));
}

TEST(ZLevelScanner, WeightedModeAddsAreasToTheNarrowestHoldingRange) {
  CZLevelScanner s(0, 10, 0, 10, {0, 20}, 0.0, -1.0, 0.5, true, false);
  // Right triangles of legs 8 (area 32) and 4 (area 8), flat or rising 1 over 8.
  s.AddTriangle({1, 1, 2}, {9, 1, 3}, {1, 9, 2});
  s.AddTriangle({1, 1, 2}, {9, 1, 3}, {1, 9, 2});
  EXPECT_EQ(Ranges(s), (std::vector<CInterval>{{2, 3}}));
  ASSERT_EQ(s.levels.size(), 1u);
  const double area = std::sqrt(8.0 * 8.0 + 64.0 * 64.0) / 2.0;
  EXPECT_DOUBLE_EQ(s.levels[0], 2 * area);
  // A wider range holding [2, 3], then a flat triangle at 2.5: it adds to [2, 3], the narrower holder.
  s.AddTriangle({1, 1, 1}, {9, 1, 4}, {1, 9, 1});
  s.AddTriangle({1, 1, 2.5f}, {5, 1, 2.5f}, {1, 5, 2.5f});
  EXPECT_EQ(Ranges(s), (std::vector<CInterval>{{2, 3}, {1, 4}}));
  ASSERT_EQ(s.levels.size(), 2u);
  EXPECT_DOUBLE_EQ(s.levels[0], 2 * area + 8.0);
  // A range no stored one holds goes in by its upper end; ranges are never clipped or merged.
  s.AddTriangle({1, 1, 0}, {9, 1, 1}, {1, 9, 0});
  s.AddTriangle({1, 1, 18}, {9, 1, 25}, {1, 9, 18});  // too steep: skipped
  EXPECT_EQ(Ranges(s), (std::vector<CInterval>{{0, 1}, {2, 3}, {1, 4}}));
  EXPECT_EQ(s.levels.size(), 3u);
  // Degenerate triangles add nothing.
  s.AddTriangle({1, 1, 5}, {2, 1, 5}, {3, 1, 5});
  EXPECT_EQ(s.levels.size(), 3u);
}

TEST(ZLevelScanner, FindLevelWithNothingScannedReturnsTheRangeStart) {
  // The window ends lie exactly one margin below and above: the start is already free.
  for (const double offset : {0.0, 3.0, -7.25}) {
    const CZLevelScanner s(0, 10, 0, 10, {5 + offset, 15 + offset}, offset, 1.0, 0.1, false, true);
    EXPECT_EQ(s.FindLevel({5 + offset, 15 + offset}), 5 + offset) << offset;
  }
}

TEST(ZLevelScanner, FindLevelClimbsPastLevelsAndRangesInTurn) {
  CZLevelScanner s = Scanner(1.0);
  s.AddPoint({5, 5, 3});
  s.AddEdge({5, 5, 4.5f}, {5, 5, 6});
  s.AddPoint({5, 5, 7.5f});
  // 2.5 -> 4 (level 3) -> 7 (range up to 6) -> 8.5 (level 7.5); a level exactly one margin away is clear.
  EXPECT_EQ(s.FindLevel({2.5, 20}), 8.5);
  EXPECT_EQ(s.FindLevel({2, 20}), 2.0);
  EXPECT_EQ(s.FindLevel({9.5, 20}), 9.5);
  // No free height below the top: the point farthest from the levels inside the range.
  EXPECT_EQ(s.FindLevel({2.5, 8}), 5.25);
  // No level inside the range: its middle.
  EXPECT_EQ(s.FindLevel({4.25, 4.75}), 4.5);
}

// How far h lies from the nearest of the levels, and whether it keeps the margin from levels and ranges.
double NearestLevel(const std::vector<double>& levels, double h) {
  double d = INFINITY;
  for (const double l : levels) d = std::min(d, std::abs(h - l));
  return d;
}
bool Free(const std::vector<double>& levels, const std::vector<CInterval>& ranges, double h, double margin) {
  if (NearestLevel(levels, h) < margin) return false;
  for (const auto& r : ranges)
    if (h > r.lo - margin && h < r.hi + margin) return false;
  return true;
}

TEST(ZLevelScanner, FindLevelEqualsAFineHeightScan) {
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<float> height(-5.0f, 25.0f);
  constexpr double kStep = 1e-4;
  int gapAnswers = 0, climbAnswers = 0;
  for (int round = 0; round < 60; ++round) {
    const double offset = std::uniform_real_distribution<double>(-3, 3)(rng);
    const double margin = std::uniform_real_distribution<double>(0.05, 1.5)(rng);
    const CInterval zRange(0.0, 20.0);
    CZLevelScanner s(0, 10, 0, 10, zRange, offset, margin, 1.0, false, false);
    // What the scanner should hold, worked out here: the window ends, the points inside, the vertical edges
    // clipped to the window's heights.
    const double zlo = s.window.zmin, zhi = s.window.zmax;
    EXPECT_EQ(s.window.zmin, static_cast<float>(zRange.lo - margin));
    std::vector<double> levels = {zlo, zhi};
    std::vector<CInterval> ranges = {{zlo, zlo}, {zhi, zhi}};
    const int points = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < points; ++i) {
      const CVector3f p{5, 5, height(rng)};
      s.AddPoint(p);
      if (p.z >= zlo && p.z <= zhi) levels.push_back(p.z);
    }
    const int edges = std::uniform_int_distribution<int>(0, 5)(rng);
    for (int i = 0; i < edges; ++i) {
      const float a = height(rng), b = a + std::uniform_real_distribution<float>(0.0f, 3.0f)(rng);
      s.AddEdge({5, 5, a}, {5, 5, b});
      if (a == b && a >= zlo && a <= zhi)
        levels.push_back(a);
      else if (std::max<double>(a, zlo) <= std::min<double>(b, zhi))
        ranges.push_back({std::max<double>(a, zlo), std::min<double>(b, zhi)});
    }
    for (int q = 0; q < 5; ++q) {
      double a = std::uniform_real_distribution<double>(-2, 22)(rng);
      double b = a + std::uniform_real_distribution<double>(0.1, 10)(rng);
      const double found = s.FindLevel({a + offset, b + offset}) - offset;
      double firstFree = NAN;
      for (double h = a; h < b; h += kStep)
        if (Free(levels, ranges, h, margin)) {
          firstFree = h;
          break;
        }
      if (!std::isnan(firstFree) || (found < b && Free(levels, ranges, found, margin * (1 - 1e-9)))) {
        // A free height below the top: the lowest one.
        ++climbAnswers;
        EXPECT_TRUE(Free(levels, ranges, found, margin * (1 - 1e-9))) << round << " " << q;
        EXPECT_GE(found, a - 1e-9);
        if (!std::isnan(firstFree)) {
          EXPECT_LE(found, firstFree + 1e-9) << round << " " << q;
          EXPECT_GE(found, firstFree - kStep - 1e-9) << round << " " << q;
        } else {
          EXPECT_GE(found, b - kStep - 1e-9) << round << " " << q;
        }
        continue;
      }
      ++gapAnswers;
      ASSERT_GE(found, a - 1e-9);
      ASSERT_LE(found, b + 1e-9);
      const bool anyInside = std::any_of(levels.begin(), levels.end(), [&](double l) { return l >= a && l <= b; });
      if (!anyInside) {
        EXPECT_NEAR(found, (a + b) / 2, 1e-9) << round << " " << q;
        continue;
      }
      double best = 0.0;
      for (double h = a; h <= b; h += kStep) best = std::max(best, NearestLevel(levels, h));
      best = std::max(best, NearestLevel(levels, b));
      EXPECT_NEAR(NearestLevel(levels, found), best, kStep) << round << " " << q;
    }
  }
  // Both kinds of answer were met.
  EXPECT_GT(gapAnswers, 10);
  EXPECT_GT(climbAnswers, 10);
}

}  // namespace
