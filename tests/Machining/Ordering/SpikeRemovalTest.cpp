// Spikes cut out of passes, anywhere or at the ends only, compared with the moves each case must keep.

#include <gtest/gtest.h>

#include "Machining/FragRefurbishTestSupport.h"

using namespace refurbish_testing;

namespace {

// Turns spike removal on with a 45 degree limit. The search length of 100 exceeds the length of
// all passes used below, so an end search reaches the whole pass unless a test lowers it.
class SpikeRemoval : public RefurbishTest {
protected:
  void SetUp() override {
    RefurbishTest::SetUp();
    Options().linkRFDiscardSpikes = true;
    Options().linkRFMaxSpikeAngle = Radians(45.0);
    Options().linkRFMaxSpikeSearchLength = 100.0;
  }
};

// One pass with the options it runs under. Each entry of kept is the full walk of one resulting
// frag, in output order, and an empty list means that no frag is left.
struct SpikeCase {
  const char* name;
  Points pass;
  bool endsOnly;
  double searchLength;
  std::vector<Points> kept;
};

}  // namespace

// Anywhere, a spike splits the pass: the moves to and from (1.5, 0, 5) rise and fall 5 over 0.5, a
// slope of 10, and what lies on either side becomes a frag of its own. With end spikes only, the
// pass is trimmed from its ends and comes back as one frag.
TEST_F(SpikeRemoval, KeepsTheMovesOutsideSpikes) {
  // A slope of 1 is steep against the 45 degree limit of 0.785 radians.
  const SpikeCase cases[] = {
      {"a mid spike splits the pass",
       {{0, 0, 0}, {1, 0, 0}, {1.5, 0, 5}, {2, 0, 0}, {3, 0, 0}},
       false, 100.0,
       {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}}},
      {"a leading spike moves the start",
       {{0, 0, 5}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       false, 100.0,
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
      {"a trailing spike moves the end",
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 4}},
       false, 100.0,
       {{{0, 0, 0}, {1, 0, 0}}}},
      {"a slope of exactly 1 against a limit below it is steep",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}},
       false, 100.0,
       {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 1}, {3, 0, 1}}}},
      {"a gentle slope is kept",
       {{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0.5}},
       false, 100.0,
       {{{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0.5}}}},
      {"a zero-length move is passed over",
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       false, 100.0,
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
      {"only steep moves: nothing is left",
       {{0, 0, 0}, {0, 0, 5}, {0.5, 0, 0}},
       false, 100.0,
       {}},
      {"end spikes only: a mid spike farther than the search length stays",
       {{0, 0, 0}, {1, 0, 0}, {1.5, 0, 5}, {2, 0, 0}, {3, 0, 0}},
       true, 0.5,
       {{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 5}, {2, 0, 0}, {3, 0, 0}}}},
      {"end spikes only: both ends trimmed",
       {{0, 0, 5}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 3}},
       true, 100.0,
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
      {"end spikes only: a spike within the search length is cut",
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 3}, {2, 0, 3}, {3, 0, 3}, {4, 0, 3}},
       true, 1.5,
       {{{1, 0, 3}, {2, 0, 3}, {3, 0, 3}, {4, 0, 3}}}},
      {"end spikes only: a spike one move beyond the search length stays",
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 3}, {2, 0, 3}, {3, 0, 3}, {4, 0, 3}},
       true, 0.5,
       {{{0, 0, 0}, {1, 0, 0}, {1, 0, 3}, {2, 0, 3}, {3, 0, 3}, {4, 0, 3}}}},
      {"end spikes only: a spike on the first valid move is always found",
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {1, 0, 5}, {9, 0, 5}},
       true, 0.0,
       {{{0, 0, 5}, {1, 0, 5}, {9, 0, 5}}}},
      {"end spikes only: a pass of steep moves only is kept whole",
       {{0, 0, 0}, {0, 0, 5}, {0.5, 0, 0}},
       true, 100.0,
       {{{0, 0, 0}, {0, 0, 5}, {0.5, 0, 0}}}},
      {"end spikes only: trims meeting in one spike keep the start trim at equal lengths",
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 5}, {1, 0, 0}, {2, 0, 0}},
       true, 100.0,
       {{{1, 0, 0}, {2, 0, 0}}}},
      {"end spikes only: trims meeting in one spike keep the shorter start trim",
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 5}, {1, 0, 0}, {3, 0, 0}},
       true, 100.0,
       {{{1, 0, 0}, {3, 0, 0}}}},
      {"end spikes only: trims meeting in one spike keep the shorter end trim",
       {{0, 0, 0}, {2, 0, 0}, {2, 0, 5}, {2, 0, 0}, {3, 0, 0}},
       true, 100.0,
       {{{0, 0, 0}, {2, 0, 0}}}},
  };
  // Both options are written for each case, so no case inherits them from the one before. Two
  // cases share a pass whose vertical move starts 1 along it: a search length of 1.5 reaches that
  // move and trims the start, 0.5 does not.
  for (const SpikeCase& c : cases) {
    Options().linkRGEndSpikesOnly = c.endsOnly;
    Options().linkRFMaxSpikeSearchLength = c.searchLength;
    const EntityList in = Pass(c.pass);
    EXPECT_EQ(WalkAll(Refurbish(in)), c.kept) << c.name;
  }
}

// Callers can tell an untouched frag by its key. Only a reversed frag searched everywhere is
// replaced by a new one, and that one still walks the same points.
TEST_F(SpikeRemoval, FragWithoutSpikeKeepsItsKeyUnlessReversed) {
  const EntityList in = Pass({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  for (const bool endsOnly : {false, true}) {
    Options().linkRGEndSpikesOnly = endsOnly;
    EXPECT_EQ(Refurbish(in).Elements(), in.Elements()) << endsOnly;
  }
  EntityList reversed(false);
  reversed.Add(CreateReversedFragCopy(Db(), in[0]));
  Options().linkRGEndSpikesOnly = false;
  const EntityList everywhere = Refurbish(reversed);
  // Must be an assertion, since the next lines index the first element.
  ASSERT_EQ(everywhere.GetCount(), 1);
  EXPECT_NE(everywhere[0], reversed[0]);
  EXPECT_EQ(Walk(everywhere[0]), Walk(reversed[0]));
  Options().linkRGEndSpikesOnly = true;
  EXPECT_EQ(Refurbish(reversed).Elements(), reversed.Elements());
}

// The vertical move that ends the pass leads it once reversed. Both modes cut it; the mid spike
// starts 1 from either flat end, beyond the search length of 0.5, so only the search everywhere
// splits there.
TEST_F(SpikeRemoval, ReversedFragLosesItsSpikesInItsOwnDirection) {
  const EntityList in = Pass({{0, 0, 0}, {1, 0, 0}, {1.5, 0, 5}, {2, 0, 0}, {3, 0, 0}, {3, 0, 4}});
  EntityList reversed(false);
  reversed.Add(CreateReversedFragCopy(Db(), in[0]));
  Options().linkRFMaxSpikeSearchLength = 0.5;  // the mid spike is no end spike
  for (const bool endsOnly : {false, true}) {
    Options().linkRGEndSpikesOnly = endsOnly;
    const std::vector<Points> expected =
        endsOnly ? std::vector<Points>{{{3, 0, 0}, {2, 0, 0}, {1.5, 0, 5}, {1, 0, 0}, {0, 0, 0}}}
                 : std::vector<Points>{{{3, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}};
    EXPECT_EQ(WalkAll(Refurbish(reversed)), expected) << endsOnly;
  }
}

// Cutting one spike out of a closed pass leaves one open piece, not two: the part after the spike
// runs through the closing point (0, 0, 0) into the part before it, and that point appears once.
TEST_F(SpikeRemoval, ClosedPassJoinsAcrossItsClosingPoint) {
  // A square with one spike on its third side.
  const EntityList in = Loop({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {3, 4, 0}, {2.5, 4, 6}, {2, 4, 0}, {0, 4, 0}});
  const std::vector<Points> kept = WalkAll(Refurbish(in));
  EXPECT_EQ(kept, (std::vector<Points>{{{2, 4, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {3, 4, 0}}}));
  // End spikes leave closed passes alone.
  Options().linkRGEndSpikesOnly = true;
  EXPECT_EQ(Refurbish(in).Elements(), in.Elements());
}

// The last point (0, 1.5, 5) is the spike's tip, so the closing move back to the start is steep
// too, falling 5 over 1.5. Nothing is left to join across the closing point, and the piece starts
// at the first point of the pass.
TEST_F(SpikeRemoval, ClosedPassEndingInASpikeKeepsItsFirstPiece) {
  const EntityList in = Loop({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 2, 0}, {0, 1.5, 5}});
  EXPECT_EQ(WalkAll(Refurbish(in)),
            (std::vector<Points>{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 2, 0}}}));
}

// The vertical move of 5 starts 1 along the pass, well within the search length, so it is the
// toolpath type alone that protects these frags in both modes.
TEST_F(SpikeRemoval, LevelFragsAreNeverCut) {
  for (const std::int32_t type : {ToolpathType::Waterline, ToolpathType::StockModelSlice}) {
    const EntityList in = Pass({{0, 0, 0}, {1, 0, 0}, {1, 0, 5}, {2, 0, 5}}, type);
    for (const bool endsOnly : {false, true}) {
      Options().linkRGEndSpikesOnly = endsOnly;
      EXPECT_EQ(Refurbish(in).Elements(), in.Elements()) << type;
    }
  }
}
