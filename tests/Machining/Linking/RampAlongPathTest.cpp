// The ramp along a source path: its top height and place checked by walking the polyline by hand, arcs kept as
// centres, wrapping at the list's ends, and the walks that cannot reach the top ending at once.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/LinkerTestSupport.h"
#include "Machining/Linking/RampAlongPath.h"
#include "Runtime/NumericHelpers.h"
#include "Machining/ToolpathTestSupport.h"

using namespace linker_testing;

namespace {

struct Path {
  MsArray store;
  GridC polyline{25};
  void Add(double x, double y, double z, int kind = 0) {
    store.Append(ToVector3f({x, y, z}));
    polyline.Append(GridVal::Make(store.Count() - 1, kind, 0));
  }
};

CToolpathFragEnd At(int id, const CVector3d& p) { return {id, p, FragEndKind::Interior}; }

}  // namespace

TEST(BuildRampAlongPath, RisesBackAlongTheStraightsToTheTop) {
  // An L-shaped path: (0,0) (10,0) (10,10); the fragment starts between vertices 1 and 2.
  Path path;
  path.Add(0, 0, 0);
  path.Add(10, 0, 0);
  path.Add(10, 10, 0);
  CGridCCursor codes(path.polyline);
  RampPointList list;
  CRampEnd end;
  const CVector3d start(10, 4, 0);
  // Slope 0.25 to a top of 3: 12 of XY length back, 4 up the leg and 8 along the bottom.
  ASSERT_TRUE(BuildRampAlongPath(end, list, path.store.View(), codes, At(2, start), 3.0, 0.25, false));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back().point, start);
  const CVector3d top = list.front().point;
  EXPECT_NEAR(top.x, 2.0, 1e-12);
  EXPECT_NEAR(top.y, 0.0, 1e-12);
  EXPECT_EQ(top.z, 3.0);
  EXPECT_EQ(end.point, top);
  EXPECT_GT(end.direction.x, 0.0);  // the tool leaves the top towards the corner
  EXPECT_EQ(end.direction.y, 0.0);
  const CVector3d corner = std::next(list.begin())->point;
  EXPECT_EQ(corner.x, 10.0);
  EXPECT_NEAR(corner.z, 1.0, 1e-12);
}

TEST(BuildRampAlongPath, KeepsArcsAsCentresAndWritesThemAsOneArc) {
  // Half a circle of radius 5 around (5, 0) from (0, 0) to (10, 0), counter-clockwise in path order.
  Path path;
  path.Add(0, 0, 0);
  path.Add(5, 0, 0, GridVal::kCounterClockwiseCentre);
  path.Add(10, 0, 0);
  CGridCCursor codes(path.polyline);
  RampPointList list(HeapAllocator<CRampPoint>(nullptr));
  CRampEnd end;
  const double quarter = 5.0 * kHalfPi;
  ASSERT_TRUE(BuildRampAlongPath(end, list, path.store.View(), codes, At(2, {10, 0, 0}), 1.0, 1.0 / quarter, false));
  ASSERT_EQ(list.size(), 3u);
  const auto centre = std::next(list.begin());
  EXPECT_NE(centre->arcMark, 0);
  EXPECT_EQ(centre->point, CVector3d(5, 0, 0));
  // A quarter of the arc back from (10, 0) against the path's counter-clockwise sense.
  EXPECT_NEAR(list.front().point.x, 5.0, 1e-9);
  EXPECT_NEAR(std::fabs(list.front().point.y), 5.0, 1e-9);
  EXPECT_EQ(list.front().point.z, 1.0);

  ToolpathBuilder b;
  b.Setup({}, 0, double(0.0003f));
  AddRampPoints(b, list);
  const std::vector<WrittenMove> moves = WrittenMoves(b);
  std::size_t arcs = 0;
  for (const WrittenMove& m : moves) arcs += m.kind == MoveKind::ArcXY;
  EXPECT_EQ(arcs, 1u);
  EXPECT_EQ(moves.back().end, CVector3d(10, 0, 0));
  // Descending the arc in list order runs with the path, counter-clockwise, so the top lies below the axis.
  EXPECT_LT(list.front().point.y, 0.0);
}

TEST(BuildRampAlongPath, WrapsAtTheListsEndsAndSkipsDuplicates) {
  Path path;
  path.Add(0, 0, 0);
  path.Add(4, 0, 0);
  path.Add(4, 0, 0);  // a duplicate vertex
  path.Add(4, 4, 0);
  CGridCCursor codes(path.polyline);
  RampPointList list;
  CRampEnd end;
  // Walking forward from vertex 3 wraps to vertex 0: from (4, 4) to (0, 0) is sqrt(32) long.
  ASSERT_TRUE(BuildRampAlongPath(end, list, path.store.View(), codes, At(3, {4, 2, 0}), 4.0, 1.0, true));
  for (auto a = list.begin(), b = std::next(a); b != list.end(); ++a, ++b) EXPECT_FALSE(a->point == b->point);
  EXPECT_EQ(list.front().point.z, 4.0);
}

TEST(BuildRampAlongPath, TopBelowTheStartLiesBehindItOnTheFirstStep) {
  Path path;
  path.Add(0, 0, 5);
  path.Add(10, 0, 5);
  CGridCCursor codes(path.polyline);
  RampPointList list;
  CRampEnd end;
  ASSERT_TRUE(BuildRampAlongPath(end, list, path.store.View(), codes, At(1, {6, 0, 5}), 4.0, 0.5, false));
  EXPECT_EQ(list.front().point.z, 4.0);
  EXPECT_NEAR(list.front().point.x, 8.0, 1e-12);  // the first step's extension behind the start
}

TEST(BuildRampAlongPath, WalksThatCannotReachTheTopEndPromptlyWithTheFallback) {
  struct Case {
    const char* name;
    bool coincident;
    double slope;
  };
  for (const Case& c : std::vector<Case>{{"CoincidentVertices", true, 0.5},
                                         {"TinySlope", false, 1e-12},
                                         {"ZeroSlope", false, 0.0}}) {
    Path path;
    for (int i = 0; i < 4; ++i) path.Add(c.coincident ? 1.0 : double(i), 0, 0);
    CGridCCursor codes(path.polyline);
    RampPointList list;
    CRampEnd end;
    EXPECT_FALSE(BuildRampAlongPath(end, list, path.store.View(), codes, At(2, {c.coincident ? 1.0 : 1.5, 0, 0}), 10.0,
                                    c.slope, false))
        << c.name;
    EXPECT_TRUE(list.empty()) << c.name;
  }
}
