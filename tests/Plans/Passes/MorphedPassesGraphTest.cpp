// The drive boundary graph of the morphed passes: which faces become patches and what is reported about the
// rest, with the edge lists of the messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Plans/MorphDriveFixture.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Plans/Passes/MorphedPassesGraph.h"

namespace morph_test {
namespace {

const std::string kRemoving =
    "Morphing Boundaries: Removing following edges because associated nodes do not form a closed patch: ";
const std::string kSection = "Morphing Boundaries: discarding boundary section between: ";

class MorphGraphTest : public plan_test::PlanDatabaseTest {
protected:
  MorphGraph Build(const Drives& drives) {
    boundaries = drives.Boundaries();
    MorphGraph graph;
    graph.BuildBoundaryGraph(boundaries);
    graph.FindPatches(boundaries);
    return graph;
  }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const auto& line : log.Lines())
      if (line.severity == 2) {
        std::string text = line.text.ToUtf8();
        if (text.rfind("warning: ", 0) == 0) text.erase(0, 9);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        out.push_back(text);
      }
    return out;
  }
  std::vector<MorphBoundary> boundaries;
};

struct GraphCase {
  const char* name;
  Drives drives;
  std::size_t patches;
  std::vector<std::string> warnings;
};

Drives WithExtra(Drives d, void (*extra)(Drives&)) {
  extra(d);
  return d;
}

std::vector<GraphCase> GraphCases() {
  std::vector<GraphCase> cases;
  cases.push_back({"Rectangle", Rectangle(10, 5), 1, {}});
  cases.push_back({"LoneRing",
                   WithExtra(Rectangle(10, 5),
                             [](Drives& d) { d.Ring({{50, 50}, {60, 50}, {60, 60}, {50, 60}}, kParallel); }),
                   1,
                   {"Morphing Boundaries: discarding closed boundary with no associated nodes containing the point: " +
                    Point(50, 50)}});
  cases.push_back({"LoneOpenBoundary",
                   WithExtra(Rectangle(10, 5), [](Drives& d) { d.Open({{50, 0}, {60, 0}}, kParallel); }),
                   1,
                   {kSection + Point(50, 0) + " and " + Point(60, 0)}});
  {
    // Loose ends beyond the outermost nodes: the end piece is reported, the start piece not, since word 0
    // names point 0.
    Drives d;
    d.Open({{-5, 0}, {0, 0}, {10, 0}, {15, 0}}, kParallel)
        .Open({{0, 5}, {10, 5}}, kParallel)
        .Open({{0, 0}, {0, 5}}, kPerpendicular)
        .Open({{10, 0}, {10, 5}}, kPerpendicular);
    cases.push_back({"LooseEnds", d, 1, {kSection + Point(10, 0) + " and " + Point(15, 0)}});
  }
  cases.push_back({"DanglingChain",
                   WithExtra(Rectangle(10, 5),
                             [](Drives& d) {
                               d.Open({{10, 5}, {20, 5}}, kParallel).Open({{20, 5}, {25, 8}}, kPerpendicular);
                             }),
                   1,
                   {kSection + Point(20, 5) + " and " + Point(25, 8), kRemoving + Edge(10, 5, 20, 5)}});
  {
    Drives d;
    d.Open({{0, 0}, {10, 0}}, kParallel)
        .Open({{0, 5}, {10, 5}}, kParallel)
        .Open({{0, 0}, {0, 5}}, kParallel)
        .Open({{10, 0}, {10, 5}}, kParallel);
    cases.push_back({"AllParallel", d, 0,
                     {"Morphing Boundaries: Not considering patch with following edges (all parallel edge type): " +
                      Edge(0, 0, 0, 5) + ", " + Edge(0, 5, 10, 5) + ", " + Edge(10, 0, 10, 5) + ", " +
                      Edge(0, 0, 10, 0)}});
  }
  {
    // The top is two boundaries running towards its middle: five sides.
    Drives d;
    d.Open({{0, 0}, {10, 0}}, kParallel)
        .Open({{0, 5}, {5, 5}}, kParallel)
        .Open({{10, 5}, {5, 5}}, kParallel)
        .Open({{0, 0}, {0, 5}}, kPerpendicular)
        .Open({{10, 0}, {10, 5}}, kPerpendicular);
    cases.push_back({"FiveSides", d, 0,
                     {"Morphing Boundaries: Patch must have three or four distinct edges. Not considering patch with "
                      "following 5 edges: " +
                      Edge(0, 0, 0, 5) + ", " + Edge(0, 5, 5, 5) + ", " + Edge(10, 5, 5, 5) + ", " +
                      Edge(10, 0, 10, 5) + ", " + Edge(0, 0, 10, 0)}});
  }
  {
    // The perpendicular sides must both run from side 0 to side 1.
    Drives d;
    d.Open({{0, 0}, {10, 0}}, kParallel)
        .Open({{0, 5}, {10, 5}}, kParallel)
        .Open({{0, 0}, {0, 5}}, kPerpendicular)
        .Open({{10, 5}, {10, 0}}, kPerpendicular);
    cases.push_back({"ReversedPerpendicularSide", d, 0,
                     {"Morphing Boundaries: Badly oriented perpendicular type edge, not considering patch with "
                      "following edges: " +
                      Edge(0, 0, 0, 5) + ", " + Edge(0, 5, 10, 5) + ", " + Edge(10, 5, 10, 0) + ", " +
                      Edge(0, 0, 10, 0)}});
  }
  {
    Drives d;
    d.Open({{0, 0}, {10, 0}}, kParallel)
        .Open({{10, 5}, {0, 5}}, kParallel)
        .Open({{0, 0}, {0, 5}}, kPerpendicular)
        .Open({{10, 0}, {10, 5}}, kPerpendicular);
    cases.push_back({"ReversedParallelSide", d, 0,
                     {"Morphing Boundaries: Badly oriented parallel type edge, not considering patch with "
                      "following edges: " +
                      Edge(0, 0, 0, 5) + ", " + Edge(10, 5, 0, 5) + ", " + Edge(10, 0, 10, 5) + ", " +
                      Edge(0, 0, 10, 0)}});
  }
  {
    // Two perpendicular sides meeting halfway up the left and two parallel ones round the other corner: two
    // pairs of sides of one type.
    Drives d;
    d.Open({{0, 0}, {10, 0}}, kParallel)
        .Open({{0, 5}, {10, 5}}, kParallel)
        .Open({{0, 0}, {0, 2.5}}, kPerpendicular)
        .Open({{0, 5}, {0, 2.5}}, kPerpendicular)
        .Open({{10, 5}, {10, 0}}, kParallel);
    cases.push_back({"TwoSameTypePairs", d, 0,
                     {"Morphing Boundaries: Order of parallel and perpendicular type edges incorrect, not considering "
                      "patch with following edges: " +
                      Edge(0, 0, 0, 2.5) + ", " + Edge(0, 5, 0, 2.5) + ", " + Edge(0, 5, 10, 5) + ", " +
                      Edge(10, 5, 10, 0) + ", " + Edge(0, 0, 10, 0)}});
  }
  {
    // Three sides pass the order check through their one pair of parallel sides.
    Drives d;
    d.Open({{0, 0}, {10, 0}}, kParallel).Open({{0, 5}, {10, 0}}, kParallel).Open({{0, 0}, {0, 5}}, kPerpendicular);
    cases.push_back({"Triangle", d, 1, {}});
  }
  {
    // Shared points must be equal as floats: a corner a hair apart makes no node, and the square falls apart.
    Drives d;
    d.Open({{0, 0}, {10, 0}}, kParallel)
        .Open({{0, 5}, {10, 5}}, kParallel)
        .Open({{0, 0}, {0, 5}}, kPerpendicular)
        .Open({{10.001, 0}, {10, 5}}, kPerpendicular);
    cases.push_back({"NearMissCorner", d, 0,
                     {kSection + Point(0, 0) + " and " + Point(10, 0),
                      kRemoving + Edge(0, 5, 10, 5) + ", " + Edge(0, 0, 0, 5)}});
  }
  return cases;
}

TEST_F(MorphGraphTest, FacesBecomePatchesOrAreReported) {
  for (const GraphCase& c : GraphCases()) {
    SCOPED_TRACE(c.name);
    const std::size_t before = log.Lines().size();
    const MorphGraph graph = Build(c.drives);
    EXPECT_EQ(graph.patches.size(), c.patches);
    std::vector<std::string> warnings = Warnings();
    warnings.erase(warnings.begin(), warnings.begin() + static_cast<std::ptrdiff_t>(std::min(before, warnings.size())));
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST_F(MorphGraphTest, RectanglePatchHasItsSidesAndCornersInPlace) {
  const MorphGraph graph = Build(Rectangle(10, 5));
  ASSERT_EQ(graph.patches.size(), 1u);
  const MorphPatch& p = graph.patches[0];
  // Side 0 is the bottom, side 1 the top, side 2 the left and side 3 the right, each in its own direction.
  const CVector2d ends[4][2] = {{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}, {{0, 0}, {0, 5}}, {{10, 0}, {10, 5}}};
  for (int side = 0; side < 4; ++side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(p.PointOnSide(side, 0.0), ends[side][0]);
    EXPECT_EQ(p.PointOnSide(side, 1.0), ends[side][1]);
    EXPECT_DOUBLE_EQ(p.sideLengths[static_cast<std::size_t>(side)], side < 2 ? 10.0 : 5.0);
  }
  EXPECT_EQ(p.c0, CVector2d(0, 0));
  EXPECT_EQ(p.c2, CVector2d(10, 0));
  EXPECT_EQ(p.c1, CVector2d(0, 5));
  EXPECT_EQ(p.c3, CVector2d(10, 5));
  // Each edge is walked by the patch once: the bottom and the right with the boundary, the others against.
  int forward = 0, backward = 0;
  for (const MorphEdge& e : graph.edges) forward += e.forwardPatch == 0, backward += e.backwardPatch == 0;
  EXPECT_EQ(forward + backward, 4);
}

// On a rectangle the Coons blend is bilinear: S(u, v) = (10 u, 5 v).
TEST_F(MorphGraphTest, CoonsBlendOfARectangleIsBilinear) {
  const MorphGraph graph = Build(Rectangle(10, 5));
  ASSERT_EQ(graph.patches.size(), 1u);
  for (double u : {0.0, 0.1, 0.37, 0.5, 0.99, 1.0})
    for (double v : {0.0, 0.25, 0.6, 1.0}) {
      const CVector2d s = graph.patches[0].PointAt(u, v);
      EXPECT_NEAR(s.x, 10 * u, 1e-12);
      EXPECT_NEAR(s.y, 5 * v, 1e-12);
    }
}

// A three-sided patch lacks a perpendicular side: that side is the corner where the parallel sides meet.
TEST_F(MorphGraphTest, TrianglePatchCollapsesItsMissingSideToACorner) {
  Drives d;
  d.Open({{0, 0}, {10, 0}}, kParallel).Open({{0, 5}, {10, 0}}, kParallel).Open({{0, 0}, {0, 5}}, kPerpendicular);
  const MorphGraph graph = Build(d);
  ASSERT_EQ(graph.patches.size(), 1u);
  const MorphPatch& p = graph.patches[0];
  EXPECT_FALSE(p.HasSide(3));
  EXPECT_EQ(p.c2, CVector2d(10, 0));
  EXPECT_EQ(p.c3, CVector2d(10, 0));
  for (double v : {0.0, 0.3, 1.0}) {
    const CVector2d s = p.PointAt(1.0, v);
    EXPECT_NEAR(s.x, 10.0, 1e-12);
    EXPECT_NEAR(s.y, 0.0, 1e-12);
  }
}

// Two concentric circles and a radial connector: the annulus is one four-sided patch (ring 1, the connector,
// ring 2, the connector again); the disc inside ring 1 is a face of parallel edges only.
TEST_F(MorphGraphTest, ConcentricRingsWithAConnectorGiveOneFourSidedPatch) {
  Drives d;
  d.Circle({0, 0}, 10, kParallel).Circle({0, 0}, 20, kParallel).Open({{10, 0}, {20, 0}}, kPerpendicular);
  const MorphGraph graph = Build(d);
  // Each ring meets the rest at one point and is cut in two there.
  EXPECT_EQ(graph.edges.size(), 5u);
  ASSERT_EQ(graph.patches.size(), 1u);
  const MorphPatch& p = graph.patches[0];
  for (int side = 0; side < 4; ++side) EXPECT_TRUE(p.HasSide(side)) << side;
  // The rings are sides 0 and 1, the connector sides 2 and 3: ring k + 1 is the circle 10 (k + 1) about 0.
  for (double u : {0.0, 0.2, 0.5, 0.81})
    for (double v : {0.0, 0.5, 1.0}) {
      const CVector2d s = p.PointAt(u, v);
      EXPECT_NEAR(std::hypot(s.x, s.y), 10.0 + 10.0 * v, 1e-4) << u << " " << v;
    }
  const std::vector<std::string> warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Morphing Boundaries: Not considering patch with following edges (all parallel", 0), 0u);
}

}  // namespace
}  // namespace morph_test
