// The link corridor: outlines cut into u-monotone chains in the frame of a link, junctions and channels, the
// route search (lower side first), the distances that locate a channel, and the detour along crossing outlines.
// Expected values are worked out by hand from the outlines of each case.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Machining/Linking/LinkCorridor.h"

namespace {

using Polygon = std::vector<CVector2d>;

// Adds a closed polygon as one outline, each side a line between consecutive corners.
void AddPolygon(CLinkCorridor& corridor, const Polygon& corners, int profile) {
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const std::size_t j = (i + 1) % corners.size();
    corridor.AddLine(ToVector2f(corners[i]), ToVector2f(corners[j]), {profile, static_cast<int>(i)},
                     {profile, static_cast<int>(j)});
  }
  corridor.FinishChains();
}

// Outer boundaries run clockwise, islands counter-clockwise.
Polygon Box(double x0, double y0, double x1, double y1, bool clockwise) {
  if (clockwise) return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Every chain runs in increasing u, each piece starting where the one before ended, all from one outline.
void ExpectMonotoneChains(const CLinkCorridor& corridor) {
  for (std::size_t c = 0; c < corridor.chains.size(); ++c) {
    const CCorridorChain& chain = corridor.chains[c];
    ASSERT_FALSE(chain.empty());
    const CCorridorPiece* previous = nullptr;
    for (const CCorridorPiece& piece : chain) {
      EXPECT_LE(piece.low.x, piece.high.x) << "chain " << c;
      if (previous) {
        EXPECT_EQ(previous->high.x, piece.low.x) << "chain " << c;
        EXPECT_EQ(previous->high.y, piece.low.y) << "chain " << c;
        const int a = previous->highRef.profile, b = piece.lowRef.profile;
        if (a >= 0 && b >= 0) {
          EXPECT_EQ(a, b) << "chain " << c << " mixes outlines";
        }
      }
      previous = &piece;
    }
  }
}

const CVector2d kA(0.0, 0.0), kB(10.0, 0.0);

}  // namespace

TEST(LinkCorridor, OutlinesBecomeMonotoneChains) {
  struct Case {
    std::string name;
    std::vector<Polygon> outlines;
    std::size_t chains;
    std::vector<bool> forward;  // of each chain's last piece
  };
  const std::vector<Case> cases = {
      // The sides across the link have no u extent and join the run going backwards.
      {"square aligned with the link", {Box(4, -1, 6, 1, false)}, 2, {true, false}},
      // The step's riser has no width: flipped, it joins the runs before and after into one forward chain.
      {"a step", {{{0, 1}, {4, 1}, {4, 2}, {10, 2}, {10, 5}, {0, 5}}}, 2, {true, false}},
      {"outer boundary and an island", {Box(-5, -5, 15, 5, true), Box(4, -1, 6, 1, false)}, 4, {}},
      {"outer boundary and two islands", {Box(-5, -5, 15, 5, true), Box(2, -1, 3, 1, false), Box(6, -2, 8, 1, false)}, 6, {}},
      {"three islands", {Box(-5, -5, 15, 5, true), Box(1, -1, 2, 1, false), Box(4, -1, 5, 1, false), Box(7, -1, 9, 3, false)}, 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLinkCorridor corridor(kA, kB, 0.012);
    for (std::size_t i = 0; i < c.outlines.size(); ++i) AddPolygon(corridor, c.outlines[i], static_cast<int>(i));
    EXPECT_EQ(corridor.chains.size(), c.chains);
    for (std::size_t i = 0; i < c.forward.size() && i < corridor.chains.size(); ++i)
      EXPECT_EQ(corridor.chains[i].back().forward, c.forward[i]) << i;
    ExpectMonotoneChains(corridor);
  }
  // The step's lower chain holds the run, the riser and the second run in order.
  CLinkCorridor step(kA, kB, 0.012);
  AddPolygon(step, {{0, 1}, {4, 1}, {4, 2}, {10, 2}, {10, 5}, {0, 5}}, 0);
  ASSERT_EQ(step.chains[0].size(), 3u);
  EXPECT_DOUBLE_EQ(step.chains[0].front().low.x, 0.0);
  EXPECT_DOUBLE_EQ(step.chains[0].back().high.x, 1.0);
}

TEST(LinkCorridor, ArcsAreCutAtTheirPointsOfExtremeUAndV) {
  struct Case {
    std::string name;
    CVector2f start, centre, end;
    bool clockwise;
    double margin;
    std::size_t pieces;
  };
  const std::vector<Case> cases = {
      // From the bottom of the circle to its top through its leftmost point: two quarter arcs.
      {"half circle through its extreme u", {5, -2}, {5, 0}, {5, 2}, true, 0.012, 2},
      // The same with the split point within the margin of the start: one piece.
      {"split point within the margin", {5, -2}, {5, 0}, {5, 2}, true, 30.0, 1},
      // A quarter arc from the left to the top already lies in one quadrant.
      {"quarter arc", {3, 0}, {5, 0}, {5, 2}, true, 0.012, 1},
      // A full circle (start and end equal) is added whole.
      {"full circle", {3, 0}, {5, 0}, {3, 0}, true, 0.012, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLinkCorridor corridor(kA, kB, c.margin);
    corridor.AddArc(c.clockwise, c.start, c.centre, c.end, {0, 1});
    std::size_t pieces = 0;
    for (const CCorridorChain& chain : corridor.chains) pieces += chain.size();
    EXPECT_EQ(pieces, c.pieces);
  }
  // The two quarter arcs meet at the leftmost point and read as the circle.
  CLinkCorridor corridor(kA, kB, 0.012);
  corridor.AddArc(true, {5, -2}, {5, 0}, {5, 2}, {0, 1});
  corridor.FinishChains();
  for (const CCorridorChain& chain : corridor.chains)
    for (const CCorridorPiece& p : chain) {
      EXPECT_TRUE(p.isArc);
      EXPECT_NEAR(std::min(p.low.x, p.high.x), 0.3, 1e-12);
      const double u = (p.low.x + p.high.x) / 2.0;
      EXPECT_NEAR(std::hypot(u - 0.5, p.VAt(u)), 0.2, 1e-12);
    }
}

TEST(LinkCorridor, PieceReadingsAtTheirEnds) {
  CCorridorPiece line;
  line.low = {0.2, 1.0};
  line.high = {0.6, 3.0};
  EXPECT_EQ(line.VAt(0.2), 1.0);
  EXPECT_EQ(line.VAt(0.6), 3.0);
  EXPECT_DOUBLE_EQ(line.VAt(0.4), 2.0);
  EXPECT_DOUBLE_EQ(line.UAt(2.0), 0.4);
  CCorridorPiece riser;
  riser.low = {0.5, 1.0};
  riser.high = {0.5, 3.0};
  EXPECT_DOUBLE_EQ(riser.VAt(0.5 + 1e-9), 2.0);  // no width: the mean of its ends
  CCorridorChain chain{line};
  EXPECT_EQ(&*PieceAt(chain, 7.0), &chain.back());
}

TEST(LinkCorridor, ChannelsOfConvexOutlines) {
  struct Case {
    std::string name;
    std::vector<Polygon> outlines;
    bool built;
    std::size_t channels;
  };
  const std::vector<Case> cases = {
      {"no outline", {}, true, 0},
      // An island alone: its junctions lie between its chains but nothing encloses them.
      {"a lone island", {Box(4, -1, 6, 1, false)}, false, 0},
      // Walked clockwise it is a boundary: the left junction opens the channel, the right one closes it.
      {"a lone boundary", {Box(4, -1, 6, 1, true)}, true, 1},
      // The island splits the boundary's channel into one below it and one above, joined again after it.
      {"boundary and island", {Box(-5, -5, 15, 5, true), Box(4, -1, 6, 1, false)}, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLinkCorridor corridor(kA, kB, 0.012);
    for (std::size_t i = 0; i < c.outlines.size(); ++i) AddPolygon(corridor, c.outlines[i], static_cast<int>(i));
    EXPECT_EQ(corridor.BuildChannels(), c.built);
    if (c.built) {
      EXPECT_EQ(corridor.channels.size(), c.channels);
    }
  }
}

TEST(LinkCorridor, RoutesPassObstaclesOnTheirLowerSideFirst) {
  // One cell: the boundary with the island hanging from its top by a cell edge, as one outline.
  CLinkCorridor corridor(kA, kB, 0.012);
  AddPolygon(corridor, {{-5, -5}, {-5, 5}, {5, 5}, {5, 1}, {4, 1}, {4, -1}, {6, -1}, {6, 1}, {5, 1}, {5, 5}, {15, 5}, {15, -5}},
             0);
  ASSERT_TRUE(corridor.FindRoute());
  ASSERT_EQ(corridor.route.size(), 3u);
  // The middle step runs below the island: its ceiling is the island's lower chain, below the link there.
  const CCorridorRouteStep& below = corridor.route[1];
  EXPECT_LT(ChainVAt(corridor.chains[static_cast<std::size_t>(below.upper)], 0.5), 0.0);
  EXPECT_LT(ChainVAt(corridor.chains[static_cast<std::size_t>(below.lower)], 0.5), -0.4);
  // Without outlines the route is one step through no junction.
  CLinkCorridor empty(kA, kB, 0.012);
  ASSERT_TRUE(empty.FindRoute());
  ASSERT_EQ(empty.route.size(), 1u);
  EXPECT_EQ(empty.route[0].junction, -1);
  EXPECT_EQ(empty.route[0].Pair(), CChainPair(0, 0));
}

TEST(LinkCorridor, ChannelsSharingAChainPairEndTheSearch) {
  // The boundary's channel before the first island and the one after it share their chain pair; B lies in
  // the second island, whose lower channel is never reached: the walk keeps returning to the first island.
  CLinkCorridor corridor(kA, kB, 0.012);
  AddPolygon(corridor, Box(-5, -5, 15, 5, true), 0);
  AddPolygon(corridor, Box(1.5, -1, 2.5, 1, false), 1);
  AddPolygon(corridor, Box(9, -1, 11, 1, false), 2);
  EXPECT_FALSE(corridor.FindRoute());
}

TEST(LinkCorridor, AChainOutsideTheChannelsRangeCountsAsFarAway) {
  CLinkCorridor corridor(kA, kB, 0.012);
  AddPolygon(corridor, Box(-5, -5, 15, 5, true), 0);
  AddPolygon(corridor, Box(1.5, -1, 2.5, 1, false), 1);
  ASSERT_TRUE(corridor.BuildChannels());
  // Chain 2 is the island's lower chain (u 0.15 .. 0.25), chain 1 the boundary's top (v 0.5).
  double vFrom = 7.0, vTo = 7.0;
  EXPECT_EQ(ChainDistanceInRange(0.6, 0.8, corridor.chains[2], vFrom, vTo, {0.7, 0.0}), -1.0);
  EXPECT_EQ(vFrom, 7.0);
  // A channel over u 0.6 .. 0.8 whose floor is that island chain: only the ceiling counts.
  corridor.junctions.push_back({});
  corridor.junctions.back().u = 0.6;
  corridor.junctions.push_back({});
  corridor.junctions.back().u = 0.8;
  const int from = static_cast<int>(corridor.junctions.size()) - 2, to = from + 1;
  const double d = corridor.ChannelDistance(from, 2, 1, to, {0.7, 0.0});
  EXPECT_DOUBLE_EQ(d, 0.25);
}

TEST(LinkCorridor, DetoursFollowTheOutlineWhereItCrossesTheLink) {
  // The boundary's floor has a bump rising above the link between x = 14/3 and 16/3.
  CLinkCorridor corridor(kA, kB, 0.012);
  AddPolygon(corridor, {{-5, -5}, {-5, 5}, {15, 5}, {15, -5}, {7, -5}, {5, 1}, {3, -5}}, 0);
  ASSERT_TRUE(corridor.FindRoute());
  ASSERT_EQ(corridor.route.size(), 1u);
  CLinkPathNodeList nodes;
  corridor.AppendDetourMoves(nodes, 0.012);
  std::vector<CVector2d> points;
  for (const CLinkPathNode& n : nodes) points.push_back(n.entry);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[0].x, 14.0 / 3.0, 1e-6);
  EXPECT_NEAR(points[0].y, 0.0, 1e-12);
  EXPECT_NEAR(points[1].x, 5.0, 1e-6);
  EXPECT_NEAR(points[1].y, 1.0, 1e-6);
  EXPECT_NEAR(points[2].x, 16.0 / 3.0, 1e-6);
  // A plain box never crosses the link: no detour.
  CLinkCorridor box(kA, kB, 0.012);
  AddPolygon(box, Box(-5, -5, 15, 5, true), 0);
  ASSERT_TRUE(box.FindRoute());
  CLinkPathNodeList none;
  box.AppendDetourMoves(none, 0.012);
  EXPECT_TRUE(none.empty());
}

TEST(LinkCorridor, ADeadEndBelowAnIslandSendsTheRouteAboveIt) {
  struct Case {
    std::string name;
    Polygon outline;  // one cell: the boundary with the island tied to its floor by a cell edge at x = 5
    bool found;
  };
  const std::vector<Case> cases = {
      {"island ahead of A",
       {{15, 5}, {15, -5}, {5, -5}, {5, -1}, {6, -1}, {6, 1}, {4, 1}, {4, -1}, {5, -1}, {5, -5}, {-5, -5}, {-5, 5}},
       true},
      // A lies below the island, whose left tip is 2 behind it: going round above would start behind the link.
      {"island reaching back behind A",
       {{15, 5}, {15, -5}, {5, -5}, {5, 0.5}, {6, 0.5}, {6, 2}, {-2, 2}, {-2, 0.5}, {5, 0.5}, {5, -5}, {-5, -5}, {-5, 5}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLinkCorridor corridor(kA, kB, 0.012);
    AddPolygon(corridor, c.outline, 0);
    ASSERT_EQ(corridor.FindRoute(), c.found);
    if (!c.found) continue;
    // The lower branch was tried and given up: the route runs over the island's top (y = 1) under the
    // boundary's top (y = 5).
    ASSERT_EQ(corridor.route.size(), 3u);
    const CCorridorRouteStep& over = corridor.route[1];
    EXPECT_DOUBLE_EQ(ChainVAt(corridor.chains[static_cast<std::size_t>(over.lower)], 0.5), 0.1);
    EXPECT_DOUBLE_EQ(ChainVAt(corridor.chains[static_cast<std::size_t>(over.upper)], 0.5), 0.5);
    EXPECT_EQ(corridor.route.back().Pair(), corridor.LocateChannel({1.0, 0.0}));
  }
}

namespace {

// The chains of one outline, lower one first, told apart by their v at u.
std::pair<int, int> ChainsOfOutline(const CLinkCorridor& corridor, int profile, double u) {
  std::vector<int> found;
  for (std::size_t k = 0; k < corridor.chains.size(); ++k)
    if (corridor.chains[k].front().lowRef.profile == profile) found.push_back(static_cast<int>(k));
  EXPECT_EQ(found.size(), 2u);
  if (found.size() != 2) return {-1, -1};
  const double v0 = ChainVAt(corridor.chains[static_cast<std::size_t>(found[0])], u);
  const double v1 = ChainVAt(corridor.chains[static_cast<std::size_t>(found[1])], u);
  return v0 < v1 ? std::make_pair(found[0], found[1]) : std::make_pair(found[1], found[0]);
}

// A counter-clockwise diamond about (cx, cy) with half width 1 and half height h, walked from corner `first`
// (0 left tip, 1 bottom, 2 right tip, 3 top).
Polygon Diamond(double cx, double cy, double h, int first) {
  const Polygon corners = {{cx - 1, cy}, {cx, cy - h}, {cx + 1, cy}, {cx, cy + h}};
  Polygon out;
  for (int i = 0; i < 4; ++i) out.push_back(corners[static_cast<std::size_t>((first + i) % 4)]);
  return out;
}

}  // namespace

TEST(LinkCorridor, JunctionsTiedWithTheTipOfAnotherOutlineFindTheirEnclosingChains) {
  // Island 1's right tip (4, 0.5) and island 2's left tip lie at the same u: there the two chains of the other
  // island tie in v, and each tip must be enclosed by the chain on its own side of the other island's tip.
  struct Case {
    double tip2;  // y of island 2's left tip
    int first1, first2;
  };
  std::vector<Case> cases;
  for (const double y : {0.2, 0.8})
    for (int first = 0; first < 4; ++first) cases.push_back({y, first, (first + 1) % 4});
  for (const Case& c : cases) {
    SCOPED_TRACE("tip at y " + std::to_string(c.tip2) + ", walks from corners " + std::to_string(c.first1) + " and " +
                 std::to_string(c.first2));
    CLinkCorridor corridor(kA, kB, 0.012);
    AddPolygon(corridor, Box(-5, -5, 15, 5, true), 0);
    AddPolygon(corridor, Diamond(3, 0.5, 1, c.first1), 1);
    AddPolygon(corridor, Diamond(5, c.tip2, 1, c.first2), 2);
    ASSERT_TRUE(corridor.BuildChannels());
    const auto boundary = ChainsOfOutline(corridor, 0, 0.4);
    const auto island1 = ChainsOfOutline(corridor, 1, 0.35);
    const auto island2 = ChainsOfOutline(corridor, 2, 0.45);
    const bool below = c.tip2 < 0.5;
    int checked = 0;
    for (const CCorridorJunction& j : corridor.junctions) {
      if (!j.between || std::fabs(j.u - 0.4) > 1e-12) continue;
      ++checked;
      const CChainPair enclosing(j.enclosingLower, j.enclosingUpper);
      if (j.leftEnd) {
        // Island 2's left tip, below or above island 1's right tip.
        EXPECT_EQ(CChainPair(j.lower, j.upper), island2);
        EXPECT_EQ(enclosing, below ? CChainPair(boundary.first, island1.first) : CChainPair(island1.second, boundary.second));
      } else {
        EXPECT_EQ(CChainPair(j.lower, j.upper), island1);
        EXPECT_EQ(enclosing, below ? CChainPair(island2.second, boundary.second) : CChainPair(boundary.first, island2.first));
      }
    }
    EXPECT_EQ(checked, 2);
  }
}
