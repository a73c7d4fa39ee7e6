// Passes cut into pieces of one vertical direction: the slope classes, the clean-up of the pieces, the chains
// across shallow gaps, the moving of their breaks and the frags emitted from them.

#include <gtest/gtest.h>

#include "Machining/FragRefurbishTestSupport.h"

using namespace refurbish_testing;

namespace {

class CuttingDirection : public RefurbishTest {
protected:
  void SetUp() override {
    RefurbishTest::SetUp();
    Options().directionStyleDownMilling = true;
    Options().linkDMShallowSlope = 0.5;  // compared with the slope ratio as it stands
    Options().linkDMMoveBreaks = kNoBreakMoving;
    Options().linkDMMoveIteration = 10;
  }

  // The kinds and end points of the pieces the first steps give each frag.
  std::vector<std::vector<DirectionPiece>> Pieces(const EntityList& frags, bool clean) {
    FragRefurbisher refurbisher(host, Db());
    refurbisher.SetOptions(Options());
    refurbisher.ClassifyPieces(frags);
    if (clean) {
      refurbisher.JoinAcrossClosure(frags);
      refurbisher.MergePieces(frags);
    }
    return refurbisher.PieceTable();
  }

  static std::string Kinds(const std::vector<DirectionPiece>& pieces) {
    std::string kinds;
    for (const DirectionPiece& p : pieces) kinds += static_cast<char>(p.kind);
    return kinds;
  }

  // A pass up, along a shallow gap and down again, at height y.
  EntityList UpGapDown(double y, double gapFrom, double gapTo) {
    return Pass({{gapFrom - 1, y, 0}, {gapFrom, y, 2}, {gapTo, y, 2}, {gapTo + 1, y, 0}});
  }
};

}  // namespace

TEST_F(CuttingDirection, ClassesBreakAtTheFirstMoveOfTheNewClass) {
  struct Case {
    const char* name;
    Points pass;
    std::string kinds;
    Points breaks;  // the start of every piece, then the end of the last
  };
  const Case cases[] = {
      {"flat, rising, flat", {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}}, "_u_", {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}}},
      {"a slope equal to the limit is shallow", {{0, 0, 0}, {2, 0, 1}, {4, 0, 1}}, "_", {{0, 0, 0}, {4, 0, 1}}},
      {"a vertical drop is steep", {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 0, -1}}, "_d", {{0, 0, 1}, {1, 0, 1}, {1, 0, -1}}},
      {"zero-length moves are passed over", {{0, 0, 0}, {1, 0, 1}, {1, 0, 1}, {2, 0, 2}}, "u", {{0, 0, 0}, {2, 0, 2}}},
  };
  for (const Case& c : cases) {
    const auto pieces = Pieces(Pass(c.pass), false);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(Kinds(pieces[0]), c.kinds) << c.name;
    Points breaks;
    for (const DirectionPiece& p : pieces[0]) breaks.push_back(p.start.point);
    if (!pieces[0].empty()) breaks.push_back(pieces[0].back().end.point);
    EXPECT_EQ(breaks, c.breaks) << c.name;
  }
}

TEST_F(CuttingDirection, FragWithoutValidMoveIsOneDeletedPieceAndPassesThrough) {
  const EntityList frags = Pass({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  ASSERT_EQ(frags.GetCount(), 1);
  EXPECT_EQ(Kinds(Pieces(frags, false)[0]), "?");
  EXPECT_EQ(Refurbish(frags).Elements(), frags.Elements());
}

TEST_F(CuttingDirection, ShallowPassStaysOneWholePiece) {
  Options().linkDMExtendStart = 100.0;  // a lone piece is never merged away
  const EntityList frags = Pass({{0, 0, 0}, {1, 0, 0.1}, {3, 0, 0}});
  EXPECT_EQ(Kinds(Pieces(frags, true)[0]), "_");
  EXPECT_EQ(Refurbish(frags).Elements(), frags.Elements());
}

TEST_F(CuttingDirection, ClosedFragJoinsItsShallowEndsAcrossTheClosingPoint) {
  const EntityList frags = Loop({{0, 0, 0}, {2, 0, 0}, {3, 0, 2}, {3, 2, 2}, {2, 2, 0}, {0, 2, 0}});
  FragRefurbisher refurbisher(host, Db());
  refurbisher.SetOptions(Options());
  refurbisher.ClassifyPieces(frags);
  EXPECT_EQ(Kinds(refurbisher.PieceTable()[0]), "_u_d_");
  refurbisher.JoinAcrossClosure(frags);
  const auto& pieces = refurbisher.PieceTable()[0];
  EXPECT_EQ(Kinds(pieces), "_u_d?");
  EXPECT_EQ(pieces[0].wraps, 1);
  EXPECT_EQ(pieces[0].start.point, (CVector3d{2, 2, 0}));
  EXPECT_EQ(pieces[0].end.point, (CVector3d{2, 0, 0}));
}

TEST_F(CuttingDirection, SmallPieceMergesIntoItsNeighboursAndTheRunBecomesOne) {
  // A short flat step between two rising stretches.
  const EntityList frags = Pass({{0, 0, 0}, {1, 0, 3}, {1.125, 0, 3}, {2, 0, 6}});
  Options().linkDMExtendEnd = 0.5;
  EXPECT_EQ(Kinds(Pieces(frags, true)[0]), "??u");
  EXPECT_EQ(Refurbish(frags).Elements(), frags.Elements());  // rising is cut as it is without down milling
  Options().linkDownMilling = true;
  const EntityList reversed = Refurbish(frags);
  ASSERT_EQ(reversed.GetCount(), 1);
  EXPECT_EQ(Walk(reversed[0]), (Points{{2, 0, 6}, {1.125, 0, 3}, {1, 0, 3}, {0, 0, 0}}));
}

TEST_F(CuttingDirection, ChainSplitsAtTheMiddleOfTheGap) {
  const EntityList frags = UpGapDown(0, 1, 3);
  EXPECT_EQ(Kinds(Pieces(frags, true)[0]), "u?#");
  // Without down milling the falling part is reversed: every steep part is cut uphill.
  EXPECT_EQ(WalkAll(Refurbish(frags)),
            (std::vector<Points>{{{0, 0, 0}, {1, 0, 2}, {2, 0, 2}}, {{4, 0, 0}, {3, 0, 2}, {2, 0, 2}}}));
  Options().linkDownMilling = true;
  EXPECT_EQ(WalkAll(Refurbish(frags)),
            (std::vector<Points>{{{2, 0, 2}, {1, 0, 2}, {0, 0, 0}}, {{2, 0, 2}, {3, 0, 2}, {4, 0, 0}}}));
  // Extended parts overlap around the break.
  Options().linkDMExtendStart = 0.25;
  Options().linkDMExtendEnd = 0.5;
  EXPECT_EQ(WalkAll(Refurbish(frags)),
            (std::vector<Points>{{{2.5, 0, 2}, {1, 0, 2}, {0, 0, 0}}, {{1.75, 0, 2}, {3, 0, 2}, {4, 0, 0}}}));
}

TEST_F(CuttingDirection, BreaksMoveTowardTheLineThroughTheNeighbours) {
  EntityList frags(false);
  frags.Merge(UpGapDown(0, 1, 3));  // break at x = 2
  frags.Merge(UpGapDown(1, 1, 5));  // break at x = 3
  frags.Merge(UpGapDown(2, 3, 7));  // break at x = 5
  const auto middleBreak = [&] { return WalkAll(Refurbish(frags))[2].front().x; };
  Options().linkDownMilling = true;
  EXPECT_EQ(middleBreak(), 3.0);
  Options().linkDMMoveBreaks = 0.0;
  Options().linkDMMoveIteration = 2;
  EXPECT_EQ(middleBreak(), 3.5);

  struct Case {
    const char* name;
    double limit;
    int iterations;
  };
  const Case unmoved[] = {
      {"99999.9 as a double is above the single-precision limit", 99999.9, 10},
      {"the limit itself", kNoBreakMoving, 10},
      {"one iteration runs none", 0.0, 1},
  };
  for (const Case& c : unmoved) {
    Options().linkDMMoveBreaks = c.limit;
    Options().linkDMMoveIteration = c.iterations;
    EXPECT_EQ(middleBreak(), 3.0) << c.name;
  }

  // A neighbour without a chain leaves the breaks where chaining put them.
  Options().linkDMMoveBreaks = 0.0;
  Options().linkDMMoveIteration = 10;
  EntityList mismatched(false);
  mismatched.Merge(Pass({{0, 0, 0}, {5, 0, 0}}));
  mismatched.Merge(UpGapDown(1, 1, 5));
  mismatched.Merge(UpGapDown(2, 3, 7));
  EXPECT_EQ(WalkAll(Refurbish(mismatched))[2].front().x, 3.0);
}

TEST_F(CuttingDirection, ClosedFragChainRunsOverTheClosingPoint) {
  // Flat, up, flat, down, flat round a loop: the flat ends join and are absorbed into the rising piece.
  const EntityList frags = Loop({{0, 0, 0}, {2, 0, 0}, {3, 0, 2}, {3, 2, 2}, {2, 2, 0}, {0, 2, 0}});
  EXPECT_EQ(WalkAll(Refurbish(frags)),
            (std::vector<Points>{{{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {3, 0, 2}, {3, 1, 2}},
                                 {{2, 2, 0}, {3, 2, 2}, {3, 1, 2}}}));
}
