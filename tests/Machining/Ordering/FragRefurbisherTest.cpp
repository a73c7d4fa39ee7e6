// The refurbisher's steps in order: short passes, spikes, small profiles, and what whole and partial pieces
// become.

#include <gtest/gtest.h>

#include <limits>

#include "Machining/FragRefurbishTestSupport.h"

using namespace refurbish_testing;

namespace {

// Frags built by the helpers go through Refurbish with chosen steps switched on in Options(), and
// the result is compared by key when frags should survive unchanged, or by walked points when new
// pieces are made. The last two tests bypass the steps and call EmitPiece directly with positions
// taken from a move iterator. Each test switches on just the steps it needs.
class FragRefurbisherRun : public RefurbishTest {
protected:
  // One straight pass of the length along X, each its own toolpath.
  EntityList Passes(const std::vector<double>& lengths) {
    EntityList frags(false);
    double y = 0.0;
    // Y grows by 1 per pass, so passes of equal length still lie apart, and frags[i] has
    // lengths[i].
    for (const double length : lengths) frags.Merge(Pass({{0, y, 0}, {length, y, 0}})), y += 1.0;
    return frags;
  }

  // A horizontal-area pass whose profile diameter is recorded as given.
  CEntityKey AreaFrag(double diameter) {
    const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0), V(1, 1)}}}, ToolpathType::HorizontalArea);
    {
      // The write holder's scope closes before the toolpath is cut, so the diameter is recorded by
      // then.
      CEntityHolderW<CTessToolpathHorizontalArea> area(Db(), toolpath, true);
      area->profileDiameter = diameter;
    }
    return CutIntoFrags(toolpath)[0];
  }
};

}  // namespace

TEST_F(FragRefurbisherRun, WithEveryStepOffTheListComesBackAsGiven) {
  EntityList frags = Passes({3.0, 0.5, 7.0});
  // The repeated key must come back twice: with the steps off, the list is not reduced to unique
  // keys.
  frags.Add(frags[1]);
  EXPECT_EQ(Refurbish(frags).Elements(), frags.Elements());
}

TEST_F(FragRefurbisherRun, ShortPassesAreDroppedAndTheMinimumLengthStays) {
  const EntityList frags = Passes({1.0, 2.0, 2.5, 1.999});
  Options().linkRFDiscardShortPass = true;
  Options().linkRFMinPassLength = 2.0;
  // The limit itself is kept: 2.0 stays, while 1.999 and 1.0 are dropped.
  EXPECT_EQ(Refurbish(frags).Elements(), (std::vector<CEntityKey>{frags[1], frags[2]}));
}

TEST_F(FragRefurbisherRun, ShortPassStepRunsAgainOnWhatSpikesLeft) {
  // Long enough as a whole, but the spike leaves a 1 mm and a 5 mm piece.
  const EntityList frags = Pass({{0, 0, 0}, {1, 0, 0}, {1, 0, 5}, {6, 0, 5}});
  Options().linkRFDiscardShortPass = true;
  Options().linkRFMinPassLength = 2.0;
  Options().linkRFDiscardSpikes = true;
  Options().linkRFMaxSpikeAngle = Radians(45.0);
  Options().linkRFMaxSpikeSearchLength = 100.0;
  // The whole pass measures 1 + 5 + 5 = 11 and passes the first length check. Removing the
  // vertical move leaves pieces of 1 and 5, and only a second check against 2.0 can drop the
  // shorter one.
  EXPECT_EQ(WalkAll(Refurbish(frags)), (std::vector<Points>{{{1, 0, 5}, {6, 0, 5}}}));
}

TEST_F(FragRefurbisherRun, SmallProfilesCompareWithTheLimitInSinglePrecision) {
  struct Case {
    double limit;
    double diameter;
    bool kept;
  };
  const Case cases[] = {
      {0.1, 0.1, false},  // 0.1f lies above 0.1
      {0.7, 0.7, true},   // 0.7f lies below 0.7
      {2.0, 2.0, true},
      {2.0, 1.5, false},
      {2.0, std::numeric_limits<double>::quiet_NaN(), true},
  };
  Options().linkRFDiscardSmallProfile = true;
  for (const Case& c : cases) {
    // The limit is rounded to float but the diameter is not, so 0.1 falls just below its own limit
    // and is dropped. NaN is kept because it never compares as less than a limit.
    Options().linkRFMinProfileDiameter = static_cast<float>(c.limit);
    EntityList frags(false);
    frags.Add(AreaFrag(c.diameter));
    EXPECT_EQ(Refurbish(frags).GetCount(), c.kept ? 1 : 0) << c.limit << " " << c.diameter;
  }
}

TEST_F(FragRefurbisherRun, SmallProfileStepRefusesFragsOfOtherKinds) {
  Options().linkRFDiscardSmallProfile = true;
  // A frag of another kind is refused with an exception; it is neither kept nor silently dropped.
  EXPECT_THROW(Refurbish(Passes({1.0})), CException);
}

TEST_F(FragRefurbisherRun, WholePiecesKeepTheirKeyAndReversedOnesGetANewOne) {
  const EntityList frags = Pass({{0, 0, 0}, {1, 0, 0}, {2, 0, 1}});
  FragRefurbisher refurbisher(host, Db());
  const EvaluatorHolder<EvaToolpathFrag> evaluator = Evaluator(frags[0]);
  const CToolpathFrag& frag = evaluator->Frag();
  EntityList out(false);
  // The whole range in its own direction needs no new frag, so the given key itself is returned.
  EXPECT_EQ(refurbisher.EmitPiece(*evaluator, frag.GetStartEnd(), frag.GetEndEnd(), false, out, false), frags[0]);
  const CEntityKey reversed = refurbisher.EmitPiece(*evaluator, frag.GetStartEnd(), frag.GetEndEnd(), true, out, false);
  EXPECT_NE(reversed, frags[0]);
  EXPECT_EQ(Walk(reversed), (Points{{2, 0, 1}, {1, 0, 0}, {0, 0, 0}}));

  // A piece from the middle vertex on, both ways.
  ToolpathMoveIterator it;
  it.Open(*evaluator, false);
  // After Open the iterator stands on the first move, from (0, 0, 0) to (1, 0, 0), so the end of
  // that move is the middle vertex.
  const CToolpathFragEnd middle = it.PositionOfPoint(it.move.end);
  EXPECT_EQ(Walk(refurbisher.EmitPiece(*evaluator, middle, frag.GetEndEnd(), false, out, false)),
            (Points{{1, 0, 0}, {2, 0, 1}}));
  EXPECT_EQ(Walk(refurbisher.EmitPiece(*evaluator, middle, frag.GetEndEnd(), true, out, false)),
            (Points{{2, 0, 1}, {1, 0, 0}}));
  // Each of the four calls added one key to out, whether the frag was reused or newly made.
  EXPECT_EQ(out.GetCount(), 4);
}

TEST_F(FragRefurbisherRun, ZeroLengthPieceOfAClosedFragIsTheWholeLoopFromThere) {
  const EntityList frags = Loop({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  FragRefurbisher refurbisher(host, Db());
  const EvaluatorHolder<EvaToolpathFrag> evaluator = Evaluator(frags[0]);
  ToolpathMoveIterator it;
  it.Open(*evaluator, false);
  const CToolpathFragEnd corner = it.PositionOfPoint(it.move.end);
  EntityList out(false);
  // Start and end are the same position, which on a closed frag means one full turn and not an
  // empty piece. The walk therefore has five points for four corners, with (2, 0, 0) first and
  // last.
  const CEntityKey loop = refurbisher.EmitPiece(*evaluator, corner, corner, false, out, false);
  EXPECT_EQ(Walk(loop), (Points{{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}}));
}
