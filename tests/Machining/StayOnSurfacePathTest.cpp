// The stay-on-surface link path over synthetic area-clearance levels: its construction from two circles, its
// length and output, the cell corridor and its crossing nodes, and the clearance test with its repairs, each
// checked against the pocket's outlines by the independent measure of the fixtures.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LinkerTestSupport.h"
#include "Machining/AreaClearEvaluator.h"
#include "Machining/AreaClearToolpathSet.h"
#include "Machining/FragLinker.h"
#include "Machining/StayOnSurfacePath.h"
#include "PocketFixtures.h"

using namespace pocket_testing;

namespace {

class StayOnSurfacePath : public PocketTest {
protected:
  void SetUp() override {
    PocketTest::SetUp();
    RegisterAreaClearEvaluators();
  }
  // The level's area as the linker builds it: box grid, margin and corner radii.
  EvaTessToolpathAreaClear& Area(const std::vector<Outline>& outlines, double clearance = 1.0) {
    EntityList keys(false);
    keys.Append(MakeLevel(outlines, {}, 0.0f));
    sets.push_back(std::make_unique<CAreaClearToolpathSet>(Db(), keys, nullptr, clearance));
    return *sets.back()->evaluators[0];
  }
  std::vector<std::unique_ptr<CAreaClearToolpathSet>> sets;
};

// The path's straight parts and arcs sampled every 0.01 mm; returns the least clearance met.
double LeastClearance(const CLinkPath& path, const PocketShape& shape) {
  double least = 1e300;
  auto sample = [&](const CVector2d& a, const CVector2d& b) {
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    const int n = std::max(1, static_cast<int>(std::ceil(l / 0.01)));
    for (int i = 0; i <= n; ++i) least = std::min(least, PocketClearance(shape, a + (b - a) * (double(i) / n)));
  };
  for (auto it = path.nodes.begin(); it != path.nodes.end(); ++it) {
    const auto next = std::next(it);
    if (next != path.nodes.end()) sample(it->exit, next->entry);
  }
  return least;
}

}  // namespace

TEST_F(StayOnSurfacePath, TwoCirclePaths) {
  EvaTessToolpathAreaClear& area = Area({Square(0, 0, 100, 100, 30)});
  struct Case {
    std::string name;
    CVector2d c1;
    double r1;
    bool cw1;
    CVector2d c2;
    double r2;
    bool cw2;
    CVector2d t1, t2;
  };
  const std::vector<Case> cases = {
      {"two points", {20, 50}, 0, false, {80, 50}, 0, false, {20, 50}, {80, 50}},
      // Counter-clockwise on both: the common tangent below the centres.
      {"same sense", {20, 50}, 1, false, {80, 50}, 1, false, {20, 49}, {80, 49}},
      {"opposite senses cross over", {20, 50}, 1, false, {80, 50}, 1, true, {20.0 + 2.0 / 60.0, 50 - std::sqrt(1 - 1.0 / 900)},
       {80.0 - 2.0 / 60.0, 50 + std::sqrt(1 - 1.0 / 900)}},
      // No tangent between circles about one centre: the points on the centre line, ties to the minus side.
      {"one centre", {50, 50}, 1, false, {50, 50}, 2, false, {49, 50}, {48, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CLinkPath path(c.c1 + CVector2d(-c.r1, 0), c.c1, c.r1, c.cw1, c.c2, c.r2, c.cw2, c.c2 + CVector2d(c.r2, 0), area);
    ASSERT_EQ(path.nodes.size(), 2u);
    EXPECT_NEAR(path.nodes.front().exit.x, c.t1.x, 1e-9);
    EXPECT_NEAR(path.nodes.front().exit.y, c.t1.y, 1e-9);
    EXPECT_NEAR(path.nodes.back().entry.x, c.t2.x, 1e-9);
    EXPECT_NEAR(path.nodes.back().entry.y, c.t2.y, 1e-9);
    // The end arcs never count.
    EXPECT_NEAR(path.Length(), std::hypot(c.t2.x - c.t1.x, c.t2.y - c.t1.y), 1e-9);
  }
}

TEST_F(StayOnSurfacePath, EmitWritesArcsAndLinesAtTheBuildersHeight) {
  EvaTessToolpathAreaClear& area = Area({Square(0, 0, 100, 100, 30)});
  for (const bool skipLastArc : {false, true}) {
    SCOPED_TRACE(skipLastArc);
    const CLinkPath path({19, 50}, {20, 50}, 1, false, {80, 50}, 1, false, {81, 50}, area);
    ToolpathBuilder builder;
    SetUpLinkerBuilder(builder, ToolpathBuilderParameters());
    builder.SetConstantZ(-2.0);
    const CVector2d last = path.Emit(builder, skipLastArc);
    const auto moves = linker_testing::WrittenMoves(builder);
    ASSERT_EQ(moves.size(), skipLastArc ? 2u : 3u);
    EXPECT_EQ(moves[0].kind, MoveKind::ArcXY);
    for (const auto& m : moves) EXPECT_EQ(m.end.z, -2.0);
    EXPECT_NEAR(last.x, skipLastArc ? 80.0 : 81.0, 1e-9);
    EXPECT_NEAR(last.y, skipLastArc ? 49.0 : 50.0, 1e-9);
  }
}

TEST_F(StayOnSurfacePath, ClearanceRepairsEveryGapThatLeavesTheArea) {
  struct Case {
    std::string name;
    std::vector<Outline> outlines;
    PocketShape shape;
    std::vector<CVector2d> points;  // start, inner point nodes, end
    int repaired;
  };
  PocketShape one, two;
  one.outers = two.outers = {Corners(0, 0, 100, 100)};
  one.islands = {Corners(40, 30, 60, 70)};
  two.islands = {Corners(22, 30, 38, 70), Corners(62, 30, 78, 70)};
  const std::vector<Outline> withOne = {Square(0, 0, 100, 100, 30, {{1, 2}}), Square(40, 30, 60, 70, 31, {{1, 3}})};
  const std::vector<Outline> withTwo = {
      Outline{{{0, 0}, {0, 100}, {30, 100}, {70, 100}, {100, 100}, {100, 0}}, {}, 30, {{1, 2}, {2, 3}}},
      Square(22, 30, 38, 70, 31, {{1, 3}}), Square(62, 30, 78, 70, 31, {{2, 3}})};
  const std::vector<Case> cases = {
      {"a clear gap", withOne, one, {{20, 20}, {80, 20}}, 0},
      {"through the island", withOne, one, {{20, 50}, {80, 50}}, 1},
      {"one gap through both islands", withTwo, two, {{10, 50}, {90, 50}}, 1},
      {"two gaps, one through each island", withTwo, two, {{10, 50}, {50, 15}, {90, 50}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EvaTessToolpathAreaClear& area = Area(c.outlines);
    CLinkPath path(c.points.front(), c.points.front(), 0, false, c.points.back(), 0, false, c.points.back(), area);
    for (std::size_t i = 1; i + 1 < c.points.size(); ++i) path.nodes.insert(path.Last(), PointNode(c.points[i]));
    for (CLinkPathNode& n : path.nodes) n.entryCell = n.exitCell = LocateCell(area, n.entry).cell;
    EXPECT_EQ(path.CheckClearance(area), c.repaired);
    EXPECT_GE(LeastClearance(path, c.shape), -static_cast<double>(0.012f));
  }
  // An end farther outside than 0.9 times the margin makes the path unusable.
  EvaTessToolpathAreaClear& area = Area(withOne);
  CLinkPath outside({-1, 50}, {-1, 50}, 0, false, {20, 50}, 0, false, {20, 50}, area);
  EXPECT_EQ(outside.CheckClearance(area), -1);
}

TEST_F(StayOnSurfacePath, CellCorridorCrossingNodes) {
  // Two bridges cut the ring round the island into a left and a right cell.
  const std::vector<Outline> outlines = {Square(0, 0, 100, 100, 30, {{1, 0}, {2, 2}}),
                                         Square(40, 30, 60, 70, 31, {{1, 0}, {2, 3}})};
  EvaTessToolpathAreaClear& area = Area(outlines);
  ASSERT_EQ(area.faces.size(), 2u);
  // The line between S and E crosses the upper cell edge (x = 50 from y = 70 to 100) at y = 85.
  const CVector2d S(20, 85), E(80, 85);
  const int sCell = LocateCell(area, S).cell, eCell = LocateCell(area, E).cell;
  ASSERT_NE(sCell, eCell);
  EXPECT_TRUE(FindCellCorridor(area, S, sCell, S, sCell).empty());
  const std::vector<CLinkCrossing> corridor = FindCellCorridor(area, S, sCell, E, eCell);
  ASSERT_EQ(corridor.size(), 1u);
  EXPECT_EQ(corridor[0].cell, sCell);
  const CAreaClearBridge& edge = area.bridges[static_cast<std::size_t>(corridor[0].edge)];
  struct Case {
    std::string name;
    double r0, r1;
    int selector;
  };
  // Radii of the vertex records at the crossed edge's two ends; -1 means no circle fits there.
  const std::vector<Case> cases = {
      {"far from both vertices", 1.0, 1.0, 2},
      {"within the start vertex's circle", 1000.0, 1.0, -1},
      {"within the end vertex's circle", 1.0, 1000.0, 1},
      {"no circle fits at either vertex", -1.0, -1.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area.cornerLists[static_cast<std::size_t>(edge.a.pathProfile)][static_cast<std::size_t>(edge.a.vertex)].clearance = c.r0;
    area.cornerLists[static_cast<std::size_t>(edge.b.pathProfile)][static_cast<std::size_t>(edge.b.vertex)].clearance = c.r1;
    CLinkPath path(S, S, 0, false, E, 0, false, E, area);
    const auto nodes = path.AddCrossingNodes(corridor, area);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->selector, c.selector);
    EXPECT_TRUE(std::isfinite(nodes[0]->entry.x) && std::isfinite(nodes[0]->entry.y));
    if (c.selector == 2) {
      EXPECT_EQ(nodes[0]->entry, corridor[0].point);
    }
  }
}
