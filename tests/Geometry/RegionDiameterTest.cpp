/*
 * Measures the widest distance across outlines made of straight edges and arcs, and checks the
 * hull, arc and direction steps that such a measure rests on. Outline turns a list of vertices
 * into the point store and index words that RegionDiameter and CRegionHull read. Hand-computed
 * cases come first, then random outlines compared with a brute-force measure over sampled points,
 * then scrambled input that must still give a bounded number. The last tests probe distances,
 * opposite directions and hull tolerances directly, so a wrong diameter can be traced to its step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/DirectionRange.h"
#include "Geometry/Polylines/RegionDiameter.h"
#include "Geometry/Polylines/RegionHull.h"

namespace {

// Kind 0 is a point on the outline. Kinds 4 and 5 make p the centre of a clockwise or
// counter-clockwise arc that runs from the vertex before it to the vertex after it.
struct Vertex {
  CVector3f p;
  int kind = 0;
};

struct Outline {
  MsArray store;
  WorkGridC polyline;
  explicit Outline(const std::vector<Vertex>& vertices) {
    for (const auto& v : vertices) {
      // The word is appended before its point, so the store's count is still the index that point
      // is about to take.
      polyline.Append(GridVal::Make(store.Count(), v.kind));
      store.Append(v.p);
    }
  }
  double Diameter() const { return RegionDiameter(store.View(), polyline.View()); }
};

Vertex At(double x, double y, int kind = 0) { return {{static_cast<float>(x), static_cast<float>(y), 0}, kind}; }

struct DiameterCase {
  const char* name;
  std::vector<Vertex> vertices;
  double expected;
};

TEST(RegionDiameter, DocumentedOutlines) {
  std::vector<Vertex> star;
  for (int i = 0; i <= 10; ++i) {
    const double a = i * M_PI / 5, r = i % 2 ? 2.0 : 5.0;
    star.push_back(At(r * std::cos(a), r * std::sin(a)));
  }
  // At i = 10 the sine of a rounded full turn is not exactly 0, so the first vertex is copied to
  // close the loop exactly.
  star.back() = star.front();
  // Expected values are lengths. The star's widest pair is two tips at radius 5, 144 degrees
  // apart: 2 * 5 * sin(72 degrees). For the cap, the corner (0, 0) is sqrt(7.25) from the centre
  // (1, 2.5), and the radius sqrt(1.25) is added because the line through the centre leaves the
  // circle on the arc. Height counts in the loop of three vertices, where (3, 4, 12) gives 13, but
  // not for two points one above the other.
  const DiameterCase cases[] = {
      {"square of side 10", {{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{0, 10, 0}}, {{0, 0, 0}}}, std::sqrt(200.0)},
      {"loop of three vertices measures in 3D", {{{1, 1, 0}}, {{4, 5, 12}}, {{1, 1, 0}}}, 13},
      {"open straight line", {{{0, 0, 0}}, {{5, 0, 0}}}, 5},
      {"circle of two half circles", {{{2, 0, 0}}, {{0, 0, 0}, 5}, {{-2, 0, 0}}, {{0, 0, 0}, 5}, {{2, 0, 0}}}, 4},
      {"star: the convex hull's diameter", star, 10 * std::sin(2 * M_PI / 5)},
      {"duplicate points change nothing",
       {{{0, 0, 0}}, {{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{10, 10, 0}}, {{0, 10, 0}}, {{0, 0, 0}}},
       std::sqrt(200.0)},
      {"triangle: four live nodes, every pair", {{{0, 0, 0}}, {{3, 0, 0}}, {{0, 4, 0}}, {{0, 0, 0}}}, 5},
      {"coincident points", {{{1, 1, 0}}, {{1, 1, 0}}, {{1, 1, 0}}, {{1, 1, 0}}}, 0},
      {"one point", {{{1, 1, 0}}}, 0},
      {"no vertices", {}, 0},
      {"two points one above the other", {{{1, 1, 0}}, {{1, 1, 3}}}, 0},
      {"three-quarter arc holds its own diameter", {{{1, 0, 0}}, {{0, 0, 0}, 5}, {{0, -1, 0}}, {{1, 0, 0}}}, 2},
      {"three-quarter arc keeps its diameter once a notch is cut away",
       {At(1, 0), At(0, 0, 5), At(0, -1), At(0.3, -0.3), At(1, 0)},
       2},
      {"half disc over a clockwise arc", {At(0, 0), At(1, 0, 4), At(2, 0), At(0, 0)}, 2},
      {"quarter arc bulging out of a square", {At(0, 0), At(1, 0), At(0, 0, 5), At(0, 1), At(0, 0)}, std::sqrt(2.0)},
      {"cap of more than half a turn on a square: corner to the cap's far point",
       {At(0, 0), At(2, 0), At(2, 2), At(1, 2.5, 5), At(0, 2), At(0, 0)},
       std::sqrt(7.25) + std::sqrt(1.25)},
      {"the same cap walked clockwise",
       {At(0, 0), At(0, 2), At(1, 2.5, 4), At(2, 2), At(2, 0), At(0, 0)},
       std::sqrt(7.25) + std::sqrt(1.25)},
      {"a concave arc is measured by its chord",
       {At(0, 0), At(4, 0), At(4, 4), At(2, 6, 4), At(0, 4), At(0, 0)},
       std::sqrt(32.0)},
      {"open path of three vertices measures all of it", {At(0, 0), At(3, 0), At(3, 4)}, 5},
      {"open path with an arc", {At(0, 0), At(1, 0, 5), At(2, 0), At(4, 0)}, 4},
      {"open arc bulging away from its chord", {At(-1, 0), At(0, 0, 4), At(1, 0), At(1, -3)}, std::sqrt(10.0) + 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(Outline(c.vertices).Diameter(), c.expected, 1e-6) << c.name;
}

// A vertex outline with arcs and the points of its pieces, densely sampled.
struct SampledOutline {
  std::vector<Vertex> vertices;
  std::vector<CVector2d> samples;

  // Reads the stored float vertex back, so the samples follow the rounded outline that is
  // measured, not the doubles passed in.
  CVector2d Last() const { return ToVector2d(CVector2f(vertices.back().p.x, vertices.back().p.y)); }
  void Start(const CVector2d& p) {
    vertices.push_back(At(p.x, p.y));
    samples.push_back(Last());
  }
  void LineTo(const CVector2d& p) {
    vertices.push_back(At(p.x, p.y));
    samples.push_back(Last());
  }
  // An arc to (about) p about a centre `across` chord lengths to the left of the chord's middle.
  void ArcTo(const CVector2d& p, double across, bool clockwise) {
    const CVector2d start = Last();
    // PerpLeft(p - start) is as long as the chord, so from (0, 0) to (2, 0) with across 0.5 the
    // centre is (1, 1). Counter-clockwise that is a quarter arc, clockwise the remaining three
    // quarters.
    const CVector2d c = (start + p) / 2.0 + PerpLeft(p - start) * across;
    const CVector2d cd = ToVector2d(CVector2f(static_cast<float>(c.x), static_cast<float>(c.y)));
    // Keep the end on the circle through the start, so the stored arc is a true arc.
    const double r = std::sqrt((start - cd).Dot(start - cd));
    const CVector2d e = cd + UnitVector2d(p - cd) * r;
    vertices.push_back(At(cd.x, cd.y, clockwise ? 4 : 5));
    vertices.push_back(At(e.x, e.y));
    // Last() is now the arc's end, which is why the start was read before the centre and end were
    // pushed.
    const CArc2d arc(start, cd, Last(), clockwise);
    for (int k = 0; k <= 200; ++k) samples.push_back(arc.PointAtFraction(k / 200.0));
  }
  // Compares each pair of samples by squared distance and takes one root at the end. Arc points
  // between samples are missed, so the result can fall slightly short of the true width.
  double SampledDiameter() const {
    double best = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
      for (std::size_t j = i + 1; j < samples.size(); ++j)
        best = std::max(best, (samples[i] - samples[j]).Dot(samples[i] - samples[j]));
    return std::sqrt(best);
  }
};

// Star-shaped outlines (simple, either way round) whose edges are straight, arcs bulging out, or shallow arcs
// bulging in; and open paths running left to right with arcs either way.
SampledOutline RandomOutline(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  SampledOutline o;
  if (seed % 3 == 0) {
    const int pieces = 1 + static_cast<int>(rng() % 6);
    double x = 0;
    o.Start({0, 10 * u(rng)});
    for (int i = 0; i < pieces; ++i) {
      x += 0.5 + 3 * u(rng);
      const CVector2d p(x, 10 * u(rng));
      if (rng() % 2) o.ArcTo(p, (u(rng) < 0.5 ? -1 : 1) * (0.2 + 2 * u(rng)), rng() % 2);
      else o.LineTo(p);
    }
    return o;
  }
  const int corners = 3 + static_cast<int>(rng() % 9);
  const bool clockwise = rng() % 2;
  std::vector<CVector2d> ring;
  for (int i = 0; i < corners; ++i) {
    // A corner stays within the first 80 percent of its own angular slot, so the corners keep
    // their order around the origin and the edges between them do not cross.
    const double a = (clockwise ? -1 : 1) * 2 * M_PI * (i + 0.8 * u(rng)) / corners;
    const double r = 2 + 3 * u(rng);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  o.Start(ring[0]);
  for (int i = 1; i <= corners; ++i) {
    const CVector2d p = ring[static_cast<std::size_t>(i % corners)];
    // Outward arcs run the outline's way round about a centre inside; inward ones the other way.
    const int kind = static_cast<int>(rng() % 3);
    // The inside lies to the left of a counter-clockwise walk and to the right of a clockwise one,
    // and ArcTo counts its centre offset to the left.
    const double inside = clockwise ? -1 : 1;
    if (kind == 0) o.LineTo(p);
    else if (kind == 1) o.ArcTo(p, inside * (0.1 + 2 * u(rng)), clockwise);
    else o.ArcTo(p, -inside * (1 + 2 * u(rng)), !clockwise);
  }
  // ArcTo may shift its end by a rounding step, so the first vertex is copied to make the outline
  // close exactly.
  o.vertices.back() = o.vertices.front();
  return o;
}

// The hull passes may straighten an arc end within the merge distance, so the measure may fall short of the
// sampled one by that much; it never exceeds the outline's widest pair beyond the sampling step.
TEST(RegionDiameter, AgreesWithSampledOutlines) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    const SampledOutline o = RandomOutline(seed);
    const double sampled = o.SampledDiameter();
    const double d = Outline(o.vertices).Diameter();
    EXPECT_GE(d, sampled - 3e-4) << seed;
    EXPECT_LE(d, sampled * (1 + 1e-4) + 1e-9) << seed;
  }
}

// Words of any kind in any order (centres side by side, a centre first or last) still give a finite measure
// within the extent of the points.
TEST(RegionDiameter, MalformedOutlinesStayFinite) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    std::vector<Vertex> vs;
    const int n = static_cast<int>(rng() % 12);
    const int kinds[] = {0, 0, 4, 5, 6, 7};
    for (int i = 0; i < n; ++i)
      vs.push_back(At(static_cast<double>(rng() % 5), static_cast<double>(rng() % 5), kinds[rng() % 6]));
    // Closes about half of the longer lists by position alone; the last word keeps its kind, so a
    // centre may end the loop.
    if (n > 2 && rng() % 2) vs.back().p = vs.front().p;
    const double d = Outline(vs).Diameter();
    EXPECT_TRUE(std::isfinite(d)) << seed;
    EXPECT_GE(d, 0) << seed;
    // A radius and the distance between two centres are each at most sqrt(32), about 5.66, so two
    // arc points are at most about 17 apart.
    EXPECT_LE(d, 20) << seed;  // arcs about centres on a 5 by 5 grid stay within this
  }
}

TEST(RegionDiameter, PointAndArcDistances) {
  const CArc2d upper({2, 0}, {0, 0}, {-2, 0}, false), lower({-2, 0}, {0, 0}, {2, 0}, false);
  const CArc2d threeQuarter({1, 0}, {0, 0}, {0, -1}, false), quarter({1, 0}, {0, 0}, {0, 1}, false);
  const CArc2d left({-3, 1}, {-3, 0}, {-3, -1}, false), right({3, -1}, {3, 0}, {3, 1}, false);
  struct PointCase {
    const char* name;
    CArc2d arc;
    CVector2d point;
    double expected;
  };
  // Expected values are squared. From (0, -5) the far point (0, 2) is on the upper arc: 7 * 7 =
  // 49. From (0, 5) the far point (0, -2) is not, so an end counts: 4 + 25 = 29.
  const PointCase points[] = {
      {"point at the centre", upper, {0, 0}, 4},
      {"far point on the arc", upper, {0, -5}, 49},
      {"far point off the arc: an end", upper, {0, 5}, 29},
      {"far point behind the chord of an arc beyond half a turn", threeQuarter, {0.5, 0.5}, std::pow(1 + std::sqrt(0.5), 2)},
  };
  for (const auto& c : points) EXPECT_NEAR(PointArcDistanceSquared(c.arc, c.point), c.expected, 1e-12) << c.name;
  struct ArcCase {
    const char* name;
    CArc2d a, b;
    double expected;
  };
  // Also squared. The left and right arcs reach x = -4 and x = 4, giving 64. Three quarters of a
  // circle hold two opposite points, 2 apart, while a quarter has only its chord, sqrt(2).
  const ArcCase arcs[] = {
      {"two half circles about one centre", upper, lower, 16},
      {"far points on the line through the centres", left, right, 64},
      {"an arc beyond half a turn with itself", threeQuarter, threeQuarter, 4},
      {"a quarter arc with itself: its chord", quarter, quarter, 2},
  };
  for (const auto& c : arcs) EXPECT_NEAR(ArcArcDistanceSquared(c.a, c.b), c.expected, 1e-12) << c.name;
}

TEST(RegionDiameter, AntipodalRanges) {
  struct Case {
    const char* name;
    double start1, end1, start2, end2;
    bool expected;
  };
  // A full turn is 4 units, so two ranges are antipodal when one shifted by 2 meets the other.
  // Shifting 0 to 1 gives 2 to 3, which misses a range starting at 3.0002 but reaches 3.00005
  // within the tolerance. The half turn 0.5 to 2.5 shifts to start at 2.5 and just touches itself.
  const Case cases[] = {
      {"opposite quarters", 0, 1, 2, 3, true},
      {"overlap inside the first range", 0, 1, 2.5, 3.5, true},
      {"reversed range wraps past a full turn", 0, 1, 1.5, 2.5, true},
      {"first range wraps past a full turn", 3.5, 0.5, 2.2, 2.3, true},
      {"within the angle tolerance", 0, 1, 3.00005, 3.5, true},
      {"just beyond the angle tolerance", 0, 1, 3.0002, 3.5, false},
      {"neighbouring ranges", 0, 0.5, 0.5, 1, false},
      {"an arc of half a turn with itself", 0.5, 2.5, 0.5, 2.5, true},
      {"an arc short of half a turn with itself", 0.5, 2.4, 0.5, 2.4, false},
  };
  for (const auto& c : cases) {
    const CDirectionRange r1 = CDirectionRange::Between(0, c.start1, c.end1);
    const CDirectionRange r2 = CDirectionRange::Between(1, c.start2, c.end2);
    EXPECT_EQ(CDirectionRange::IsAntipodal(r1, r2), c.expected) << c.name;
  }
}

// Hull passes near their tolerances. The outline runs counter-clockwise: a straight edge up to s, a quarter
// arc about the origin from s to (1, 0), then an edge to n and round back.
TEST(RegionHull, PassesAtTheirTolerances) {
  // The arc's tangent at (1, 0) is the line x = 1, so nx slightly above 1 makes that corner
  // reflex. For nx = 1.001 the tangent from (nx, 2) touches the circle at about -0.0005 radians.
  // An arc starting at -0.5 is shortened to there, one starting at -0.0007 has almost nothing
  // left, and one starting at -0.0002 lies wholly past the tangent point.
  auto arcOutline = [](double startAngle, double nx) {
    return std::vector<Vertex>{At(-2, -1), At(std::cos(startAngle), std::sin(startAngle)), At(0, 0, 5), At(1, 0),
                               At(nx, 2), At(-2, 2), At(-2, -1)};
  };
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    int live;  // -1: not checked, where float rounding decides whether a tiny edge survives
    int centres;
    std::size_t computed;
  };
  // Live counts include the repeated closing vertex. In the pass after pass case, (3, 1) is convex
  // until (2.5, 1.2) is removed, and only then turns reflex. The common tangent replaces the
  // junction (1, 0) by two computed points, so 9 vertices become 10.
  const Case cases[] = {
      {"next inside the side tolerance of the arc's tangent: corner kept", arcOutline(-0.5, 1.0006), 7, 1, 0},
      {"next beyond the side tolerance: the end moves to the tangent point", arcOutline(-0.5, 1.001), 7, 1, 1},
      {"tangent point within the merge distance of the arc's start: the arc goes", arcOutline(-0.0007, 1.001), -1, 0, 1},
      {"tangent point before the arc's start: arc and end go", arcOutline(-0.0002, 1.001), 5, 0, 0},
      {"collinear point on a side kept", {At(0, 0), At(1, 0), At(2, 0), At(2, 2), At(0, 2), At(0, 0)}, 6, 0, 0},
      {"point a hair inside a side removed", {At(0, 0), At(1, 0.001), At(2, 0), At(2, 2), At(0, 2), At(0, 0)}, 5, 0, 0},
      {"point a hair outside a side kept", {At(0, 0), At(1, -0.001), At(2, 0), At(2, 2), At(0, 2), At(0, 0)}, 6, 0, 0},
      {"reflex corners removed pass after pass",
       {At(0, 0), At(4, 0), At(3, 1), At(2.5, 1.2), At(4, 4), At(0, 4), At(0, 0)},
       5,
       0,
       0},
      {"common tangent of two arcs meeting at a reflex junction",
       {At(-1, -1), At(0, -1), At(0, 0, 5), At(1, 0), At(2, 0.5, 5), At(3, 0), At(3, 3), At(-1, 3), At(-1, -1)},
       10,
       2,
       2},
  };
  for (const auto& c : cases) {
    // The outline is a named object so that the storage behind its views lasts as long as the hull
    // is queried.
    const Outline o(c.vertices);
    const CRegionHull hull(o.store.View(), o.polyline.View());
    if (c.live >= 0) {
      EXPECT_EQ(hull.LiveCount(), c.live) << c.name;
    }
    int centres = 0;
    for (int node : hull.LiveNodes()) centres += hull.IsCentre(node);
    EXPECT_EQ(centres, c.centres) << c.name;
    EXPECT_EQ(hull.ComputedCount(), c.computed) << c.name;
  }
}

TEST(RegionHull, TangentPoints) {
  const Outline o({At(0, 0), At(1, 0), At(0, 1), At(0, 0)});
  const CRegionHull hull(o.store.View(), o.polyline.View());
  // The tangent sides expected below are for a counter-clockwise outline, so its direction is
  // settled first.
  ASSERT_FALSE(hull.Clockwise());
  CVector2d t;
  // Tangents from (2, 0) touch the unit circle at plus and minus 60 degrees, as cos(60 degrees) =
  // 1/2. The flag picks the side: false gives the lower point, true the upper.
  ASSERT_TRUE(hull.TangentPoint({0, 0}, 1, {2, 0}, false, t));
  EXPECT_NEAR(t.x, 0.5, 1e-12);
  EXPECT_NEAR(t.y, -std::sqrt(0.75), 1e-12);
  ASSERT_TRUE(hull.TangentPoint({0, 0}, 1, {2, 0}, true, t));
  EXPECT_NEAR(t.y, std::sqrt(0.75), 1e-12);
  // A point on the circle itself has no separate tangent point, and the call reports failure.
  EXPECT_FALSE(hull.TangentPoint({0, 0}, 1, {1, 0}, false, t));
}

}  // namespace
