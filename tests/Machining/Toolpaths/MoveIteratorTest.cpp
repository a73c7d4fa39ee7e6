// Walking frags move by move: the walk against a direct read of the vertex words, reversed walks, wrapping
// over the closing vertex, laps, substituted end points, and ids that do not fit their sub-path.

#include <gtest/gtest.h>

#include "Machining/Toolpaths/ToolpathMoveCounts.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

// Holds the part of an iterator move that the tests compare. A straight move keeps all three flags
// false, and a vertical arc keeps clockwise false as well.
struct ExpectedMove {
  CVector3d start, end;
  bool planarArc = false, verticalArc = false, clockwise = false;
};

// The moves of a sub-path read straight from its vertices: a centre word joins its neighbours into an arc.
std::vector<ExpectedMove> DirectRead(const std::vector<Vertex>& v) {
  std::vector<ExpectedMove> moves;
  // Each pass makes one move and leaves i on its end vertex, so v[i - 1] is the next start. For
  // kMixed, i = 2 is a centre: the arc starts at v[1] = (2, 0), ends at v[3] = (3, 1), and the
  // next pass begins at i = 4. A centre needs a vertex on both sides, as the one after it is read
  // without a bounds check.
  for (std::size_t i = 1; i < v.size(); ++i) {
    ExpectedMove m;
    m.start = v[i - 1].point;
    if (v[i].kind >= 4) {
      m.planarArc = v[i].kind <= 5;
      m.verticalArc = !m.planarArc;
      m.clockwise = v[i].kind == 4;
      ++i;
    }
    m.end = v[i].point;
    moves.push_back(m);
  }
  return moves;
}

// Expects an iterator that has just been opened and already stands on its first move, hence the
// test at the bottom of the loop. The iterator is used up afterwards.
std::vector<ExpectedMove> Walk(ToolpathMoveIterator& it) {
  std::vector<ExpectedMove> moves;
  do {
    // In a do-while, continue jumps to the condition, so Next() still runs and an invalid move is
    // passed over rather than read for ever.
    if (!it.move.valid) continue;
    moves.push_back({it.move.start, it.move.end, it.move.planarArc, it.move.verticalArc, it.move.clockwise});
  } while (it.Next());
  return moves;
}

void ExpectSameMoves(const std::vector<ExpectedMove>& walked, const std::vector<ExpectedMove>& expected) {
  // A failed assertion leaves only this helper, not the calling test, but it keeps the loop from
  // indexing past the shorter list.
  ASSERT_EQ(walked.size(), expected.size());
  for (std::size_t i = 0; i < walked.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(walked[i].start, expected[i].start);
    EXPECT_EQ(walked[i].end, expected[i].end);
    EXPECT_EQ(walked[i].planarArc, expected[i].planarArc);
    EXPECT_EQ(walked[i].verticalArc, expected[i].verticalArc);
    // Turning direction matters only for planar arcs. The opposite-walk test flips clockwise on
    // straight and vertical moves too, so comparing it everywhere would fail there.
    if (expected[i].planarArc) {
      EXPECT_EQ(walked[i].clockwise, expected[i].clockwise);
    }
  }
}

// Ten vertices, three of them centres, give six moves: line, planar arc, line, vertical arc, line,
// planar arc. The two planar arcs turn opposite ways (kinds 5 and 4), and heights change on the
// way, so a mixed-up flag or coordinate shows.
const std::vector<Vertex> kMixed = {V(0, 0),           V(2, 0),  Centre(2, 1, 0, 5), V(3, 1), V(3, 3, 1),
                                    Centre(3, 3, 2, 6), V(3, 3, 3), V(5, 3, 3), Centre(5, 4, 3, 4), V(6, 4, 3)};

class MoveIterator : public ToolpathTest {};

}  // namespace

TEST_F(MoveIterator, WalkEqualsADirectReadOfTheWords) {
  const CEntityKey frag = CutIntoFrags(MakeToolpath({{kMixed}}))[0];
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
  ToolpathMoveIterator it;
  it.Open(*eva, false);
  ExpectSameMoves(Walk(it), DirectRead(kMixed));
}

TEST_F(MoveIterator, OppositeWalkRunsTheMovesBackwardsWithArcsTurningTheOtherWay) {
  const CEntityKey frag = CutIntoFrags(MakeToolpath({{kMixed}}))[0];
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
  ToolpathMoveIterator it;
  it.Open(*eva, true);
  std::vector<ExpectedMove> expected = DirectRead(kMixed);
  std::reverse(expected.begin(), expected.end());
  // The comma makes both changes the loop body. The last move, clockwise from (5, 3, 3) to (6, 4,
  // 3), becomes the first, counter-clockwise from (6, 4, 3) to (5, 3, 3).
  for (ExpectedMove& m : expected) std::swap(m.start, m.end), m.clockwise = !m.clockwise;
  ExpectSameMoves(Walk(it), expected);
  // A reversed copy walks the same way forwards.
  EvaluatorHolder<EvaToolpathFrag> reversed = Evaluator(CreateReversedFragCopy(Db(), frag));
  ToolpathMoveIterator back;
  back.Open(*reversed, false);
  ExpectSameMoves(Walk(back), expected);
}

TEST_F(MoveIterator, PositionsInsideOneMoveGiveThatMoveWithBothPointsSubstituted) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(10, 0), V(10, 10)}}});
  // An id is the index of the vertex on which a move ends, so both positions lie on the move from
  // (0, 0) to (10, 0). The walk must yield the single piece from x = 2 to x = 7, with neither
  // vertex of the move showing up.
  const CToolpathFragEnd a(1, {2, 0, 0}, FragEndKind::Opens), b(1, {7, 0, 0}, FragEndKind::Closes);
  const CEntityKey frag = CreateToolpathFragForKey(Db(), toolpath, 0, false, a, false, b, false, false, false);
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
  ToolpathMoveIterator it;
  it.Open(*eva, false);
  const std::vector<ExpectedMove> moves = Walk(it);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].start, CVector3d(2, 0, 0));
  EXPECT_EQ(moves[0].end, CVector3d(7, 0, 0));
  EXPECT_EQ(eva->GetLength(), 5.0);
}

TEST_F(MoveIterator, WrappingFragRunsOverTheClosingVertex) {
  // A square; the frag runs from inside move 3 over the closing vertex to inside move 1.
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(4, 0), V(4, 4), V(0, 4), V(0, 0)}, true}});
  // The first id is greater than the second, so the walk has to pass the end of the vertex list.
  // It covers (2, 4) to (0, 4), then (0, 4) to (0, 0), then (0, 0) to (1, 0): lengths 2, 4 and 1.
  // The closing vertex repeats vertex 0 but adds no move of its own.
  const CToolpathFragEnd a(3, {2, 4, 0}, FragEndKind::Opens), b(1, {1, 0, 0}, FragEndKind::Closes);
  const CEntityKey frag = CreateToolpathFragForKey(Db(), toolpath, 0, false, a, false, b, false, false, true);
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
  ToolpathMoveIterator it;
  it.Open(*eva, false);
  const std::vector<ExpectedMove> moves = Walk(it);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].start, CVector3d(2, 4, 0));
  EXPECT_EQ(moves[1].end, CVector3d(0, 0, 0));
  EXPECT_EQ(moves[2].end, CVector3d(1, 0, 0));
  EXPECT_DOUBLE_EQ(eva->GetLength(), 2 + 4 + 1);
}

// With the same id and point at both ends, only the kinds tell a full lap from a single point.
// Opens to Closes gives five moves: the rest of move 1 from (2, 0), moves 2, 3 and 4, and move 1
// again up to (2, 0). Interior to Interior gives one move, although wraps is set in both cases.
TEST_F(MoveIterator, SharedIdLapsByKind) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(4, 0), V(4, 4), V(0, 4), V(0, 0)}, true}});
  const CVector3d p{2, 0, 0};
  struct Case {
    int firstKind, secondKind;
    std::size_t moves;
  };
  for (const Case c : {Case{FragEndKind::Opens, FragEndKind::Closes, 5}, Case{FragEndKind::Interior, FragEndKind::Interior, 1}}) {
    CToolpathFrag frag;
    frag.sourceKey = toolpath;
    frag.first = {1, p, c.firstKind};
    frag.second = {1, p, c.secondKind};
    frag.wraps = true;
    ToolpathMoveIterator it;
    it.OpenOnFrag(Db(), frag, frag.first, frag.second, false);
    // Asked straight after opening, HasMore() tells whether a move follows the current one, so it
    // is false for the one-move case.
    EXPECT_EQ(it.HasMore(), c.moves > 1);
    std::size_t count = 0;
    do {
      // Counts every move without looking at move.valid, unlike Walk, so a piece of no length is
      // included.
      ++count;
    } while (it.Next());
    EXPECT_EQ(count, c.moves) << c.firstKind;
  }
}

TEST_F(MoveIterator, IdsThatDoNotFitTheSubpathFailWhenOpened) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(4, 0), V(4, 4)}}});
  struct Case {
    int subpath, firstId, secondId;
  };
  // The sub-path has vertices 0 to 2, and index 0 is the only sub-path. Each case departs from the
  // fitting values 0, 1, 2 in one place: a sub-path too high or negative, a second id one past the
  // last vertex, a first id too high or negative. The exception must come from opening, before any
  // move is read.
  for (const Case c : {Case{1, 1, 2}, Case{-1, 1, 2}, Case{0, 1, 3}, Case{0, 7, 2}, Case{0, -1, 2}}) {
    CToolpathFrag frag;
    frag.sourceKey = toolpath;
    frag.subpathIndex = c.subpath;
    frag.first = {c.firstId, {0, 0, 0}, 0};
    frag.second = {c.secondId, {4, 4, 0}, 2};
    ToolpathMoveIterator it;
    EXPECT_THROW(it.OpenOnFrag(Db(), frag, frag.first, frag.second, false), CException)
        << c.subpath << " " << c.firstId << " " << c.secondId;
  }
}

// Both centres coincide with the vertices around them, so each arc has no radius and no length.
// The four moves are line, empty arc, line, empty arc: two valid and two invalid. The loop is
// written out because Walk would drop the invalid ones.
TEST_F(MoveIterator, ZeroRadiusArcIsStraightAndZeroLengthMovesAreInvalid) {
  const CEntityKey toolpath =
      MakeToolpath({{{V(0, 0), V(1, 0), Centre(1, 0, 0, 4), V(1, 0), V(2, 0), Centre(2, 0, 0, 5), V(2, 0)}}});
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(CutIntoFrags(toolpath)[0]);
  ToolpathMoveIterator it;
  it.Open(*eva, false);
  int valid = 0, invalid = 0;
  do {
    if (it.move.valid) {
      ++valid;
      EXPECT_TRUE(it.move.straight);
    } else {
      ++invalid;
    }
  } while (it.Next());
  EXPECT_EQ(valid, 2);
  EXPECT_EQ(invalid, 2);
}

// The first frag ends with a move from (3, 1) to itself, which must not be counted, leaving one
// segment and one arc. The vertical arc counts as an arc, so both frags together give 1 and 2. A
// key listed twice is counted twice, giving 2 and 2.
TEST_F(MoveIterator, MoveCountsAddEveryListedFragOnce) {
  const CEntityKey lineAndArc =
      CutIntoFrags(MakeToolpath({{{V(0, 0), V(2, 0), Centre(2, 1, 0, 5), V(3, 1), V(3, 1)}}}))[0];
  const CEntityKey vertical = CutIntoFrags(MakeToolpath({{{V(0, 0, 0), Centre(0, 0, 1, 6), V(0, 0, 2)}}}))[0];
  struct Case {
    std::vector<CEntityKey> keys;
    int segments, arcs;
  };
  for (const Case& c : {Case{{}, 0, 0}, Case{{lineAndArc}, 1, 1}, Case{{lineAndArc, vertical}, 1, 2},
                        Case{{lineAndArc, lineAndArc}, 2, 2}}) {
    EntityList keys(false);
    for (CEntityKey k : c.keys) keys.Append(k);
    ToolpathMoveCounts counts;
    counts.AddFragments(Db(), keys);
    EXPECT_EQ(counts.GetSegmentCount(), c.segments);
    EXPECT_EQ(counts.GetArcCount(), c.arcs);
  }
  // A key of another entity type, here a whole toolpath, must raise an exception rather than be
  // skipped or counted as nothing.
  EntityList notFrag(false);
  notFrag.Append(MakeToolpath({{{V(0, 0), V(1, 0)}}}));
  ToolpathMoveCounts counts;
  EXPECT_THROW(counts.AddFragments(Db(), notFrag), CException);
}
