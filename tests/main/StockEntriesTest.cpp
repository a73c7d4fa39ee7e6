// The ways into the stock as the program writes them, over the stock the job's plans leave one after another: a
// plunge stays one only from half a millimetre above where it meets stock; above that and through what the plan
// or an earlier plan of the job has cut it is a link, across and up a cut, both at the cutting feed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/StockEntries.h"

namespace {

constexpr TGuardBillet kBillet{100, 60, 30};
constexpr TGuardTool kBall{3, TGuardShape::Ball}, kFlat{5, TGuardShape::Flat};
constexpr TCNCMoveType R = TCNCMoveType::cncRapid, F = TCNCMoveType::cncContourMove,
                       A = TCNCMoveType::cncContourArc;
constexpr TMoveKind P = TMoveKind::Plunge, L = TMoveKind::Link, C = TMoveKind::Cut, Lead = TMoveKind::Lead;

struct Move {
  TCNCMoveType type;
  float x, y, z;
  TMoveKind kind = C;  // of a feed
  TVector3f centre{}, normal{};
};

// A flat 10 mm cutter's slot 10 mm deep along Y = 10 from X 20 to 80.
const std::vector<Move> kSlot = {{R, 20, 10, 5}, {F, 20, 10, -10, P}, {F, 80, 10, -10}, {R, 80, 10, 5}};

TMachiningData Plan(const std::vector<Move>& moves) {
  TMachiningData plan;
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  for (const Move& m : moves) {
    plan.AddMove({{m.x, m.y, m.z}, m.centre, m.normal, m.type, false, m.type == R ? TMoveKind::Rapid : m.kind});
  }
  return plan;
}

struct Case {
  std::string name;
  std::vector<Move> earlier;  // a plan of the flat cutter before, when not empty
  std::vector<Move> moves, expected;  // the ball's plan, after its tool selection
};

class StockEntryCases : public ::testing::TestWithParam<Case> {};

TEST_P(StockEntryCases, PlungeOnlyWhereTheStockIsMet) {
  const Case& c = GetParam();
  TStockEntries entries(kBillet, 0.3);
  if (!c.earlier.empty()) entries.Moves(Plan(c.earlier), kFlat);
  const TPathArray got = entries.Moves(Plan(c.moves), kBall);
  ASSERT_EQ(got.size(), c.expected.size() + 1);
  EXPECT_EQ(got[0].CNCMovetype, TCNCMoveType::cncSelectTool);
  for (std::size_t k = 0; k < c.expected.size(); ++k) {
    const TCNCMove& m = got[k + 1];
    const Move& want = c.expected[k];
    EXPECT_EQ(m.CNCMovetype, want.type) << "move " << k;
    EXPECT_NEAR(m.EndV.X, want.x, 0.03) << "move " << k;
    EXPECT_NEAR(m.EndV.Y, want.y, 0.01) << "move " << k;
    // The stock is met where the tool stands into it by a few hundredths.
    EXPECT_NEAR(m.EndV.Z, want.z, 0.03) << "move " << k;
    EXPECT_EQ(m.Kind, want.type == R ? TMoveKind::Rapid : want.kind) << "move " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plunges, StockEntryCases,
    ::testing::Values(
        // From the safe height: a link down to half a millimetre above the billet's top, a plunge from there.
        Case{"FromAboveTheBillet", {}, {{R, 50, 30, 5}, {F, 50, 30, -4, P}},
             {{R, 50, 30, 5}, {F, 50, 30, 0.5f, L}, {F, 50, 30, -4, P}}},
        // Down a slant: the plunge begins where the slant is half a millimetre above the stock.
        Case{"DownASlant", {}, {{R, 40, 30, 5}, {F, 50, 30, -5, P}},
             {{R, 40, 30, 5}, {F, 44.5f, 30, 0.5f, L}, {F, 50, 30, -5, P}}},
        // Through what an earlier plan of the job has cut away: a link to just above its floor.
        Case{"IntoTheEarlierPlansSlot", kSlot, {{R, 50, 10, 5}, {F, 50, 10, -12, P}},
             {{R, 50, 10, 5}, {F, 50, 10, -9.5f, L}, {F, 50, 10, -12, P}}},
        Case{"WhollyInTheEarlierPlansSlot", kSlot, {{R, 50, 10, 5}, {F, 50, 10, -8, P}},
             {{R, 50, 10, 5}, {F, 50, 10, -8, L}}},
        // The plan's own cut counts as well.
        Case{"IntoItsOwnCut", {}, {{R, 50, 30, 5}, {F, 50, 30, -3, P}, {R, 50, 30, 5}, {F, 50, 30, -6, P}},
             {{R, 50, 30, 5}, {F, 50, 30, 0.5f, L}, {F, 50, 30, -3, P}, {R, 50, 30, 5}, {F, 50, 30, -2.5f, L},
              {F, 50, 30, -6, P}}},
        // A way in that starts in the stock is a plunge whole; one across or up is a cut.
        Case{"GoingOnDownInTheStock", {}, {{R, 50, 30, 5}, {F, 50, 30, -2, P}, {F, 51, 30, -4, P}},
             {{R, 50, 30, 5}, {F, 50, 30, 0.5f, L}, {F, 50, 30, -2, P}, {F, 51, 30, -4, P}}},
        Case{"AcrossOrUp", {}, {{R, 50, 30, 5}, {F, 50, 30, -2, P}, {F, 60, 30, -2, P}, {F, 70, 30, 0, P}},
             {{R, 50, 30, 5}, {F, 50, 30, 0.5f, L}, {F, 50, 30, -2, P}, {F, 60, 30, -2, C}, {F, 70, 30, 0, C}}},
        // Beside the billet nothing is met.
        Case{"BesideTheBillet", {}, {{R, 110, 30, 5}, {F, 110, 30, -20, P}},
             {{R, 110, 30, 5}, {F, 110, 30, -20, L}}},
        // A lead arc in the air above the billet is a lead; one that comes down into it stays a plunge.
        Case{"ALeadArcInAir", {},
             {{R, 50, 30, 10}, {A, 55, 30, 5, P, {50, 30, 5}, {0, 1, 0}}, {F, 60, 30, 5}},
             {{R, 50, 30, 10}, {A, 55, 30, 5, Lead, {50, 30, 5}, {0, 1, 0}}, {F, 60, 30, 5}}},
        Case{"ALeadArcIntoTheStock", {},
             {{R, 50, 30, 3}, {A, 55, 30, -2, P, {50, 30, -2}, {0, 1, 0}}, {F, 60, 30, -2}},
             {{R, 50, 30, 3}, {A, 55, 30, -2, P, {50, 30, -2}, {0, 1, 0}}, {F, 60, 30, -2}}}),
    [](const auto& info) { return info.param.name; });

// With a billet of no size there is no stock to judge by: the plan's marks stand.
TEST(StockEntries, WithoutABilletThePlansMarksStand) {
  TStockEntries entries({}, 0.3);
  const TPathArray got = entries.Moves(Plan({{R, 50, 30, 5}, {F, 50, 30, -4, P}}), kBall);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].Kind, TMoveKind::Plunge);
  EXPECT_EQ(got[2].EndV.Z, -4);
}

}  // namespace
