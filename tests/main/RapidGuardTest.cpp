// The rapids of a computed plan against the billet it is cut from: a rapid that would meet stock the plan's
// earlier moves have not cut, or come down onto it, ends the clearance above it and the rest is fed; rapids
// through air or through what the plan has cut stay as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/RapidGuard.h"

namespace {

constexpr TGuardBillet kBillet{100, 60, 30};
constexpr TGuardTool kBall{3, TGuardShape::Ball};
constexpr double kClearance = 5;

struct Move {
  TCNCMoveType type;
  float x, y, z;
  TMoveKind kind = TMoveKind::Cut;  // of a feed
};
constexpr TCNCMoveType R = TCNCMoveType::cncRapid, F = TCNCMoveType::cncContourMove;
constexpr TMoveKind P = TMoveKind::Plunge, L = TMoveKind::Link;

// A slot 10 mm deep along Y = 30 from X 20 to 80, then the retract above it.
const std::vector<Move> kSlot = {{R, 20, 30, 5}, {F, 20, 30, -10}, {F, 80, 30, -10}, {R, 80, 30, 5}};

std::vector<Move> Joined(std::vector<Move> a, const std::vector<Move>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  std::string name;
  std::vector<Move> moves, expected;  // after the tool selection
  TGuardResult result;
};

class RapidGuardCases : public ::testing::TestWithParam<Case> {};

TEST_P(RapidGuardCases, KeepsEveryRapidOutOfUncutStock) {
  const Case& c = GetParam();
  TMachiningData plan;
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  for (const Move& m : c.moves) {
    if (m.type == F) plan.AddFeed({m.x, m.y, m.z}, m.kind);
    else plan.AddMove({m.x, m.y, m.z}, {}, {}, m.type);
  }
  const TGuardResult result = GuardRapids(plan, kBillet, kBall, kClearance, 0.3);
  EXPECT_EQ(result.RapidsShortened, c.result.RapidsShortened);
  EXPECT_EQ(result.RapidsFed, c.result.RapidsFed);
  ASSERT_EQ(plan.PathCount(), static_cast<int>(c.expected.size()) + 1);
  EXPECT_EQ(plan.Move(0).CNCMovetype, TCNCMoveType::cncSelectTool);
  for (std::size_t k = 0; k < c.expected.size(); ++k) {
    const TCNCMove& got = plan.Move(static_cast<int>(k) + 1);
    const Move& want = c.expected[k];
    EXPECT_EQ(got.CNCMovetype, want.type) << "move " << k;
    EXPECT_NEAR(got.EndV.X, want.x, 0.01) << "move " << k;
    EXPECT_NEAR(got.EndV.Y, want.y, 0.01) << "move " << k;
    EXPECT_NEAR(got.EndV.Z, want.z, 0.01) << "move " << k;
    EXPECT_EQ(got.Kind, want.type == R ? TMoveKind::Rapid : want.kind) << "move " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rapids, RapidGuardCases,
    ::testing::Values(
        // The plunge at the slot's start is no rapid; down into the slot it has cut the rapid may go, to the
        // clearance above its floor, and is fed from there.
        Case{"IntoWhatThePlanHasCut", Joined(kSlot, {{R, 50, 30, 5}, {R, 50, 30, -8}}),
             Joined(kSlot, {{R, 50, 30, 5}, {R, 50, 30, -5}, {F, 50, 30, -8, P}}), {1, 0}},
        Case{"IntoWhatThePlanHasCutToTheClearance", Joined(kSlot, {{R, 50, 30, 5}, {R, 50, 30, -5}}),
             Joined(kSlot, {{R, 50, 30, 5}, {R, 50, 30, -5}}), {}},
        // Down along the slot from the retract over its end: to the clearance above its floor.
        Case{"AlongTheSlotFromItsEnd", Joined(kSlot, {{R, 50, 30, -8}}),
             Joined(kSlot, {{R, 56.92f, 30, -5}, {F, 50, 30, -8, P}}), {1, 0}},
        // Down onto the billet's top, or onto the floor it has cut, only to the clearance above it; then fed.
        Case{"OntoTheBilletsTop", {{R, 50, 10, 20}, {R, 50, 10, 0}, {F, 60, 10, -1}},
             {{R, 50, 10, 20}, {R, 50, 10, 5}, {F, 50, 10, 0, P}, {F, 60, 10, -1}}, {1, 0}},
        Case{"OntoTheFloorCutBefore", Joined(kSlot, {{R, 50, 30, 5}, {R, 50, 30, -10}}),
             Joined(kSlot, {{R, 50, 30, 5}, {R, 50, 30, -5}, {F, 50, 30, -10, P}}), {1, 0}},
        // Level across the billet's top, however close above it, a rapid goes on as it is.
        Case{"AcrossTheBilletsTop", {{R, 50, 10, 20}, {F, 50, 10, 0.2f}, {R, 90, 10, 0.2f}},
             {{R, 50, 10, 20}, {F, 50, 10, 0.2f}, {R, 90, 10, 0.2f}}, {}},
        Case{"DownIntoTheUncutBillet", Joined(kSlot, {{R, 50, 10, 5}, {R, 50, 10, -12}, {F, 60, 10, -12}}),
             Joined(kSlot, {{R, 50, 10, 5}, {F, 50, 10, -12, P}, {F, 60, 10, -12}}), {0, 1}},
        // Half a millimetre past the slot's wall: stopped the clearance above the billet's top, not the slot's floor.
        Case{"JustBesideTheSlot", Joined(kSlot, {{R, 50, 33.5, 20}, {R, 50, 33.5, -9}}),
             Joined(kSlot, {{R, 50, 33.5, 20}, {R, 50, 33.5, 5}, {F, 50, 33.5, -9, P}}), {1, 0}},
        Case{"FromHighAboveTheBillet", {{R, 50, 10, 40}, {R, 50, 10, -12}},
             {{R, 50, 10, 40}, {R, 50, 10, 5}, {F, 50, 10, -12, P}}, {1, 0}},
        // The tool change leaves the tool above the billet: the first rapid comes down from there.
        Case{"FirstRapidOfThePlan", {{R, 50, 10, -12}}, {{R, 50, 10, 5}, {F, 50, 10, -12, P}}, {0, 1}},
        // The kernel's own way into the stock keeps its mark through the guard.
        Case{"AKernelPlungeStaysOne", {{R, 50, 10, 5}, {F, 50, 10, -12, P}, {F, 60, 10, -12}},
             {{R, 50, 10, 5}, {F, 50, 10, -12, P}, {F, 60, 10, -12}}, {}},
        Case{"OutsideTheBillet", {{R, 110, 10, 5}, {R, 110, 10, -25}, {F, 110, 40, -25}, {R, 110, 40, 5}},
             {{R, 110, 10, 5}, {R, 110, 10, -25}, {F, 110, 40, -25}, {R, 110, 40, 5}}, {}},
        Case{"UpFromTheCut", {{R, 20, 30, 5}, {F, 20, 30, -10}, {R, 20, 30, 5}, {R, 90, 50, 5}},
             {{R, 20, 30, 5}, {F, 20, 30, -10}, {R, 20, 30, 5}, {R, 90, 50, 5}}, {}},
        // Along the slot and on through its end wall: fed from where the tool is still clear of the wall.
        Case{"SidewaysThroughAWall", Joined(kSlot, {{R, 80, 30, -8}, {R, 95, 30, -8}}),
             Joined(kSlot, {{R, 80, 30, -5}, {F, 80, 30, -8, P}, {F, 95, 30, -8, P}}), {1, 1}},
        // Level from beside the billet into its side: stopped the clearance short of the wall, fed from there.
        Case{"LevelIntoTheBilletsSide", {{R, -20, 10, 5}, {R, -20, 10, -6}, {R, 20, 10, -6}},
             {{R, -20, 10, 5}, {R, -20, 10, -6}, {R, -7.95f, 10, -6}, {F, 20, 10, -6, P}}, {1, 0}},
        // Up through the wall: fed, at the cutting feed, since it climbs out of the stock.
        Case{"UpThroughAWall", Joined(kSlot, {{R, 80, 30, -8}, {R, 95, 30, -4}}),
             Joined(kSlot, {{R, 80, 30, -5}, {F, 80, 30, -8, P}, {F, 95, 30, -4, L}}), {1, 1}}),
    [](const auto& info) { return info.param.name; });

TEST(RapidGuard, AnArcCutsTheStockItPasses) {
  // A half circle of radius 10 about (50, 30) at depth 10, from (40, 30) through (50, 40) to (60, 30).
  TMachiningData plan;
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  plan.AddMove({40, 30, 5}, {}, {}, R);
  plan.AddMove({40, 30, -10}, {}, {}, F);
  plan.AddMove({60, 30, -10}, {50, 30, -10}, {0, 0, -1}, TCNCMoveType::cncContourArc);
  plan.AddMove({60, 30, 5}, {}, {}, R);
  plan.AddMove({50, 40, 5}, {}, {}, R);
  plan.AddMove({50, 40, -5}, {}, {}, R);
  const TGuardResult result = GuardRapids(plan, kBillet, kBall, kClearance, 0.3);
  EXPECT_EQ(result.RapidsShortened + result.RapidsFed, 0);
  ASSERT_EQ(plan.PathCount(), 7);
  EXPECT_EQ(plan.Move(6).CNCMovetype, R);
}

// What a drill, a V cutter or a T-slot cutter leaves is not known from its radius: its slot is taken for uncut,
// so that the way out of it (which a T-slot cutter cannot take straight up) and the way back in are both fed.
TEST(RapidGuard, ATipOfAnotherShapeIsCountedAsCuttingNothing) {
  TMachiningData plan;
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  for (const Move& m : Joined(kSlot, {{R, 50, 30, -8}})) plan.AddMove({m.x, m.y, m.z}, {}, {}, m.type);
  const TGuardResult result = GuardRapids(plan, kBillet, {3, TGuardShape::Other}, kClearance, 0.3);
  EXPECT_EQ(result.RapidsFed, 2);
  ASSERT_EQ(plan.PathCount(), 6);
  EXPECT_EQ(plan.Move(4).CNCMovetype, F);
  EXPECT_EQ(plan.Move(5).CNCMovetype, F);
}

TEST(RapidGuard, LeavesAPlanWithoutABilletAsItIs) {
  TMachiningData plan;
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  plan.AddMove({50, 10, -12}, {}, {}, R);
  const TGuardResult result = GuardRapids(plan, {}, kBall, kClearance, 0.3);
  EXPECT_EQ(result.RapidsShortened + result.RapidsFed, 0);
  ASSERT_EQ(plan.PathCount(), 2);
  EXPECT_EQ(plan.Move(1).CNCMovetype, R);
}

TEST(StockHeights, TheToolsShapeDecidesWhereItMeetsTheSlotsWall) {
  TStockHeights ball({100, 60, 30}, {3, TGuardShape::Ball}), flat({100, 60, 30}, {3, TGuardShape::Flat});
  for (TStockHeights* stock : {&ball, &flat}) stock->Cut({20, 30, -10}, {80, 30, -10});
  // Above the slot's axis both meet its floor; 2 mm aside the ball's side meets the wall higher than the flat.
  EXPECT_NEAR(ball.ContactHeight(50, 30), -10, 1e-3);
  EXPECT_NEAR(flat.ContactHeight(50, 30), -10, 1e-3);
  EXPECT_GT(ball.ContactHeight(50, 32), -10 + 0.1);
  EXPECT_NEAR(flat.ContactHeight(50, 32), 0, 1e-3);
  EXPECT_EQ(ball.ContactHeight(120, 30), -std::numeric_limits<double>::infinity());
}

// However small the tool against the billet, the stock under it is seen: the billet's top over the uncut block
// and the floor of a slanting slot it has cut, at points that fall anywhere between the grid's nodes. Under a
// tool too small for the grid to follow (10 microns across) too.
TEST(StockHeights, SeeUnderEveryToolOnEveryBillet) {
  const TGuardBillet billets[] = {{50, 50, 30}, {800, 800, 55}, {2000, 2000, 55}};
  const double radii[] = {0.005, 0.1, 0.25, 0.3, 1, 10};
  for (const TGuardBillet& billet : billets)
    for (const double r : radii) {
      SCOPED_TRACE("billet " + std::to_string(billet.X) + ", radius " + std::to_string(r));
      TStockHeights stock(billet, {r, TGuardShape::Ball});
      stock.Cut({10, 10, -1}, {30, 17, -1});
      for (int k = 0; k <= 40; ++k) {
        const double t = k / 40.0;
        EXPECT_NEAR(stock.ContactHeight(10 + 20 * t, 30 + 0.37 * k), 0, 0.01) << "uncut, point " << k;
        EXPECT_NEAR(stock.ContactHeight(10 + 20 * t, 10 + 7 * t), -1, 0.02) << "on the slot, point " << k;
      }
    }
}

// A small ball whose side stands 0.15 mm past the wall of the slot it cut (beyond the hair its rim grazes), where a traverse leaves the slot's end
// aslant, meets the uncut block's full height there, wherever the wall falls between the grid's nodes: a 2 mm
// ball's program crossed 12 mm deep into stock at rapid beside a pocket.
TEST(StockHeights, ASmallBallMeetsTheWallItStandsAHairInto) {
  for (const double r : {0.25, 0.3, 1.0}) {
    SCOPED_TRACE("radius " + std::to_string(r));
    TStockHeights stock({110, 70, 55}, {r, TGuardShape::Ball});
    for (int k = 0; k < 40; ++k) {
      const double x = 5 + 2.5 * k + 0.013 * k;
      stock.Cut({x, 10, -20}, {x, 50, -20});
      EXPECT_NEAR(stock.ContactHeight(x, 30), -20, 0.01) << "on the slot, slot " << k;
      EXPECT_GT(stock.ContactHeight(x - 0.2, 30 + 0.37 * k), -1) << "into its wall, slot " << k;
    }
  }
}

// A tool beside the slot it cut, its side a fraction of a node's width (past the hair its rim grazes) into either
// wall, wherever the walls fall between the grid's nodes: it meets the wall's full height at least at the rim of
// its reach. Within the hair of the slot's axis it sees the floor, not the walls.
TEST(StockHeights, ATraverseSeesTheWallItStandsLessThanANodeInto) {
  constexpr double kFloor = -20, kHair = 0.05;
  constexpr int kSlots = 12;
  for (const TGuardShape shape : {TGuardShape::Ball, TGuardShape::Flat})
    for (const double r : {0.25, 0.3, 1.0, 3.0, 10.0}) {
      SCOPED_TRACE((shape == TGuardShape::Ball ? "ball, radius " : "flat, radius ") + std::to_string(r));
      TStockHeights stock({300, 60, 55}, {r, shape});
      const double s = stock.Spacing(), reach = r - kHair;
      const double rimRise = shape == TGuardShape::Ball ? r - std::sqrt(r * r - reach * reach) : 0;
      for (int k = 0; k < kSlots; ++k) {
        // On a node, then a twelfth of a node further each slot.
        const double x = s * std::round((r + 5 + k * (2 * r + 3)) / s) + k * s / kSlots, y = 30 + 0.37 * k;
        stock.Cut({x, 10, kFloor}, {x, 50, kFloor});
        for (const double side : {-1.0, 1.0}) {
          for (const double fraction : {0.15, 0.4, 0.65, 0.9})
            EXPECT_GE(stock.ContactHeight(x + side * (kHair + fraction * s), y), -rimRise - 0.01)
                << "slot " << k << ", " << fraction << " of a node into the wall at side " << side;
          EXPECT_LT(stock.ContactHeight(x + side * 0.4 * kHair, y), kFloor + 5) << "slot " << k << ", side " << side;
        }
      }
    }
}

// The cuts of a large tool, seen by a small one that follows it: the grid is made finer and keeps them.
TEST(StockHeights, ASmallerToolAfterALargerOneSeesItsCuts) {
  TStockHeights stock({2000, 2000, 55}, {3, TGuardShape::Ball});
  stock.Cut({100, 100, -2}, {140, 100, -2});
  stock.ChangeTool({0.1, TGuardShape::Ball});
  EXPECT_LT(stock.Spacing(), 0.1);
  for (int k = 0; k <= 20; ++k) {
    EXPECT_NEAR(stock.ContactHeight(110 + 0.97 * k, 100.013), -2, 0.01) << "point " << k;
    EXPECT_NEAR(stock.ContactHeight(110 + 0.97 * k, 104.013), 0, 0.01) << "point " << k;
  }
}

// With a ramp angle, the way into the stock runs to and fro along the feeds that follow it at the cutting feed,
// no steeper than the angle below the billet's top and never below those feeds, and ends where the plunge ended;
// with no feed after it to run along, it stays a plunge.
TEST(RapidGuardRamps, GoIntoTheStockAlongTheFeedsThatFollow) {
  const struct {
    const char* name;
    std::vector<Move> moves;
    int ramps;
  } cases[] = {
      {"a long pass", {{R, 50, 10, 40}, {R, 50, 10, -12}, {F, 90, 10, -12}}, 1},
      {"a pass too short for one trip", {{R, 50, 10, 40}, {R, 50, 10, -12}, {F, 53, 10, -12}, {R, 53, 10, 40}}, 1},
      {"a pass over a low ridge",
       {{R, 50, 10, 40}, {R, 50, 10, -12}, {F, 54, 10, -11.5}, {F, 58, 10, -12}, {F, 90, 10, -12}},
       1},
      {"no feed after it", {{R, 50, 10, 40}, {R, 50, 10, -12}, {R, 50, 10, 40}}, 0},
  };
  const double slope = std::tan(15 * std::acos(-1.0) / 180);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMachiningData plan;
    plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
    for (const Move& m : c.moves) plan.AddMove({m.x, m.y, m.z}, {}, {}, m.type);
    const TGuardResult result = GuardRapids(plan, kBillet, kBall, kClearance, 0.3, 15);
    EXPECT_EQ(result.Ramps, c.ramps);
    // The rapid stops the clearance above the billet; what follows it down to the pass's start is fed.
    ASSERT_GE(plan.PathCount(), 4);
    EXPECT_EQ(plan.Move(2).CNCMovetype, R);
    EXPECT_NEAR(plan.Move(2).EndV.Z, kClearance, 0.01);
    int k = 3;
    TVector3f at = plan.Move(2).EndV;
    for (; k < plan.PathCount(); ++k) {
      const TCNCMove& m = plan.Move(k);
      ASSERT_EQ(m.CNCMovetype, F) << "move " << k;
      // Down to the stock, or into it where there is no ramp, it plunges; the ramp is a lead, at the cutting feed.
      EXPECT_EQ(m.Kind, k == 3 ? TMoveKind::Plunge : TMoveKind::Lead) << "move " << k;
      // Never below the pass: its height where the ramp is, between the feeds' ends along Y 10.
      double pass = -12;
      for (std::size_t n = 2; n < c.moves.size() && c.moves[n].type == F; ++n) {
        const Move& a = c.moves[n - 1];
        const Move& b = c.moves[n];
        if (m.EndV.X >= std::min(a.x, b.x) && m.EndV.X <= std::max(a.x, b.x) && a.x != b.x) {
          pass = std::max(pass, static_cast<double>(a.z + (b.z - a.z) * (m.EndV.X - a.x) / (b.x - a.x)));
        }
      }
      EXPECT_GE(m.EndV.Z, pass - 1e-3) << "move " << k;
      const double across = std::hypot(m.EndV.X - at.X, m.EndV.Y - at.Y), down = at.Z - m.EndV.Z;
      if (m.EndV.Z < 0 && c.ramps) {
        EXPECT_LE(down, slope * across + 1e-3) << "move " << k;
      }
      at = m.EndV;
      if (m.EndV.X == 50 && m.EndV.Y == 10 && m.EndV.Z == -12) break;
    }
    ASSERT_LT(k, plan.PathCount());
    EXPECT_EQ(k == 3, c.ramps == 0);
    // The moves after it are the plan's own.
    ASSERT_EQ(plan.PathCount() - k - 1, static_cast<int>(c.moves.size()) - 2);
    for (std::size_t n = 2; n < c.moves.size(); ++n) {
      const TCNCMove& m = plan.Move(k + static_cast<int>(n) - 1);
      EXPECT_EQ(m.CNCMovetype, c.moves[n].type);
      EXPECT_EQ(m.EndV.X, c.moves[n].x);
      EXPECT_EQ(m.EndV.Z, c.moves[n].z);
    }
  }
}

}  // namespace
