// The pass view over raw sub-paths and over frags: its ends, lengths, order of positions, crossings at a
// distance, and which span of a list runs over the closing vertex.

#include <gtest/gtest.h>

#include "Machining/Toolpaths/PassPathView.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

// Raw geometry built by hand: one store and its polylines, each vertex its own point.
struct RawGeometry {
  MsArray store;
  std::vector<GridC> polylines;

  // Appends one sub-path to the shared store. In a closed one the last vertex reuses the index of
  // the first: the five vertices of Square() store four points, with indices 0, 1, 2, 3, 0. The
  // coordinates of that last vertex are not read, so callers must repeat the first point there.
  void Add(const std::vector<Vertex>& vertices, bool closed) {
    GridC polyline(25);
    // Taken before anything is appended, so the closing index is right even when the store already
    // holds the points of earlier polylines.
    const int first = store.Count();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      int index = first;
      if (!(closed && i + 1 == vertices.size())) {
        store.Append(ToVector3f(vertices[i].point));
        index = store.Count() - 1;
      }
      polyline.Append(GridVal::Make(index, vertices[i].kind, vertices[i].marker));
    }
    polyline.closed = closed;
    polylines.push_back(std::move(polyline));
  }
  PassPath Path(int subpath) const { return PassPath(store.View(), polylines, subpath); }
};

// Side 4, perimeter 16. Move 1 runs from (0, 0) to (4, 0), and move 4 runs from (0, 4) back over
// the closing vertex's point.
RawGeometry Square() {
  RawGeometry g;
  g.Add({V(0, 0), V(4, 0), V(4, 4), V(0, 4), V(0, 0)}, true);
  return g;
}

CToolpathFragEnd At(int id, double x, double y, int kind = FragEndKind::Interior) { return {id, {x, y, 0}, kind}; }

}  // namespace

// Start and end share id 1 and the point (0, 0, 0); the end is not reported on move 4. Only the
// kind, Opens or Closes, separates them, so IsNotAfter must take it into account to order the two.
TEST(PassPathRaw, AClosedSubpathEndsInItsFirstMoveAfterItsStart) {
  const RawGeometry g = Square();
  PassPath path = g.Path(0);
  EXPECT_EQ(path.StartPosition().id, 1);
  EXPECT_EQ(path.StartPosition().kind, FragEndKind::Opens);
  EXPECT_EQ(path.EndPosition().id, 1);
  EXPECT_EQ(path.EndPosition().point, (CVector3d{0, 0, 0}));
  EXPECT_EQ(path.EndPosition().kind, FragEndKind::Closes);
  EXPECT_TRUE(path.IsNotAfter(path.StartPosition(), path.EndPosition()));
  EXPECT_FALSE(path.IsNotAfter(path.EndPosition(), path.StartPosition()));
  EXPECT_TRUE(path.IsClosed());
  EXPECT_FALSE(path.IsReversed());
  EXPECT_DOUBLE_EQ(path.Length(), 16.0);
  // From (4, 2) up to the corner is 2, the top side is 4, and down to (0, 2) is 2.
  EXPECT_DOUBLE_EQ(path.LengthBetween(At(2, 4, 2), At(4, 0, 2)), 8.0);
}

// Vertex 1 is the centre, so the first move ends on vertex 2 and that is the starting id. The
// length is a quarter circle of radius 1 plus a line of 3.
TEST(PassPathRaw, AnOpenSubpathStartingWithAnArcStartsAfterItsCentre) {
  RawGeometry g;
  g.Add({V(1, 0), Centre(0, 0, 0, GridVal::kCounterClockwiseCentre), V(0, 1), V(-3, 1)}, false);
  PassPath path = g.Path(0);
  EXPECT_EQ(path.StartPosition().id, 2);
  EXPECT_EQ(path.EndPosition().id, 3);
  EXPECT_EQ(path.EndPosition().point, (CVector3d{-3, 1, 0}));
  EXPECT_NEAR(path.Length(), 3.14159265358979 / 2 + 3.0, 1e-9);
  EXPECT_FALSE(path.IsClosed());
}

TEST(PassPathRaw, BadSubpathsAreRefused) {
  RawGeometry g;
  g.Add({V(1, 0)}, false);
  // Sub-path 0 exists but has one vertex and so no move; 1 and -1 do not exist. All three must
  // give the same message id, which is why the exception is caught and inspected here.
  for (int subpath : {0, 1, -1}) {
    SCOPED_TRACE(subpath);
    try {
      g.Path(subpath);
      ADD_FAILURE() << "no pass on a sub-path without a move";
    } catch (const CExceptionSourceLocation& e) {
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::BadInputData));
    }
  }
}

// The search starts at from, but the distance is measured in a straight line from centre, which
// need not be the same point. A positive distance searches towards the end, a negative one towards
// the start.
struct CrossingCase {
  const char* name;
  CToolpathFragEnd from;
  CVector3d centre;
  double distance;
  CVector3d expected;
  // What the distance argument holds after the call: 0 when a crossing was found, otherwise the
  // whole signed input, with the result at the end of the path that was reached.
  double remainder;
};

class PassPathCrossing : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(PassPathCrossing, FindsTheFirstPositionAtTheDistanceTowardsTheEndOrTheStart) {
  const CrossingCase& c = GetParam();
  RawGeometry g;
  g.Add({V(0, 0), V(10, 0), V(10, 10)}, false);
  PassPath path = g.Path(0);
  double distance = c.distance;
  const CToolpathFragEnd found = path.PositionAtDistanceFrom(c.from, c.centre, &distance);
  EXPECT_LT(Distance(found.point, c.expected), 1e-9);
  // Exact comparison is meant: the value is either 0 or the untouched input, not a rest worked out
  // from the length walked.
  EXPECT_EQ(distance, c.remainder);
  if (c.distance == 0.0) {
    EXPECT_TRUE(found.Equals(c.from));
  }
}

// Onto the second move: (8, 0) lies 2 from the centre (10, 0), the path passes through the centre
// and first reaches 5 at (10, 5). Backwards from (10, 4) with 6: the corner is only 4 away, so the
// crossing is on the first move, where (10 - x)² + 4² = 6² gives x = 10 - √20, about 5.53. Past
// the end: (10, 10) is 2 from (10, 8), so 5 is never reached and the distance stays 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassPathCrossing,
    ::testing::Values(CrossingCase{"ZeroKeepsThePosition", At(1, 3, 0), {3, 0, 0}, 0.0, {3, 0, 0}, 0.0},
                      CrossingCase{"ForwardAlongTheFirstMove", At(1, 3, 0), {3, 0, 0}, 4.0, {7, 0, 0}, 0.0},
                      CrossingCase{"ForwardOntoTheSecondMove", At(1, 8, 0), {10, 0, 0}, 5.0, {10, 5, 0}, 0.0},
                      CrossingCase{"BackwardTowardsTheStart", At(2, 10, 4), {10, 4, 0}, -6.0, {10 - std::sqrt(20.0), 0, 0}, 0.0},
                      CrossingCase{"BackwardPastTheStartKeepsTheNegativeDistance", At(1, 3, 0), {3, 0, 0}, -5.0,
                                   {0, 0, 0}, -5.0},
                      CrossingCase{"ForwardPastTheEndKeepsTheDistance", At(2, 10, 8), {10, 8, 0}, 5.0, {10, 10, 0},
                                   5.0}),
    [](const auto& info) { return std::string(info.param.name); });

// In these cases first is 0 and second is -1 when no span crosses the closing vertex; when one
// does, first is -1 and second is its index.
struct WrapCase {
  const char* name;
  std::vector<PositionSpan> spans;
  int first, second;
};

class PassPathWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(PassPathWrap, FindsTheSpanRunningOverTheClosingVertex) {
  const WrapCase& c = GetParam();
  const RawGeometry g = Square();
  PassPath path = g.Path(0);
  // No case expects 7, so an output that the call leaves unwritten is noticed.
  int first = 7, second = 7;
  EXPECT_EQ(path.FindWrapIndices(c.spans, &first, &second), static_cast<int>(c.spans.size()));
  EXPECT_EQ(first, c.first);
  EXPECT_EQ(second, c.second);
  EXPECT_EQ(path.FindWrappingSpan(c.spans), c.second);
}

// The span from (0, 2) on move 4 to (2, 0) on move 1 passes (0, 0), so its index 1 is reported. In
// the last case Opens and Closes meet at one point, and the span counts as having no length, not
// as a lap round the square.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassPathWrap,
    ::testing::Values(
        WrapCase{"TwoSpansInOrder", {{At(1, 1, 0), At(2, 4, 1)}, {At(3, 3, 4), At(4, 0, 3)}}, 0, -1},
        WrapCase{"SecondSpanOverTheSeam", {{At(2, 4, 1), At(3, 3, 4)}, {At(4, 0, 2), At(1, 2, 0)}}, -1, 1},
        WrapCase{"ZeroLengthSpanAtOnePoint",
                 {{At(2, 4, 1, FragEndKind::Opens), At(2, 4, 1, FragEndKind::Closes)}},
                 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PassPathRaw, AnOpenSubpathHasNoWrap) {
  RawGeometry g;
  g.Add({V(0, 0), V(4, 0), V(4, 4)}, false);
  PassPath path = g.Path(0);
  // Runs from move 2 back to move 1, an order that would cross the closing vertex on a closed
  // sub-path. Here the call returns -1 and still overwrites both outputs.
  const std::vector<PositionSpan> spans = {{At(2, 4, 3), At(1, 1, 0)}};
  int first = 7, second = 7;
  EXPECT_EQ(path.FindWrapIndices(spans, &first, &second), -1);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(path.FindWrappingSpan(spans), -1);
}

class PassPathOfFrag : public ToolpathTest {};

// The sides are 3, 4 and 3, so both directions measure 10. The reversed copy swaps the end points,
// while positions keep the ids of the stored vertex order.
TEST_F(PassPathOfFrag, TakesItsEndsLengthAndDirectionFromTheFrag) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(3, 0), V(3, 4), V(6, 4)}}});
  const EntityList frags = CutIntoFrags(toolpath);
  ASSERT_EQ(frags.GetCount(), 1);
  const CEntityKey reversed = CreateReversedFragCopy(Db(), frags[0]);
  PassPath forward(Db(), frags[0]);
  PassPath backward(Db(), reversed);
  EXPECT_DOUBLE_EQ(forward.Length(), 10.0);
  EXPECT_DOUBLE_EQ(backward.Length(), 10.0);
  EXPECT_FALSE(forward.IsReversed());
  EXPECT_TRUE(backward.IsReversed());
  EXPECT_EQ(backward.StartPosition().point, (CVector3d{6, 4, 0}));
  EXPECT_EQ(backward.EndPosition().point, (CVector3d{0, 0, 0}));
  // Order follows travel: on the reversed pass a later code position comes first.
  const CToolpathFragEnd early = At(1, 1, 0), late = At(3, 5, 4);
  EXPECT_TRUE(forward.IsNotAfter(early, late));
  EXPECT_FALSE(backward.IsNotAfter(early, late));
  // Arguments go in travel order, so late comes first: 2 from (5, 4) to (3, 4), 4 down to (3, 0),
  // and 2 to (1, 0).
  EXPECT_DOUBLE_EQ(backward.LengthBetween(late, early), 8.0);
  // The frag's walk: travel direction whatever the reverse argument.
  ToolpathMoveIterator it;
  backward.OpenIterator(it, backward.StartPosition(), backward.EndPosition(), false);
  EXPECT_EQ(it.move.start, (CVector3d{6, 4, 0}));
  // Positive means along the travel, which on this pass leads to lower ids: 2 from (6, 4) is (4,
  // 4). The call sets it to 0 because the crossing exists.
  double distance = 2.0;
  const CToolpathFragEnd found = backward.PositionAtDistanceFrom(backward.StartPosition(), {6, 4, 0}, &distance);
  EXPECT_LT(Distance(found.point, {4, 4, 0}), 1e-9);
  EXPECT_EQ(distance, 0.0);
}

// The key names a real entity of the wrong type. The constructor itself must throw, with a
// different message id from the one for a bad sub-path.
TEST_F(PassPathOfFrag, AKeyThatIsNoFragIsRefused) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(3, 0)}}});
  try {
    PassPath path(Db(), toolpath);
    ADD_FAILURE() << "a toolpath is no frag";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::EntityWrongTypeInEvaluator));
  }
}
