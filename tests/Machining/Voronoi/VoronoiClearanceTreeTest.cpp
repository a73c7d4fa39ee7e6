// The clearance tree of the Voronoi build against testing every segment, on random pockets and on dense combs of
// long slanted teeth, at radii within a few rounding steps of the nearest segment's distance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Machining/Voronoi/VoronoiClearanceTree.h"
#include "Machining/VoronoiFixtures.h"

using namespace voronoi_test;

namespace {

// Testing every segment: some segment nearer than radius - tolerance, from the least squared distance of all.
bool BruteIntrudes(double nearest, double radius, double tolerance) {
  const double r = radius - tolerance;
  return r > 0.0 && nearest < r * r;
}

std::vector<VoronoiClearanceTree::Segment> ToSegments(const std::vector<CVector2d>& ends) {
  std::vector<VoronoiClearanceTree::Segment> segments;
  for (size_t k = 0; k + 1 < ends.size(); k += 2) segments.push_back({ends[k], ends[k + 1]});
  return segments;
}

std::vector<CVector2d> SegmentsOf(const std::vector<Ring>& rings) {
  std::vector<CVector2d> ends;
  for (const Ring& r : rings)
    for (size_t i = 0; i < r.size(); ++i) ends.insert(ends.end(), {r[i], r[(i + 1) % r.size()]});
  return ends;
}

// A star of radius `size` whose n points carry a radial noise of `noise`: with noise far above the point spacing
// the outline is a comb of long thin teeth at every slant.
std::vector<CVector2d> Comb(int n, double size, double noise, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.3 * u(rng)) * 6.283185307179586 / n;
    const double q = size * (1.0 + 0.1 * std::sin(7 * a)) + noise * u(rng);
    r.push_back({q * std::cos(a), q * std::sin(a)});
  }
  return SegmentsOf({r});
}

// A square wall of n points per side, each wavering inwards by a third of the spacing.
std::vector<CVector2d> DenseWall(int n, double size, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Ring r;
  const CVector2d corners[4] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < n; ++i) {
      const CVector2d a = corners[s], b = corners[(s + 1) % 4];
      r.push_back(a + (b - a) * (double(i) / n) + PerpLeft(UnitVector2d(b - a)) * (size / n / 3.0 * u(rng)));
    }
  return SegmentsOf({r});
}

// The segments moved by an offset: far from the origin the distances lose most of their digits to cancellation.
std::vector<CVector2d> Shifted(std::vector<CVector2d> ends, CVector2d offset) {
  for (CVector2d& p : ends) p = p + offset;
  return ends;
}

// Every other segment of a set shrunk to a point at its start: zero-length segments beside real ones in a leaf.
std::vector<CVector2d> WithPoints(std::vector<CVector2d> ends) {
  for (size_t k = 0; k < ends.size(); k += 4) ends[k + 1] = ends[k];
  return ends;
}

// The segments of a set in a random order, every third one reversed: chains of segments broken everywhere.
std::vector<CVector2d> Shuffled(std::vector<CVector2d> ends, unsigned seed) {
  std::vector<size_t> order(ends.size() / 2);
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  std::vector<CVector2d> out;
  for (size_t k = 0; k < order.size(); ++k) {
    const CVector2d a = ends[2 * order[k]], b = ends[2 * order[k] + 1];
    if (k % 3 == 0) out.insert(out.end(), {b, a});
    else out.insert(out.end(), {a, b});
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<CVector2d> ends;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int seed = 0; seed < 16; ++seed) cases.push_back({"star with holes", SegmentsOf(StarWithHoles(seed).rings)});
  cases.push_back({"comb", Comb(20000, 1000.0, 100.0, 7)});
  cases.push_back({"fine comb", Comb(4000, 1.0, 0.05, 8)});
  cases.push_back({"dense wall", DenseWall(5000, 1000.0, 9)});
  cases.push_back({"comb far from the origin", Shifted(Comb(6000, 10.0, 1.0, 10), {2.5e5, -7.5e5})});
  cases.push_back({"comb with points", WithPoints(Comb(3001, 100.0, 10.0, 11))});
  cases.push_back({"shuffled comb", Shuffled(Comb(3000, 100.0, 10.0, 15), 16)});
  // Small sets: a single leaf with an odd and an even count, and one just above a leaf.
  for (const int n : {3, 4, 9}) cases.push_back({"small comb", Comb(n, 10.0, 1.0, 12 + n)});
  return cases;
}

// Query centres: anywhere in the box, and just off the segments, where many teeth come near; with `nearness`
// given, all of them that close to a segment, where a box's rounding would decide a query without its padding.
std::vector<CVector2d> Centres(const std::vector<CVector2d>& ends, std::mt19937& rng, int count,
                               double nearness = 0.0) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const CVector2d& p : ends) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
                                  y1 = std::max(y1, p.y);
  std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1), t(0.0, 1.0);
  std::uniform_int_distribution<size_t> pick(0, ends.size() / 2 - 1);
  const double offset = (nearness > 0.0 ? nearness : 1e-3) * std::max(x1 - x0, y1 - y0);
  std::vector<CVector2d> out;
  for (int k = 0; k < count; ++k) {
    if (k % 2 == 0 && nearness == 0.0) {
      out.push_back({ux(rng), uy(rng)});
    } else {
      const size_t s = pick(rng);
      const CVector2d a = ends[2 * s], b = ends[2 * s + 1];
      out.push_back(a + (b - a) * t(rng) + CVector2d(offset * (t(rng) - 0.5), offset * (t(rng) - 0.5)));
    }
  }
  return out;
}

// The largest coordinate of a set, which the build's tolerance scales with.
double Largest(const std::vector<CVector2d>& ends) {
  double size = 0.0;
  for (const CVector2d& p : ends) size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
  return size;
}

// The least squared distance from p to any segment of a set.
double NearestSquared(const CVector2d& p, const std::vector<CVector2d>& ends) {
  double nearest = 1e300;
  for (size_t k = 0; k < ends.size(); k += 2)
    nearest = std::min(nearest, SquaredSegmentDistance(p, ends[k], ends[k + 1]));
  return nearest;
}

TEST(VoronoiClearanceTree, AgreesWithEverySegmentAtRadiiAroundTheNearestDistance) {
  std::mt19937 rng(5);
  for (const Case& c : Cases()) {
    VoronoiClearanceTree tree;
    tree.Build(ToSegments(c.ends));
    const double size = Largest(c.ends);
    int mismatches = 0;
    std::vector<CVector2d> centres = Centres(c.ends, rng, 400);
    std::mt19937 nearRng(static_cast<unsigned>(c.ends.size()));
    for (const CVector2d& p : Centres(c.ends, nearRng, 100, 1e-12)) centres.push_back(p);
    for (const CVector2d& centre : centres) {
      const double nearest = NearestSquared(centre, c.ends);
      const double d = std::sqrt(nearest);
      std::vector<double> radii{0.5 * d, 2.0 * d, d * (1.0 - 1e-12), d * (1.0 + 1e-12), 0.0};
      double below = d, above = d;
      for (int step = 0; step < 4; ++step) {
        below = std::nextafter(below, 0.0), above = std::nextafter(above, 1e300);
        radii.push_back(below), radii.push_back(above);
      }
      radii.push_back(d);
      for (const double radius : radii)
        for (const double tolerance : {0.0, 1e-9 * (1.0 + size)})
          if (tree.Intrudes(centre, radius + tolerance, tolerance) !=
              BruteIntrudes(nearest, radius + tolerance, tolerance))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << c.name;
  }
}

// Two lists of up to two circles walked side by side give the first empty circle of each that Intrudes gives,
// for every pair of lengths, so that a list that ends or moves on to its second circle leaves the other's walk as
// it was.
TEST(VoronoiClearanceTree, WalkingTwoListsSideBySideFindsWhatSingleQueriesFind) {
  std::mt19937 rng(21);
  for (const Case& c : Cases()) {
    VoronoiClearanceTree tree;
    tree.Build(ToSegments(c.ends));
    const double tolerance = 1e-9 * (1.0 + Largest(c.ends));
    // Circles around the nearest distance: half of them hold a segment, half are empty.
    std::vector<VoronoiClearanceTree::Circle> circles;
    std::uniform_real_distribution<double> scale(0.5, 1.5);
    for (const CVector2d& centre : Centres(c.ends, rng, 240)) {
      circles.push_back({centre, std::sqrt(NearestSquared(centre, c.ends)) * scale(rng) + tolerance});
    }
    // The walks side by side must also do the work of the single queries: the same circles asked, the same
    // nodes visited.
    VoronoiClearanceTree::Work single, both;
    const auto firstEmpty = [&](const VoronoiClearanceTree::Circle* list, int count) {
      int k = 0;
      while (k < count && tree.Intrudes(list[k].centre, list[k].radius, tolerance, nullptr, &single)) ++k;
      return k;
    };
    int mismatches = 0;
    for (size_t k = 0; k + 4 <= circles.size(); k += 4)
      for (int countA = 0; countA <= 2; ++countA)
        for (int countB = 0; countB <= 2; ++countB) {
          const VoronoiClearanceTree::Circle* a = &circles[k];
          const VoronoiClearanceTree::Circle* b = &circles[k + 2];
          int firstA = -1, firstB = -1;
          tree.FirstEmptyOfBoth(a, countA, b, countB, tolerance, firstA, firstB, nullptr, nullptr, &both);
          const int singleA = firstEmpty(a, countA), singleB = firstEmpty(b, countB);
          if (firstA != singleA || firstB != singleB) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0) << c.name;
    EXPECT_EQ(both.queries, single.queries) << c.name;
    EXPECT_EQ(both.nodes, single.nodes) << c.name;
    EXPECT_GT(single.nodes, 0) << c.name;
  }
}

TEST(VoronoiClearanceTree, EmptyAndDegenerateSets) {
  VoronoiClearanceTree tree;
  tree.Build({});
  EXPECT_FALSE(tree.Intrudes({0, 0}, 10.0, 0.0));
  const VoronoiClearanceTree::Circle circle{{0, 0}, 10.0};
  int firstA = -1, firstB = -1;
  tree.FirstEmptyOfBoth(&circle, 1, &circle, 0, 0.0, firstA, firstB);
  EXPECT_EQ(firstA, 0);
  EXPECT_EQ(firstB, 0);
  // One segment of zero length, and a set of coincident segments: a point and its distance.
  tree.Build({{{1, 1}, {1, 1}}});
  EXPECT_TRUE(tree.Intrudes({1, 2}, 1.0 + 1e-12, 0.0));
  EXPECT_FALSE(tree.Intrudes({1, 2}, 1.0, 0.0));
  EXPECT_FALSE(tree.Intrudes({1, 1}, 1.0, 1.0));
  std::vector<CVector2d> same;
  for (int k = 0; k < 40; ++k) same.insert(same.end(), {{0, 0}, {3, 4}});
  tree.Build(ToSegments(same));
  EXPECT_TRUE(tree.Intrudes({-4, 3}, 5.0 + 1e-12, 0.0));
  EXPECT_FALSE(tree.Intrudes({-4, 3}, 5.0 - 1e-12, 0.0));
}

}  // namespace
