/*
 * Triangulates polygons with holes and proves each result by geometry instead of comparing it with
 * a stored list. A Region holds shared points and closed index loops, Triangulate runs the code
 * under test and decodes its strip words into triangles, and ExpectCovers checks that they fill
 * the region once. The outer loop comes first and runs clockwise, the holes counter-clockwise.
 * Fixed cases pin down triangle counts and degenerate loops, and random stars with holes cover the
 * general case.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "Geometry/Polylines/PolygonTriangulation.h"
#include "Geometry/Polylines/TriangleStripEncoder.h"

namespace {

using Triangle = std::array<std::uint32_t, 3>;

double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }

struct Region {
  std::vector<CVector2d> points;
  std::vector<CBoxedVertexList> loops;

  // Adds a closed loop over new points, in the given order.
  void AddLoop(const std::vector<CVector2d>& corners) {
    CBoxedVertexList loop;
    for (const auto& c : corners) {
      loop.words.push_back(static_cast<CGridVal>(points.size()));
      points.push_back(c);
    }
    // A loop is closed by repeating its first word, so it has one vertex fewer than words.
    loop.words.push_back(loop.words.front());
    loops.push_back(loop);
  }
  // Sums the cross products of neighbouring corners, which is twice the signed area. The mask
  // keeps the low 24 bits of a word, its point index.
  double LoopArea(const CBoxedVertexList& loop) const {  // positive for counter-clockwise
    double a = 0;
    for (std::size_t i = 1; i < loop.words.size(); ++i)
      a += Cross(points[loop.words[i - 1] & 0xFFFFFF], points[loop.words[i] & 0xFFFFFF]);
    return a / 2;
  }
  // The clockwise outer loop has a negative area and is negated; the counter-clockwise holes are
  // positive and are taken off. A 3 by 3 square with a unit hole gives 9 - 1 = 8.
  double Area() const {
    double a = -LoopArea(loops[0]);
    for (std::size_t i = 1; i < loops.size(); ++i) a -= LoopArea(loops[i]);
    return a;
  }
};

struct Result {
  bool ok;
  std::vector<Triangle> triangles;
};

// The words are decoded even if the triangulation fails, because whatever it has written must
// still be a well-formed strip.
Result Triangulate(const Region& r) {
  std::vector<std::uint32_t> words;
  Result res;
  res.ok = TriangulatePolygonWithHoles(words, r.points, r.loops.data(), static_cast<int>(r.loops.size()));
  EXPECT_TRUE(DecodeTriangles(words, res.triangles));
  return res;
}

std::vector<CVector2d> Square(double x0, double y0, double side, bool clockwise) {
  std::vector<CVector2d> s = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
  if (clockwise) return {s.rbegin(), s.rend()};
  return s;
}

// A star-shaped loop about c: corners at increasing angles with random radii in [rMin, rMax].
std::vector<CVector2d> Star(std::mt19937& rng, CVector2d c, int n, double rMin, double rMax, bool clockwise) {
  // Corners sit one step apart and move by at most 0.3 of a step, so neighbours stay at least 0.4
  // of a step apart. The angles therefore keep increasing and the loop cannot cross itself.
  std::uniform_real_distribution<double> radius(rMin, rMax), jitter(-0.3, 0.3);
  std::vector<CVector2d> out;
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.5 + jitter(rng)) * 2 * M_PI / n;
    const double r = radius(rng);
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  if (clockwise) return {out.rbegin(), out.rend()};
  return out;
}

bool StrictlyInsideLoop(const Region& r, const CBoxedVertexList& loop, const CVector2d& p) {
  int crossings = 0;
  for (std::size_t i = 1; i < loop.words.size(); ++i) {
    const CVector2d a = r.points[loop.words[i - 1]], b = r.points[loop.words[i]];
    // The first comparison also guards the division: a level edge has both ends on the same side
    // and is never divided by its zero height.
    if ((a.y <= p.y) != (b.y <= p.y) && a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) > p.x) ++crossings;
  }
  return crossings % 2 == 1;
}

// Each segment must have the other's ends strictly on opposite sides. Shared ends, touching and
// collinear edges give products near zero, which eps rules out, so triangles that meet along an
// edge do not count as crossing.
bool ProperlyCross(const CVector2d& a, const CVector2d& b, const CVector2d& c, const CVector2d& d) {
  const double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a), d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
  const double eps = 1e-12;
  return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

// Interiors of two triangles overlap: a proper edge crossing, or one's centroid strictly inside the other.
bool Overlap(const std::array<CVector2d, 3>& s, const std::array<CVector2d, 3>& t) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (ProperlyCross(s[i], s[(i + 1) % 3], t[j], t[(j + 1) % 3])) return true;
  // The centroid test is needed for equal or nested triangles, whose edges never properly cross.
  // Either winding is accepted.
  auto inside = [](const std::array<CVector2d, 3>& tri, const CVector2d& p) {
    const double a = Cross(tri[1] - tri[0], p - tri[0]), b = Cross(tri[2] - tri[1], p - tri[1]),
                 c = Cross(tri[0] - tri[2], p - tri[2]);
    return (a < -1e-12 && b < -1e-12 && c < -1e-12) || (a > 1e-12 && b > 1e-12 && c > 1e-12);
  };
  const CVector2d cs = (s[0] + s[1] + s[2]) / 3.0, ct = (t[0] + t[1] + t[2]) / 3.0;
  return inside(t, cs) || inside(s, ct);
}

// The triangles lie inside the outer loop and outside the holes, no two overlap, and their areas
// add up to the region's. Together these mean that the region is covered exactly once; the area
// alone would let an overlap hide a gap.
void ExpectCovers(const Region& r, const Result& res) {
  double sum = 0;
  std::vector<std::array<CVector2d, 3>> tris;
  for (const auto& t : res.triangles) {
    const std::array<CVector2d, 3> p = {r.points[t[0]], r.points[t[1]], r.points[t[2]]};
    // The sign is turned so that a clockwise triangle has a positive area.
    const double area = -Cross(p[1] - p[0], p[2] - p[0]) / 2;
    EXPECT_GE(area, 0) << "triangles keep the outer loop's clockwise orientation";
    sum += area;
    const CVector2d centroid = (p[0] + p[1] + p[2]) / 3.0;
    // The centroid of a flat triangle lies on its own edge and possibly on the boundary, where
    // inside and outside mean nothing. It still takes part in the area sum and the overlap test.
    if (area > 1e-12) {
      EXPECT_TRUE(StrictlyInsideLoop(r, r.loops[0], centroid));
      for (std::size_t h = 1; h < r.loops.size(); ++h) EXPECT_FALSE(StrictlyInsideLoop(r, r.loops[h], centroid));
      for (const auto& loop : r.loops)
        for (std::size_t i = 1; i < loop.words.size(); ++i)
          for (int e = 0; e < 3; ++e)
            EXPECT_FALSE(ProperlyCross(p[e], p[(e + 1) % 3], r.points[loop.words[i - 1]], r.points[loop.words[i]]));
    }
    tris.push_back(p);
  }
  // The absolute term matters for the flat loop, whose area is zero and leaves no relative
  // tolerance.
  EXPECT_NEAR(sum, r.Area(), 1e-9 * std::fabs(r.Area()) + 1e-12);
  for (std::size_t i = 0; i < tris.size(); ++i)
    for (std::size_t j = i + 1; j < tris.size(); ++j) ASSERT_FALSE(Overlap(tris[i], tris[j])) << i << " " << j;
}

TEST(PolygonTriangulation, DocumentedCounts) {
  struct Case {
    const char* name;
    std::vector<std::vector<CVector2d>> loops;
    bool ok;
    std::size_t triangles;
  };
  // The counts for valid regions follow vertices + 2 * holes - 2: one square hole gives 8 + 2 - 2
  // = 8, two give 12 + 4 - 2 = 14.
  const Case cases[] = {
      {"clockwise square", {Square(0, 0, 1, true)}, true, 2},
      {"counter-clockwise square finds no ear", {Square(0, 0, 1, false)}, false, 0},
      {"triangle", {{{0, 0}, {0, 1}, {1, 0}}}, true, 1},
      {"square with a square hole", {Square(0, 0, 3, true), Square(1, 1, 1, false)}, true, 8},
      {"two holes", {Square(0, 0, 5, true), Square(1, 1, 1, false), Square(3, 3, 1, false)}, true, 14},
      {"flat loop is clipped into flat triangles", {{{0, 0}, {1, 0}, {2, 0}, {1, 0}}}, true, 2},
      {"collinear vertex on an edge", {{{0, 0}, {0, 2}, {2, 2}, {2, 1}, {2, 0}}}, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Region r;
    for (const auto& l : c.loops) r.AddLoop(l);
    const Result res = Triangulate(r);
    EXPECT_EQ(res.ok, c.ok);
    EXPECT_EQ(res.triangles.size(), c.triangles);
    if (c.ok) ExpectCovers(r, res);
  }
}

TEST(PolygonTriangulation, RepeatedPointsMakeNoNode) {
  Region r;
  r.points = {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}, {1, 0}};
  CBoxedVertexList loop;
  // Written by hand because words 1 and 2, and 4 and 5, name equal points. Six vertices leave four
  // nodes, hence two triangles.
  loop.words = {0, 1, 2, 3, 4, 5, 0};
  r.loops.push_back(loop);
  const Result res = Triangulate(r);
  EXPECT_TRUE(res.ok);
  EXPECT_EQ(res.triangles.size(), 2u);
  // Of two equal points in a row the later one makes the node.
  for (const auto& t : res.triangles)
    for (auto i : t) EXPECT_TRUE(i != 1u && i != 4u) << i;
}

TEST(PolygonTriangulation, SpikeIsRemovedWithoutATriangle) {
  // A clockwise square with a needle from (0, 2) into the region to (1, 2) and back, starting at the needle.
  Region r;
  // Seven corners lose the needle's tip and one of the two points at (0, 2). The five nodes left
  // make three triangles.
  r.AddLoop({{0, 2}, {1, 2}, {0, 2}, {0, 3}, {3, 3}, {3, 0}, {0, 0}});
  const Result res = Triangulate(r);
  EXPECT_TRUE(res.ok);
  EXPECT_EQ(res.triangles.size(), 3u);
  for (const auto& t : res.triangles)
    for (auto i : t) EXPECT_NE(i, 1u);
}

TEST(PolygonTriangulation, HoleOutsideTheOuterLoopIsNoSuccess) {
  Region r;
  r.AddLoop(Square(0, 0, 1, true));
  r.AddLoop({{5, 5}, {5, 5}, {5, 5}});
  EXPECT_FALSE(Triangulate(r).ok);
}

TEST(PolygonTriangulation, RandomPolygonsWithHoles) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Region r;
    r.AddLoop(Star(rng, {0, 0}, 12 + static_cast<int>(rng() % 40), 12, 16, true));
    // Holes on a grid, each inside its own cell, so that loops never touch.
    const int holes = static_cast<int>(rng() % 7);
    int made = 0;
    for (int gx = -1; gx <= 1 && made < holes; ++gx)
      for (int gy = -1; gy <= 1 && made < holes; ++gy) {
        // About half the cells are skipped, so fewer holes than asked for may be made.
        if (rng() % 2) continue;
        // Centres are 4 apart and radii at most 1.8, which leaves 0.4 or more between holes. The
        // farthest hole reaches about 7.5 from the origin, while the outer loop's edges stay
        // beyond 10.
        r.AddLoop(Star(rng, {gx * 4.0, gy * 4.0}, 3 + static_cast<int>(rng() % 8), 0.5, 1.8, false));
        ++made;
      }
    std::size_t vertices = 0;
    for (const auto& l : r.loops) vertices += l.words.size() - 1;
    const Result res = Triangulate(r);
    EXPECT_TRUE(res.ok);
    // Each hole counts as joined to the outside by a cut walked both ways, which adds two
    // vertices. 20 vertices with 2 holes give 20 + 4 - 2 = 22.
    EXPECT_EQ(res.triangles.size(), vertices + 2 * (r.loops.size() - 1) - 2);
    ExpectCovers(r, res);
  }
}

}  // namespace
