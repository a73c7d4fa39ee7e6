// Cutting stored toolpaths into frags at their break moves: open and closed sub-paths, seams, degenerate
// sub-paths, list insertion rules, and on random polylines that every ordinary move lies in exactly one frag.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

struct CutCase {
  const char* name;
  Subpath subpath;
  // Per frag: first id, second id, closed, wraps.
  std::vector<std::array<int, 4>> frags;
};

// A move is known by the index of the vertex it ends at, and a position by the move it lies on. A
// frag that begins after a break therefore carries the break's own id: with breaks at 2 and 4, the
// middle frag runs from 2 to 3. A closed polyline with a break at 2 gives one frag from 2 over the
// seam to 1. An arc's centre takes up an index, so an arc that starts at vertex 0 has id 2.
std::vector<CutCase> CutCases() {
  return {
      {"OpenWithoutBreaks", {{V(0, 0), V(1, 0), V(2, 0), V(3, 1)}}, {{1, 3, 0, 0}}},
      {"ClosedWithoutBreaks", {{V(0, 0), V(1, 0), V(1, 1), V(0, 1), V(0, 0)}, true}, {{1, 1, 1, 1}}},
      {"ClosedWithOneBreak",
       {{V(0, 0), V(1, 0), Break(1, 1), V(0, 1), V(0, 0)}, true},
       {{2, 1, 0, 1}}},
      {"TwoBreaksOnOpen",
       {{V(0, 0), V(1, 0), Break(2, 0), V(3, 0), Break(4, 0), V(5, 0)}},
       {{1, 1, 0, 0}, {2, 3, 0, 0}, {4, 5, 0, 0}}},
      {"TwoVerticesAtOnePoint", {{V(1, 1), V(1, 1)}}, {}},
      {"TwoVertices", {{V(1, 1), V(2, 1)}}, {{1, 1, 0, 0}}},
      {"SingleVertex", {{V(1, 1)}}, {}},
      {"ArcKeepsItsCentreOutOfTheCut",
       {{V(1, 0), Centre(0, 0, 0, 5), V(0, 1), Break(-1, 1), V(-2, 1)}},
       {{2, 2, 0, 0}, {3, 4, 0, 0}}},
      {"RunReturningToItsStartIsClosed",
       {{V(0, 0), V(1, 0), V(1, 1), V(0, 0), Break(5, 5)}},
       {{1, 1, 1, 1}}},
  };
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one ToolpathTest already has.
class FragCutting : public ToolpathTest, public ::testing::WithParamInterface<CutCase> {};

}  // namespace

TEST_P(FragCutting, CutsAtBreaksIntoTheExpectedFrags) {
  const CutCase& c = GetParam();
  const CEntityKey toolpath = MakeToolpath({c.subpath});
  const EntityList keys = CutIntoFrags(toolpath);
  // Stops the test on a wrong number of frags, because the loop indexes the expected list by the
  // frag's position.
  ASSERT_EQ(keys.GetCount(), static_cast<int>(c.frags.size()));
  for (int i = 0; i < keys.GetCount(); ++i) {
    const auto frag = Frag(keys[i]);
    SCOPED_TRACE(i);
    EXPECT_EQ(frag->first.id, c.frags[i][0]);
    EXPECT_EQ(frag->second.id, c.frags[i][1]);
    EXPECT_EQ(frag->closed, c.frags[i][2] != 0);
    EXPECT_EQ(frag->wraps, c.frags[i][3] != 0);
    // The outer ends are marked Opens and Closes for closed frags too, and for ends that lie at a
    // break rather than at the end of the sub-path.
    EXPECT_EQ(frag->first.kind, FragEndKind::Opens);
    EXPECT_EQ(frag->second.kind, FragEndKind::Closes);
    EXPECT_EQ(frag->sourceKey, toolpath);
    EXPECT_EQ(frag->sourceType, ToolpathType::Mill);
    EXPECT_EQ(frag->moveClass, 2);
    EXPECT_FALSE(frag->box.IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Subpaths, FragCutting, ::testing::ValuesIn(CutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class FragLists : public ToolpathTest {};

TEST_F(FragLists, SortedListsInsertInKeyOrderAndUnsortedAppendInCreationOrder) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0), Break(2, 0), V(3, 0)}}});
  const CTypedDtbObjectPtrR<CTessToolpath> tp(Db(), toolpath, true);
  EntityList sorted(true), unsorted(false);
  // A key far above those newly created. In the sorted list the new frags must go in front of it,
  // in the unsorted list behind it, although it was put in first both times.
  unsorted.Append(CEntityKey(999999));
  sorted.Add(CEntityKey(999999));
  CreateFrags(*tp.get(), sorted, false, false);
  CreateFrags(*tp.get(), unsorted, false, false);
  ASSERT_EQ(sorted.GetCount(), 3);
  EXPECT_LT(sorted[0].Value(), sorted[1].Value());
  EXPECT_EQ(sorted[2], CEntityKey(999999));
  ASSERT_EQ(unsorted.GetCount(), 3);
  EXPECT_EQ(unsorted[0], CEntityKey(999999));
}

TEST_F(FragLists, MoveClassFollowsTheSourceType) {
  // Covers the classes -1 to 3, among them types that share a class: Mill and Waterline both give
  // 2, Rapid and StockModelSlice both give 0.
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
      {ToolpathType::Rapid, 0}, {ToolpathType::RampUp, 3}, {ToolpathType::RampDown, 1}, {ToolpathType::Mill, 2},
      {ToolpathType::Waterline, 2}, {ToolpathType::StockModelSlice, 0}, {ToolpathType::Unclassified, -1}};
  for (const auto& [type, moveClass] : cases) {
    const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0)}}}, type);
    const EntityList keys = CutIntoFrags(toolpath);
    ASSERT_EQ(keys.GetCount(), 1);
    EXPECT_EQ(Frag(keys[0])->moveClass, moveClass) << type;
  }
  CEntityKey external = MakeToolpath({{{V(0, 0), V(1, 0)}}}, ToolpathType::External);
  {
    CEntityHolderW<CExternalToolpath> tp(Db(), external, true);
    // An external toolpath carries its own move class, and its frags take that value over instead
    // of one derived from the type. 7 appears nowhere in the table above, so it can only come from
    // here.
    tp->SetMoveClass(7);
  }
  EXPECT_EQ(Frag(CutIntoFrags(external)[0])->moveClass, 7);
}

// Random polylines with random breaks: every ordinary move is walked by exactly one frag, no break move by any.
TEST_F(FragLists, EveryOrdinaryMoveLiesInExactlyOneFrag) {
  std::mt19937 random(2301);
  std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
  for (int round = 0; round < 60; ++round) {
    // Odd rounds are closed and even ones open, so both kinds are tested 30 times, with 3 to 27
    // random vertices each.
    const bool closed = round % 2 == 1;
    const int n = 3 + static_cast<int>(random() % 25);
    Subpath s;
    s.closed = closed;
    for (int i = 0; i < n; ++i) s.vertices.push_back(V(coordinate(random), coordinate(random), coordinate(random)));
    // Markers on the ends of moves only; a closed polyline's first word repeats its last.
    for (int i = 1; i < n; ++i)
      if (random() % 4 == 0) s.vertices[i].marker = 4;
    // Added after the markers are set, so the closing move is never a break and must be walked by
    // a frag in every closed round.
    if (closed) s.vertices.push_back(V(0, 0));  // refers back to vertex 0's point
    const int count = static_cast<int>(s.vertices.size());
    const CEntityKey toolpath = MakeToolpath({s});
    const EntityList keys = CutIntoFrags(toolpath);
    std::map<int, int> walked;
    for (int k = 0; k < keys.GetCount(); ++k) {
      EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(keys[k]);
      ToolpathMoveIterator it;
      it.Open(*eva, false);
      // Open already stands on the first move, so the move is looked at before Next is called; a
      // while loop on Next would miss it. Moves that are not valid are passed over.
      do {
        if (it.move.valid) ++walked[it.GetCurrentIndex()];
      } while (it.Next());
    }
    SCOPED_TRACE(round);
    // Starts at 1 because no move ends at vertex 0. A move no frag walked is missing from the map,
    // and walked[r] then gives 0, which is what a break must have.
    for (int r = 1; r < count; ++r) {
      const bool isBreak = s.vertices[static_cast<std::size_t>(r)].marker == 4;
      EXPECT_EQ(walked[r], isBreak ? 0 : 1) << "move ending at " << r;
    }
  }
}

namespace {

class TransformedFrag : public ToolpathTest {
protected:
  CEntityKey Plane() {
    CEntityKey plane;
    CEntityHolderW<CTessWorkPlane> workPlane(Db(), plane, CTessWorkPlane::kTypeNumber);
    return plane;
  }
  // Lists the start and end of each valid move in walking order, so tests can compare a frag's
  // geometry without knowing how its points are stored.
  std::vector<std::pair<CVector3d, CVector3d>> Moves(CEntityKey fragKey) {
    const auto evaluator = Evaluator(fragKey);
    ToolpathMoveIterator it;
    it.Open(*evaluator, false);
    std::vector<std::pair<CVector3d, CVector3d>> moves;
    do {
      if (it.move.valid) moves.push_back({it.move.start, it.move.end});
    } while (it.Next());
    return moves;
  }
};

}  // namespace

TEST_F(TransformedFrag, CopiesTheMovesTurnedOntoANewToolpath) {
  // The frag runs over the middle of its sub-path only.
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0, 1), V(2, 0, 1), Break(2, 1, 1), V(3, 1, 2), V(3, 3, 2)}}});
  const EntityList frags = CutIntoFrags(toolpath);
  ASSERT_EQ(frags.GetCount(), 2);
  const CQuaternion quarter(CRotationAngles(0, 0, 3.14159265358979323846 / 2));
  const CEntityKey plane = Plane();
  // The second frag starts at the end of the break, (2, 1, 1), and has two moves. The copy must
  // hold those alone, not the whole sub-path.
  const CEntityKey made = CreateTransformedFrag(Db(), frags[1], plane, 0.01, 0.01, &quarter, nullptr);
  const auto frag = Frag(made);
  EXPECT_NE(frag->sourceKey, toolpath);
  EXPECT_EQ(frag->sourceType, ToolpathType::Mill);
  // The copy sits in a new toolpath, so its index counts there.
  EXPECT_EQ(frag->subpathIndex, 0);
  EXPECT_FALSE(frag->closed);
  EXPECT_FALSE(frag->reversed);
  // A quarter turn about Z takes (x, y) to (-y, x).
  const std::vector<std::pair<CVector3d, CVector3d>> expected = {{{-1, 2, 1}, {-1, 3, 2}}, {{-1, 3, 2}, {-3, 3, 2}}};
  const auto moves = Moves(made);
  ASSERT_EQ(moves.size(), expected.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_LT(Distance(moves[i].first, expected[i].first), 1e-6);
    EXPECT_LT(Distance(moves[i].second, expected[i].second), 1e-6);
  }
}

TEST_F(TransformedFrag, AreaToolpathsBecomeMillToolpaths) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0, 1), V(4, 0, 1), V(4, 4, 1), V(0, 4, 1)}}}, ToolpathType::Waterline);
  const EntityList frags = CutIntoFrags(toolpath);
  ASSERT_EQ(frags.GetCount(), 1);
  // With no rotation given the moves keep their places. The source is an open run of four points,
  // so the copy has three moves and must not be closed.
  const CEntityKey made = CreateTransformedFrag(Db(), frags[0], Plane(), 0.01, 0.01, nullptr, nullptr);
  const auto frag = Frag(made);
  EXPECT_EQ(frag->sourceType, ToolpathType::Mill);
  EXPECT_FALSE(frag->closed);
  EXPECT_EQ(Moves(made).size(), 3u);
}

TEST_F(TransformedFrag, AClosedFragStaysClosedWithAllItsMoves) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0, 1), V(4, 0, 1), V(4, 4, 1), V(0, 4, 1), V(0, 0, 1)}, true}});
  const EntityList frags = CutIntoFrags(toolpath);
  ASSERT_EQ(frags.GetCount(), 1);
  ASSERT_TRUE(Frag(frags[0])->closed);
  const CQuaternion quarter(CRotationAngles(0, 0, 3.14159265358979323846 / 2));
  const CEntityKey made = CreateTransformedFrag(Db(), frags[0], Plane(), 0.01, 0.01, &quarter, nullptr);
  ASSERT_FALSE(made.IsNull());
  const auto frag = Frag(made);
  EXPECT_TRUE(frag->closed);
  {
    const CTypedDtbObjectPtrR<CTessToolpath> copy(Db(), frag->sourceKey, true);
    ASSERT_EQ(copy->polylines.size(), 1u);
    EXPECT_TRUE(copy->polylines[0].closed);
    // Five vertices went in, but the closing one shares the first one's point, so the copy stores
    // four.
    EXPECT_EQ(copy->points.Count(), 4);
  }
  // The quarter turn takes (4, 0) to (0, 4), and the fourth move leads back to (0, 0): the closing
  // move must survive the copy although its end has no point of its own.
  const std::vector<std::pair<CVector3d, CVector3d>> expected = {
      {{0, 0, 1}, {0, 4, 1}}, {{0, 4, 1}, {-4, 4, 1}}, {{-4, 4, 1}, {-4, 0, 1}}, {{-4, 0, 1}, {0, 0, 1}}};
  const auto moves = Moves(made);
  ASSERT_EQ(moves.size(), expected.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_LT(Distance(moves[i].first, expected[i].first), 1e-6);
    EXPECT_LT(Distance(moves[i].second, expected[i].second), 1e-6);
  }
}

// A closed sub-path stored compactly, as the builder stores rings: its last vertex is implied as its first,
// with no store point of its own. Copies of stretches of it, within the closing move, ending in it and wrapping
// over it, walk their own moves and keep a box of exactly those points.
TEST_F(TransformedFrag, CopiesOfACompactClosedSubpathReadItsClosingVertexAsTheFirst) {
  MsArray store;
  GridC polyline(25);
  for (const CVector3f& p : {CVector3f(0, 0, 0), CVector3f(4, 0, 0), CVector3f(4, 4, 0), CVector3f(0, 4, 0)}) {
    store.Append(p);
    polyline.AppendContiguous(GridVal::Make(store.Count() - 1));
  }
  // The index is 4 while the store holds points 0 to 3. It keeps the run of indices contiguous,
  // and readers must take it as the first vertex because the polyline is closed; used directly it
  // would lie past the end of the store.
  polyline.AppendContiguous(GridVal::Make(store.Count()));
  polyline.closed = true;
  CEntityKey toolpath;
  {
    CEntityHolderW<CTessToolpath> t(Db(), toolpath, ToolpathType::Mill);
    const CGridCView view = polyline.View();
    SetToolpathGeometry(*t.get(), store.View(), &view, 1, CEntityKey());
  }
  const EntityList frags = CutIntoFrags(toolpath);
  ASSERT_EQ(frags.GetCount(), 1);
  struct Case {
    const char* name;
    CToolpathFragEnd a, b;
    std::vector<CVector3d> points;  // walked in order
  };
  const auto at = [](int id, double x, double y) { return CToolpathFragEnd(id, {x, y, 0}, FragEndKind::Unset); };
  // Move 4 is the closing one, from (0, 4) to the implied vertex at (0, 0). The three stretches
  // lie inside it, enter it from move 2, and leave it over the seam into move 1; the last must
  // pass through (0, 0), the point that has to be looked up.
  const Case cases[] = {
      {"within the closing move", at(4, 0, 3), at(4, 0, 1), {{0, 3, 0}, {0, 1, 0}}},
      {"ending in the closing move", at(2, 4, 2), at(4, 0, 2), {{4, 2, 0}, {4, 4, 0}, {0, 4, 0}, {0, 2, 0}}},
      {"wrapping over the closing vertex", at(4, 0, 2), at(1, 2, 0), {{0, 2, 0}, {0, 0, 0}, {2, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey copy = CopyToolpathFrag(Db(), frags[0], c.a, c.b, false, true);
    const auto moves = Moves(copy);
    // A walk over n points has n - 1 moves, and each move's end is checked against the next move's
    // start through the same list of points.
    ASSERT_EQ(moves.size() + 1, c.points.size());
    CBox3f expected;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      EXPECT_LT(Distance(moves[i].first, c.points[i]), 1e-6) << i;
      EXPECT_LT(Distance(moves[i].second, c.points[i + 1]), 1e-6) << i;
    }
    // Built from the walked points alone, so a box that also took in the rest of the ring, or a
    // point read from beyond the store, would differ. The coordinates are small whole numbers,
    // exact as floats, hence the exact comparison.
    for (const CVector3d& p : c.points) expected.AddPoint(ToVector3f(p));
    const CBox3f box = Frag(copy)->box;
    EXPECT_EQ(box.xmin, expected.xmin);
    EXPECT_EQ(box.xmax, expected.xmax);
    EXPECT_EQ(box.ymin, expected.ymin);
    EXPECT_EQ(box.ymax, expected.ymax);
  }
}

namespace {

struct PiecesCase {
  const char* name;
  std::vector<PositionSpan> pieces;
  // Per frag: closed, wraps, and the number of valid moves of its walk.
  std::vector<std::array<int, 3>> frags;
};

// The pieces lie on a square of side 4 whose moves 1 to 4 end at (4, 0), (4, 4), (0, 4) and (0,
// 0). From (1, 0) on move 1 to (4, 3) on move 2 makes two moves. From (0, 2) on move 4 to (3, 0)
// on move 1 also makes two, but crosses the seam, so that frag wraps without being closed.
std::vector<PiecesCase> PiecesCases() {
  // Ends count as interior unless stated. The whole-ring case needs Opens and Closes, because its
  // two ends have the same id and point.
  const auto at = [](int id, double x, double y, int kind = FragEndKind::Interior) {
    return CToolpathFragEnd(id, {x, y, 0}, kind);
  };
  return {
      {"WholeClosedSubpathStaysClosed", {{at(1, 0, 0, FragEndKind::Opens), at(1, 0, 0, FragEndKind::Closes)}}, {{1, 1, 4}}},
      {"StretchesInOrder", {{at(1, 1, 0), at(2, 4, 3)}, {at(3, 2, 4), at(4, 0, 1)}}, {{0, 0, 2}, {0, 0, 2}}},
      {"PieceOverTheSeamWraps", {{at(2, 4, 1), at(3, 1, 4)}, {at(4, 0, 2), at(1, 3, 0)}}, {{0, 0, 2}, {0, 1, 2}}},
  };
}

class FragsFromPieces : public ToolpathTest, public ::testing::WithParamInterface<PiecesCase> {};

}  // namespace

TEST_P(FragsFromPieces, MakesOneFragPerPieceWrappingOnlyOverTheSeam) {
  const PiecesCase& c = GetParam();
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(4, 0), V(4, 4), V(0, 4), V(0, 0)}, true}});
  EntityList keys(false);
  {
    const CTypedDtbObjectPtrR<CTessToolpath> tp(Db(), toolpath, true);
    CreateFragsFromPieces(*tp.get(), keys, {c.pieces}, false);
  }
  ASSERT_EQ(keys.GetCount(), static_cast<int>(c.frags.size()));
  for (int i = 0; i < keys.GetCount(); ++i) {
    SCOPED_TRACE(i);
    const auto frag = Frag(keys[i]);
    EXPECT_EQ(frag->closed, c.frags[i][0] != 0);
    EXPECT_EQ(frag->wraps, c.frags[i][1] != 0);
    // Compared exactly: a piece's ends are kept as given and not moved to a nearby vertex.
    EXPECT_EQ(frag->first.point, c.pieces[i].a.point);
    EXPECT_EQ(frag->second.point, c.pieces[i].b.point);
    const auto evaluator = Evaluator(keys[i]);
    ToolpathMoveIterator it;
    it.Open(*evaluator, false);
    // The partly covered moves at both ends of a piece count as well, so the number is that of the
    // moves touched, not of those fully inside.
    int moves = 0;
    do {
      if (it.move.valid) ++moves;
    } while (it.Next());
    EXPECT_EQ(moves, c.frags[i][2]);
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, FragsFromPieces, ::testing::ValuesIn(PiecesCases()),
                         [](const auto& info) { return std::string(info.param.name); });
