// The stay-on-surface link path over synthetic area-clearance levels: its construction from two circles, its
// length and output, the cell corridor and its crossing nodes, and the clearance test with its repairs, each
// checked against the pocket's outlines by the independent measure of the fixtures.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Machining/LinkerTestSupport.h"
#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/CutterQueries/AreaClearToolpathSet.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/StayOnSurfacePath.h"
#include "Machining/PocketFixtures.h"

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

TEST_F(StayOnSurfacePath, ACrossedEdgeWhoseEndsCoincideGivesAFiniteNode) {
  const std::vector<Outline> outlines = {Square(0, 0, 100, 100, 30, {{1, 0}, {2, 2}}),
                                         Square(40, 30, 60, 70, 31, {{1, 0}, {2, 3}})};
  EvaTessToolpathAreaClear& area = Area(outlines);
  const CVector2d S(20, 85), E(80, 85);
  const std::vector<CLinkCrossing> corridor =
      FindCellCorridor(area, S, LocateCell(area, S).cell, E, LocateCell(area, E).cell);
  ASSERT_EQ(corridor.size(), 1u);
  // The crossed edge shrinks to its start vertex: it has no direction to move off the vertex along.
  CAreaClearBridge& edge = area.bridges[static_cast<std::size_t>(corridor[0].edge)];
  edge.b.x = edge.a.x;
  edge.b.y = edge.a.y;
  const CVector2d vertex(edge.a.x, edge.a.y);
  struct Case {
    std::string name;
    double r0;
    int selector;
  };
  const std::vector<Case> cases = {
      {"the vertex circle holds the crossing", 5.0, -1},
      {"no circle fits at the vertex", -1.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const CAreaClearBridgeEnd* end : {&edge.a, &edge.b})
      area.cornerLists[static_cast<std::size_t>(end->pathProfile)][static_cast<std::size_t>(end->vertex)].clearance = c.r0;
    CLinkCrossing crossing = corridor[0];
    crossing.point = vertex;
    CLinkPath path(S, S, 0, false, E, 0, false, E, area);
    const auto nodes = path.AddCrossingNodes({crossing}, area);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->selector, c.selector);
    EXPECT_EQ(nodes[0]->entry, vertex);
    EXPECT_EQ(nodes[0]->exit, vertex);
  }
}

namespace {

constexpr double kPi = 3.141592653589793;

CVector2d OnCircle(const CVector2d& c, double r, double angle) { return c + CVector2d(std::cos(angle), std::sin(angle)) * r; }

// A node wrapping the circle from one angle to another, turning clockwise when `clockwise`.
CLinkPathNode Wrap(const CVector2d& c, double r, bool clockwise, double from, double to) {
  return CLinkPathNode(c, r, clockwise, OnCircle(c, r, from), OnCircle(c, r, to));
}

}  // namespace

TEST_F(StayOnSurfacePath, SimplifyDropsWrapsThatCannotBeCutAndFlattensTinyArcs) {
  // The square pocket with the island of x 40..60, y 30..70, tied to the top by a cell edge.
  EvaTessToolpathAreaClear& area = Area({Square(0, 0, 100, 100, 30, {{1, 2}}), Square(40, 30, 60, 70, 31, {{1, 3}})});
  const CVector2d c(50, 15);
  struct Case {
    std::string name;
    CLinkPathNode inner;
    double minArcAngle;
    bool kept;
    bool flattened;  // entry and exit become one point, on the circle halfway between them
  };
  const std::vector<Case> cases = {
      {"a quarter turn inside the area", Wrap(c, 5, false, -kPi / 2, 0), 0.01, true, false},
      {"a point node inside", PointNode({50, 0.5}), 0.01, true, false},
      {"a point node outside by more than the margin", PointNode({50, -0.5}), 0.01, false, false},
      {"a wrap whose entry lies outside", Wrap({50, 3}, 5, false, -kPi / 2, 0), 0.01, false, false},
      {"a wrap of more than half a turn", Wrap(c, 5, false, 0, 1.1 * kPi), 0.01, false, false},
      // From 150 to 30 degrees over the top of a circle below the island: its middle runs into the island.
      {"an arc that runs into the island", Wrap({50, 25}, 8, true, 5 * kPi / 6, kPi / 6), 0.01, false, false},
      {"a wrap of radius 0", CLinkPathNode({50, 15}, 0, true, {50, 15}, {50, 15}), 0.01, true, false},
      // Nearly a whole turn, but its ends lie within the margin of each other: kept, and flattened.
      {"a wrap whose ends lie within the margin", Wrap(c, 5, false, 0.001, 0), 0.01, true, true},
      {"an arc below the minimum angle", Wrap(c, 5, false, 0.2, 0.205), 0.01, true, true},
      {"an arc above the minimum angle", Wrap(c, 5, false, 0.2, 0.22), 0.01, true, false},
      {"a minimum angle of 0 keeps every arc", Wrap(c, 5, false, 0.2, 0.2 + 1e-9), 0.0, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CLinkPath path({10, 10}, {10, 10}, 0, false, {90, 10}, 0, false, {90, 10}, area);
    path.nodes.insert(path.Last(), k.inner);
    path.Simplify(area, k.minArcAngle);
    ASSERT_EQ(path.nodes.size(), k.kept ? 3u : 2u);
    EXPECT_EQ(path.First()->entry, CVector2d(10, 10));
    EXPECT_EQ(path.Last()->exit, CVector2d(90, 10));
    if (!k.kept) continue;
    const CLinkPathNode& n = *std::next(path.First());
    if (k.flattened) {
      EXPECT_EQ(n.entry, n.exit);
      const CLinkCircle& circle = n.SelectedCircle();
      const CVector2d mid = (k.inner.entry + k.inner.exit) * 0.5 - circle.centre;
      const CVector2d expected = circle.centre + mid / std::hypot(mid.x, mid.y) * circle.radius;
      EXPECT_NEAR(n.entry.x, expected.x, 1e-9);
      EXPECT_NEAR(n.entry.y, expected.y, 1e-9);
    } else {
      EXPECT_EQ(n.entry, k.inner.entry);
      EXPECT_EQ(n.exit, k.inner.exit);
    }
    // Every node knows its cells again.
    for (const CLinkPathNode& node : path.nodes) {
      EXPECT_GE(node.entryCell, 0);
      EXPECT_GE(node.exitCell, 0);
    }
  }
}

TEST_F(StayOnSurfacePath, SimplifyFlattensTinyEndArcsOntoTheirEnds) {
  EvaTessToolpathAreaClear& area = Area({Square(0, 0, 100, 100, 30)});
  const CVector2d c1(20, 50), c2(80, 50);
  CLinkPath path({10, 10}, c1, 1, false, c2, 1, false, {90, 10}, area);
  // A start arc of 0.005 rad and an end arc of a quarter turn; then both of 0.005 rad.
  for (const double endSweep : {kPi / 2, 0.005}) {
    SCOPED_TRACE(endSweep);
    CLinkPathNode& first = *path.First();
    CLinkPathNode& last = *path.Last();
    first.entry = OnCircle(c1, 1, -kPi / 2);
    first.exit = OnCircle(c1, 1, -kPi / 2 + 0.005);
    last.entry = OnCircle(c2, 1, kPi / 2);
    last.exit = OnCircle(c2, 1, kPi / 2 + endSweep);
    const CVector2d lastEntry = last.entry;
    path.Simplify(area, 0.01);
    ASSERT_EQ(path.nodes.size(), 2u);
    // The start arc leaves from where it began; the end arc arrives where it was to end.
    EXPECT_EQ(first.exit, first.entry);
    if (endSweep < 0.01) {
      EXPECT_EQ(last.entry, last.exit);
    } else {
      EXPECT_EQ(last.entry, lastEntry);
    }
  }
}

TEST_F(StayOnSurfacePath, RouteContactsAreTheVerticesAndBulgingArcsOfItsChannels) {
  // One cell fed by hand into the corridor of the link (0, 0) -> (10, 0): the boundary box with an island of
  // x 3..7, y -1..1 hanging from its top by a cell edge at x = 5, so the route passes below the island. The
  // island's underside and the boundary's floor vary; their vertex references select records of profile 0 of
  // an area whose radii each case sets, all other references select no record.
  EvaTessToolpathAreaClear& area = Area({Square(0, 0, 100, 100, 30)});
  const CVector2d A(0, 0), B(10, 0);
  using Feed = std::function<void(CLinkCorridor&)>;
  auto ref = [](int k) { return CProfileVertexRef{0, k}; };
  const CProfileVertexRef none;
  auto line = [](CLinkCorridor& c, CVector2f a, CVector2f b, CProfileVertexRef ra = {}, CProfileVertexRef rb = {}) {
    c.AddLine(a, b, ra, rb);
  };
  auto cell = [&](CLinkCorridor& c, const Feed& underside, const Feed& floor) {
    line(c, {-5, -5}, {-5, 5});
    line(c, {-5, 5}, {5, 5});
    line(c, {5, 5}, {5, 1});
    line(c, {5, 1}, {3, 1});
    line(c, {3, 1}, {3, -1});
    if (underside) underside(c);  // from (3, -1) to (7, -1)
    else line(c, {3, -1}, {7, -1});
    line(c, {7, -1}, {7, 1});
    line(c, {7, 1}, {5, 1});
    line(c, {5, 1}, {5, 5});
    line(c, {5, 5}, {15, 5});
    line(c, {15, 5}, {15, -5});
    if (floor) floor(c);  // from (15, -5) to (-5, -5)
    else line(c, {15, -5}, {-5, -5});
    c.FinishChains();
  };
  struct Expected {
    CVector2f point;
    double distance;
    bool onCeiling;
  };
  struct Case {
    std::string name;
    Feed underside, floor;
    std::vector<std::pair<int, double>> radii;
    std::vector<Expected> contacts;
  };
  const std::vector<Case> cases = {
      {"straight floor and ceilings", nullptr, nullptr, {{1, 0.5}}, {}},
      // The underside is a V: its lowest vertex lies between two lines.
      {"a vertex between two lines",
       [&](CLinkCorridor& c) {
         line(c, {3, -1}, {5, -2}, none, ref(1));
         line(c, {5, -2}, {7, -1}, ref(1), none);
       },
       nullptr,
       {{1, 0.5}},
       {{{5, -2}, 0.5, true}}},
      // The underside is a half circle bulging down into the channel.
      {"an arc bulging from the ceiling",
       [&](CLinkCorridor& c) { c.AddArc(false, {3, -1}, {5, -1}, {7, -1}, ref(1)); },
       nullptr,
       {{1, 0.25}},
       {{{5, -1}, 2.25, true}}},
      {"an arc bulging away from the channel above",
       [&](CLinkCorridor& c) { c.AddArc(true, {3, -1}, {5, -1}, {7, -1}, ref(1)); },
       nullptr,
       {{1, 0.25}},
       {}},
      // A hump in the floor rises into the channel; a dip falls away from it.
      {"an arc bulging from the floor",
       nullptr,
       [&](CLinkCorridor& c) {
         line(c, {15, -5}, {6, -5});
         c.AddArc(false, {6, -5}, {5, -5}, {4, -5}, ref(1));
         line(c, {4, -5}, {-5, -5});
       },
       {{1, 0.25}},
       {{{5, -5}, 1.25, false}}},
      {"an arc dipping from the floor",
       nullptr,
       [&](CLinkCorridor& c) {
         line(c, {15, -5}, {6, -5});
         c.AddArc(true, {6, -5}, {5, -5}, {4, -5}, ref(1));
         line(c, {4, -5}, {-5, -5});
       },
       {{1, 0.25}},
       {}},
      // Where a line meets an arc there is no vertex to round: the arc is the contact.
      {"a line meeting an arc",
       [&](CLinkCorridor& c) {
         line(c, {3, -1}, {4, -1}, none, ref(5));
         c.AddArc(false, {4, -1}, {5, -1}, {6, -1}, ref(1));
         line(c, {6, -1}, {7, -1}, ref(6), none);
       },
       nullptr,
       {{1, 0.25}, {5, 0.5}, {6, 0.5}},
       {{{5, -1}, 1.25, true}}},
      // Vertices of the floor and of the ceiling come sorted along the link.
      {"floor and ceiling vertices",
       [&](CLinkCorridor& c) {
         line(c, {3, -1}, {5.5, -2}, none, ref(1));
         line(c, {5.5, -2}, {7, -1}, ref(1), none);
       },
       [&](CLinkCorridor& c) {
         line(c, {15, -5}, {6, -5});
         line(c, {6, -5}, {4.5, -4}, none, ref(6));
         line(c, {4.5, -4}, {3, -5}, ref(6), none);
         line(c, {3, -5}, {-5, -5});
       },
       {{1, 0.5}, {6, 0.75}},
       {{{4.5, -4}, 0.75, false}, {{5.5, -2}, 0.5, true}}},
      // Vertices with no circle (radius -1) are no contacts.
      {"unusable records", 
       [&](CLinkCorridor& c) {
         line(c, {3, -1}, {5, -2}, none, ref(1));
         line(c, {5, -2}, {7, -1}, ref(1), none);
       },
       nullptr,
       {},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto& records = area.cornerLists[0];
    records.assign(8, CAreaClearCorner{});
    for (const auto& [vertex, radius] : k.radii) records[static_cast<std::size_t>(vertex)].clearance = radius;
    CLinkCorridor corridor(A, B, 0.012);
    cell(corridor, k.underside, k.floor);
    ASSERT_TRUE(corridor.FindRoute());
    ASSERT_EQ(corridor.route.size(), 3u);
    std::vector<CCorridorContact> contacts;
    corridor.CollectContacts(contacts, area);
    // An arc cut at its lowest point gives a contact per part: each place is counted once.
    std::vector<CCorridorContact> places;
    for (const CCorridorContact& c : contacts)
      if (places.empty() || !(places.back().point == c.point)) places.push_back(c);
    ASSERT_EQ(places.size(), k.contacts.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].point, k.contacts[i].point) << i;
      EXPECT_DOUBLE_EQ(places[i].distance, k.contacts[i].distance) << i;
      EXPECT_EQ(places[i].onCeiling, k.contacts[i].onCeiling) << i;
    }
    for (std::size_t i = 1; i < contacts.size(); ++i) EXPECT_LE(contacts[i - 1].u, contacts[i].u);
  }
}
