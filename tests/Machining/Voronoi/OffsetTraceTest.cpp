// Offset profiles traced from offset diagrams into a toolpath builder, checked against closed forms of offset
// polygons and a brute-force clearance over every boundary segment.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "Machining/Voronoi/OffsetDiagram.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/VoronoiFixtures.h"

using namespace voronoi_test;

namespace {

constexpr double kPiValue = 3.14159265358979323846;

// Runs the whole chain for one pocket: build the Voronoi diagram, then for each region build an
// offset diagram, position its levels and trace each level into one shared builder. radii and
// smoothRadii grow by one entry per traced level, in tracing order, so entry k belongs to polygon
// k of the builder's sets as long as every level yields exactly one polygon. Tests compare the
// sizes before they index by k.
struct Traced {
  // Every region at the shift, each level at its own radius and smoothing radius.
  Traced(const Pocket& p, double shift, double minOffset = 0.0, double radExtra = 0.0, double cornerTolerance = 0.0,
         double maxRadius = -1.0, double cornerOffsetTolerance = 0.0)
      : pocket(p), diagram(1e6, 1e-4, 1e-4) {
    // The views come from the pocket member, not from p, which is often a temporary that dies
    // right after construction. On failure the constructor returns with regions at 0 and nothing
    // traced, so a test has to check ok before it reads the results.
    ok = diagram.BuildWithPerturbation(pocket.store, pocket.Views(), 0.0003);
    if (!ok) return;
    builder.Setup(ToolpathBuilderParameters{}, 4, 0.0003);
    builder.SetConstantZ(0.0);
    regions = diagram.CountRegions(shift);
    for (int j = 0; j < regions; ++j) {
      // The levels point at nodes of d through from and to, so they have to be traced inside this
      // iteration, while d is alive.
      OffsetDiagram d(2e-5, 2e-4, 0.00022);
      d.Build(diagram, j, shift);
      VoronoiHeapVector<OffsetLevel> levels{HeapAllocator<OffsetLevel>(GetThreadHeap())};
      // The argument order differs from the constructor's: here the corner offset tolerance comes
      // before the corner tolerance. With minOffset and radExtra at 0 a region gets one base level
      // per loop.
      d.PositionOffsets(levels, minOffset, radExtra, cornerOffsetTolerance, cornerTolerance);
      for (const OffsetLevel& level : levels) {
        OffsetLinkList links{HeapAllocator<std::pair<int32_t, int32_t>>(GetThreadHeap())};
        d.TraceOffsetLevel(builder, level, 0.0, maxRadius, 0.0, 0.0, &links, 31, true);
        // Level radii count from the shift, while Clearance measures from the pocket's wall. A
        // level at 0.5 in a diagram shifted by 1 is recorded as 1.5.
        radii.push_back(shift + level.radius);
        smoothRadii.push_back(shift + level.smoothRadius);
        markers += static_cast<int>(links.size());
      }
    }
  }
  Pocket pocket;
  VoronoiDiagram diagram;
  ToolpathBuilder builder;
  bool ok = false;
  int regions = 0;
  int markers = 0;
  std::vector<double> radii;  // clearance of each traced profile
  std::vector<double> smoothRadii;
};

// A profile set's closed profiles as polygons, arcs divided finely.
std::vector<Ring> Polygons(const BuilderProfileSet& set) {
  // Only the end of each move is added, since its start is the end of the move before and the ring
  // closes on itself. Moves other than lines and XY arcs add no point, and a profile made only of
  // those is dropped, so the number of rings counts drawn profiles.
  std::vector<Ring> out;
  for (const BuilderProfile& profile : set) {
    Ring ring;
    for (const BuilderEntry& entry : profile) {
      for (const ToolpathMove& m : entry.moves) {
        if (m.kind == MoveKind::Line) {
          ring.push_back({m.EndPoint().x, m.EndPoint().y});
        } else if (m.kind == MoveKind::ArcXY) {
          // At least two steps, so even a tiny arc keeps a point between its ends; a sweep of 1.5
          // gives 750. The points lie on the arc itself, and just the chords between them deviate
          // from it.
          const int steps = std::max(2, static_cast<int>(m.Sweep() * 500.0));
          for (int k = 1; k <= steps; ++k) {
            CVector3d p;
            m.PointAtParameter(double(k) / steps, p);
            ring.push_back({p.x, p.y});
          }
        }
      }
    }
    if (!ring.empty()) out.push_back(ring);
  }
  return out;
}

// Parity over all rings: a point inside an outer profile and also inside the profile around an
// island is counted twice and comes out as outside.
bool InsideOdd(const std::vector<Ring>& rings, const CVector2d& p) {
  bool inside = false;
  for (const Ring& r : rings) inside ^= InsideRing(r, p);
  return inside;
}

struct ArcMove {
  CVector2d centre;
  double radius;
  int moveClass;
};

std::vector<ArcMove> Arcs(const BuilderProfileSet& set) {
  std::vector<ArcMove> out;
  for (const BuilderProfile& profile : set)
    for (const BuilderEntry& entry : profile)
      for (const ToolpathMove& m : entry.moves)
        if (m.kind == MoveKind::ArcXY) {
          const CVector2d c = m.arc.centre;
          // The radius is measured from the arc's start point to its centre, so it reflects the
          // geometry actually written.
          const CVector2d s{m.StartPoint().x - c.x, m.StartPoint().y - c.y};
          out.push_back({c, std::sqrt(s.Dot(s)), m.moveClass});
        }
  return out;
}

struct StarCase {
  int seed;
  double radius;
};

class OffsetTraceStars : public testing::TestWithParam<StarCase> {};

// A point lies inside the traced offset exactly when its clearance exceeds the radius, away from the boundary.
TEST_P(OffsetTraceStars, InsideTheOffsetIffTheClearanceExceedsTheRadius) {
  const StarCase c = GetParam();
  Traced t(StarWithHoles(c.seed), c.radius);
  ASSERT_TRUE(t.ok);
  ASSERT_GT(t.regions, 0);
  const std::vector<Ring> offsets = Polygons(t.builder.FirstSet());
  ASSERT_EQ(offsets.size(), t.radii.size());
  // The seed is fixed per case, so a failing point comes up again on the next run.
  std::mt19937 rng(1000 + c.seed);
  std::uniform_real_distribution<double> coordinate(-50, 50);
  int inside = 0;
  for (int k = 0; k < 4000; ++k) {
    // Braced initialisers are evaluated left to right, so x is always drawn before y.
    const CVector2d p{coordinate(rng), coordinate(rng)};
    // A point outside the pocket can also be farther than the radius from every wall, so clearance
    // alone would misjudge it.
    if (!InsidePocket(t.pocket, p)) continue;
    const double clearance = Clearance(t.pocket, p);
    // Within this band the chords that replace arcs, and rounding, could put the point on either
    // side.
    if (std::fabs(clearance - c.radius) < 2e-4) continue;
    EXPECT_EQ(InsideOdd(offsets, p), clearance > c.radius) << p.x << "," << p.y << " clearance " << clearance;
    inside += clearance > c.radius;
  }
  // Keeps the test from passing on samples that all lie outside the offset.
  EXPECT_GT(inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OffsetTraceStars,
                         testing::Values(StarCase{1, 0.5}, StarCase{2, 1.0}, StarCase{3, 2.5}, StarCase{4, 4.0},
                                         StarCase{5, 0.2}, StarCase{6, 3.0}, StarCase{7, 6.0}, StarCase{8, 1.5},
                                         StarCase{10, 8.0}, StarCase{11, 2.0}, StarCase{13, 0.7}, StarCase{15, 5.0}));

// Smoothing moves the profile inwards only, by no more than its tolerance: every point of the rounded profile
// keeps at least the level's clearance and at most that plus the tolerance. Levels inside the base one are
// rounded by the corner offset tolerance, capped at a largest rounding radius of 2.
TEST_P(OffsetTraceStars, RoundedCornersNeitherGougeNorLeaveTheTolerance) {
  const StarCase c = GetParam();
  // In order: spacing 0.5 and 1.5, corner tolerance 0.3, largest rounding radius 2, corner offset
  // tolerance 0.2.
  Traced t(StarWithHoles(c.seed), c.radius, 0.5, 1.5, 0.3, 2.0, 0.2);
  ASSERT_TRUE(t.ok);
  const std::vector<Ring> rounded = Polygons(t.builder.FirstSet());
  ASSERT_EQ(rounded.size(), t.radii.size());
  ASSERT_GT(rounded.size(), static_cast<size_t>(t.regions));
  for (size_t k = 0; k < rounded.size(); ++k) {
    for (const CVector2d& p : rounded[k]) {
      const double clearance = Clearance(t.pocket, p);
      EXPECT_GE(clearance, t.radii[k] - 1e-7) << p.x << "," << p.y;
      EXPECT_LE(clearance, t.smoothRadii[k] + 1e-7) << p.x << "," << p.y;
    }
  }
  for (const ArcMove& a : Arcs(t.builder.FirstSet())) {
    // Class 1 marks the rounding arcs. Arcs about reflex corners have class 4 and a radius equal
    // to the profile's clearance, which is at least 8 in the case with radius 8, so the cap cannot
    // apply to them.
    if (a.moveClass == 1) {
      EXPECT_LE(a.radius, 2.0 + 1e-9);
    }
  }
  // The second set holds the same profiles without rounding, so their points have to sit at the
  // level's clearance itself, not merely between two bounds.
  const std::vector<Ring> sharp = Polygons(t.builder.SecondSet());
  ASSERT_EQ(sharp.size(), rounded.size());
  for (size_t k = 0; k < sharp.size(); ++k)
    for (const CVector2d& p : sharp[k]) EXPECT_NEAR(Clearance(t.pocket, p), t.radii[k], 1e-7);
}

double Area(const Ring& r) { return std::fabs(SignedArea(r)); }

double Perimeter(const Ring& r) {
  double length = 0.0;
  for (size_t i = 0; i < r.size(); ++i) {
    // The index wraps, so the side from the last point back to the first is included.
    const CVector2d d = r[(i + 1) % r.size()] - r[i];
    length += std::sqrt(d.Dot(d));
  }
  return length;
}

struct ConvexCase {
  const char* name;
  Ring polygon;
  double radius;
};

class OffsetTraceConvex : public testing::TestWithParam<ConvexCase> {};

// The offset of a convex polygon at r: area A - P r + r^2 sum cot(a/2), perimeter P - 2 r sum cot(a/2).
TEST_P(OffsetTraceConvex, AreaAndPerimeterOfTheInnerPolygon) {
  // For the 10 x 10 square at radius 2 each cotangent is 1 and the sum is 4: area 100 - 80 + 16 =
  // 36 and perimeter 40 - 16 = 24, a 6 x 6 square. The formulas hold only while no side has shrunk
  // away, so a new case needs a radius small enough for every side to survive.
  const ConvexCase c = GetParam();
  Traced t(MakePocket({c.polygon}), c.radius);
  ASSERT_TRUE(t.ok);
  const Ring& p = t.pocket.rings[0];
  double cotSum = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    // Adding the size before subtracting 1 keeps the unsigned index from wrapping below zero at i
    // = 0.
    const CVector2d a = p[(i + p.size() - 1) % p.size()] - p[i], b = p[(i + 1) % p.size()] - p[i];
    // acos returns the angle without a sense of turn, which equals the interior angle only at a
    // convex corner.
    const double angle = std::acos(a.Dot(b) / std::sqrt(a.Dot(a) * b.Dot(b)));
    cotSum += 1.0 / std::tan(angle / 2.0);
  }
  const std::vector<Ring> offsets = Polygons(t.builder.FirstSet());
  ASSERT_EQ(offsets.size(), 1u);
  const double A = Area(p), P = Perimeter(p), r = c.radius;
  EXPECT_NEAR(Area(offsets[0]), A - P * r + r * r * cotSum, 1e-9 * A);
  EXPECT_NEAR(Perimeter(offsets[0]), P - 2.0 * r * cotSum, 1e-9 * P);
  EXPECT_TRUE(Arcs(t.builder.FirstSet()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, OffsetTraceConvex,
    testing::Values(ConvexCase{"Triangle", {{0, 0}, {10, 0}, {3, 7}}, 1.0},
                    ConvexCase{"Square", Rectangle(0, 0, 10, 10), 2.0},
                    ConvexCase{"Rectangle", Rectangle(-5, -1, 20, 4), 1.5},
                    ConvexCase{"Pentagon", {{0, 0}, {8, -1}, {11, 5}, {5, 10}, {-2, 6}}, 1.25},
                    ConvexCase{"Hexagon", RegularPolygon({3, 4}, 6, 7.0, 0.3), 2.0}),
    [](const testing::TestParamInfo<ConvexCase>& info) { return std::string(info.param.name); });

TEST(OffsetTrace, ReflexCornerGivesAnArcAboutIt) {
  // L: 10 x 10 with the upper-right 6 x 6 removed; reflex corner at (4, 4).
  Traced t(MakePocket({{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}}), 1.0);
  ASSERT_TRUE(t.ok);
  const std::vector<ArcMove> arcs = Arcs(t.builder.FirstSet());
  // The five convex corners stay sharp without smoothing, so the one arc runs between (4, 3) and
  // (3, 4) around the reflex corner.
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0].centre.x, 4.0, 1e-6);
  EXPECT_NEAR(arcs[0].centre.y, 4.0, 1e-6);
  EXPECT_NEAR(arcs[0].radius, 1.0, 1e-9);
  EXPECT_EQ(arcs[0].moveClass, 4);
}

TEST(OffsetTrace, RegularThousandGonStaysWithinItsChordErrorOfTheCircle) {
  const double R = 50.0, r = 5.0;
  Traced t(MakePocket({RegularPolygon({0, 0}, 1000, R)}), r);
  ASSERT_TRUE(t.ok);
  const std::vector<Ring> offsets = Polygons(t.builder.FirstSet());
  ASSERT_EQ(offsets.size(), 1u);
  // The polygon's sides come closer to the centre than its vertices by this much, about 0.00025.
  // Offset sides therefore lie at R cos(pi/1000) - r from the centre, and offset corners at R - r
  // / cos(pi/1000), just under 45.
  const double chordError = R * (1.0 - std::cos(kPiValue / 1000));
  for (const CVector2d& p : offsets[0]) {
    const double d = std::sqrt(p.Dot(p));
    EXPECT_LE(d, R - r + 1e-6);
    EXPECT_GE(d, R - r - chordError - 1e-5);
  }
}

struct ChamberCase {
  double radius;
  int profiles;
};

// Radii 1.9 and 2.1 straddle the bottleneck closely. At 6 both chambers, with a clearance of 10 in
// the middle, still have a profile.
class OffsetTraceChambers : public testing::TestWithParam<ChamberCase> {};

// Two chambers joined by a channel of clearance 2: one profile below it, one per chamber above.
TEST_P(OffsetTraceChambers, OneProfileBelowTheBottleneckTwoAbove) {
  const ChamberCase c = GetParam();
  Traced t(MakePocket({{{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 12}, {20, 12},
                        {20, 20}, {0, 20}}}),
           c.radius);
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(Polygons(t.builder.FirstSet()).size(), static_cast<size_t>(c.profiles));
}

INSTANTIATE_TEST_SUITE_P(Radii, OffsetTraceChambers,
                         testing::Values(ChamberCase{1.0, 1}, ChamberCase{1.9, 1}, ChamberCase{2.1, 2},
                                         ChamberCase{6.0, 2}));

// Without smoothing only the start, pieces along the sites and markers are written; markers name the
// bottlenecks a profile runs past.
TEST(OffsetTrace, SharpLevelWritesOnlyPiecesAndMarkers) {
  Traced t(MakePocket({Rectangle(0, 0, 40, 20), Rectangle(12, 2, 28, 12)}), 0.0, 0.2, 0.5);
  ASSERT_TRUE(t.ok);
  for (const BuilderProfile& profile : t.builder.FirstSet())
    for (const BuilderEntry& entry : profile)
      for (const ToolpathMove& m : entry.moves) {
        if (m.kind == MoveKind::Line || m.kind == MoveKind::ArcXY) {
          EXPECT_EQ(m.moveClass, 4);
        }
      }
  EXPECT_GT(t.markers, 0);
}

// Corners of a square rounded within the tolerance: the sharp corner lies the tolerance outside each arc, or the
// rounding radius is capped.
TEST(OffsetTrace, SquareCornersRoundedByTheToleranceOrTheCap) {
  const Pocket square = MakePocket({Rectangle(0, 0, 10, 10)});
  VoronoiDiagram diagram(1e6, 1e-4, 1e-4);
  ASSERT_TRUE(diagram.BuildWithPerturbation(square.store, square.Views(), 0.0003));
  ASSERT_EQ(diagram.CountRegions(0.0), 1);
  OffsetDiagram d(2e-5, 2e-4, 0.00022);
  ASSERT_EQ(d.Build(diagram, 0, 0.0), 1);
  OffsetLevel level;
  // The level is filled by hand on the edge path from the loop's root up to the peak at radius 5.
  // A smoothing radius 0.4 above the level's own lets each corner be cut by 0.4.
  level.from = d.loopRoots[0];
  level.to = level.from->parent1;
  level.radius = 1.0;
  level.smoothRadius = 1.4;
  for (double maxRadius : {-1.0, 0.5}) {
    // A fresh builder per cap, so the sets hold the profile of this trace alone.
    ToolpathBuilder builder;
    builder.Setup(ToolpathBuilderParameters{}, 4, 0.0003);
    d.TraceOffsetLevel(builder, level, 0.0, maxRadius, 0.0, 0.0, nullptr, 31, true);
    const std::vector<ArcMove> arcs = Arcs(builder.FirstSet());
    ASSERT_EQ(arcs.size(), 4u);
    // An arc of radius R tangent to both sides of a right angle passes the corner at R (sqrt(2) -
    // 1), measured along the bisector. A cut of 0.4 gives R of about 0.966; the cap of 0.5 gives a
    // cut of about 0.207. A maximum of -1 leaves the radius uncapped.
    const double expected = maxRadius == -1.0 ? 0.4 / (std::sqrt(2.0) - 1.0) : 0.5;
    for (const ArcMove& a : arcs) {
      EXPECT_NEAR(a.radius, expected, 1e-9);
      EXPECT_EQ(a.moveClass, 1);
      // The sharp profile is the square from 1 to 9, and an arc's centre lies less than 1 inside
      // its corner, so comparing with the middle at 5 finds the corner it rounds.
      const CVector2d corner{a.centre.x < 5 ? 1.0 : 9.0, a.centre.y < 5 ? 1.0 : 9.0};
      // This d hides the offset diagram of the same name until the end of the loop body.
      const CVector2d d = corner - a.centre;
      EXPECT_NEAR(std::sqrt(d.Dot(d)) - a.radius, expected * (std::sqrt(2.0) - 1.0), 1e-9);
    }
    EXPECT_EQ(Polygons(builder.SecondSet())[0].size(), 4u * 3u) << "each corner: its point, back to the exit, the side";
  }
}

}  // namespace
