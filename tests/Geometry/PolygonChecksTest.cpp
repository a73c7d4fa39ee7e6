/*
 * Exercises the checks on closed outlines: validity with its log lines, orientation, edge
 * crossing, point in polygon and the choice of an interior point. Polygon lays one list of corners
 * out in the forms the functions take. The PolygonChecks fixture gives the thread a database whose
 * log sink feeds a collector, so that a test can compare both the returned value and the lines
 * written. Orientation is 1 for counter-clockwise and -1 for clockwise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Geometry/Polylines/PolygonChecks.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"

namespace {

// The float store, the double points and both index lists run in step, so an index means the same
// corner in each. A repeated first corner gets an index of its own: the square has indexes 0 to 4,
// and it closes by coordinates, not by index.
struct Polygon {
  MsArray store;
  WorkGridC polyline;
  std::vector<CVector2d> points;
  std::vector<CGridVal> words;

  explicit Polygon(const std::vector<CVector2d>& corners) {
    for (const auto& c : corners) {
      words.push_back(static_cast<CGridVal>(points.size()));
      polyline.Append(static_cast<CGridVal>(points.size()));
      points.push_back(c);
      store.Append({static_cast<float>(c.x), static_cast<float>(c.y), 0});
    }
  }
};

class PolygonChecks : public ::testing::Test {
protected:
  // scope_ takes the address of database_, so database_ must stay declared ahead of it.
  PolygonChecks() : scope_(&database_) {
    database_.SetLogSink(std::make_unique<CLogSink>(CString(u"test")));
    database_.GetLogSink()->AttachReceiver(&collector_);
  }
  // collector_ is declared last and so destroyed first. Detaching it here keeps the sink in
  // database_ from holding a pointer to a dead receiver.
  ~PolygonChecks() override { database_.GetLogSink()->DetachReceiver(); }

  int Check(const std::vector<CVector2d>& corners) {
    Polygon p(corners);
    CGridCCursor cursor(p.polyline);
    return CheckPoly(p.store.View(), cursor);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto& l : collector_.Lines()) out.push_back(l.text.ToUtf8());
    return out;
  }

  CThreadDatabaseBase database_;
  CThreadDatabaseScope scope_;
  CLogLineCollector collector_;
};

const std::vector<CVector2d> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

TEST_F(PolygonChecks, ValidOutlinesGiveTheirOrientation) {
  EXPECT_EQ(Check(kSquare), 1);
  EXPECT_EQ(Check({kSquare.rbegin(), kSquare.rend()}), -1);
  // Edges that only share an end are no crossing.
  EXPECT_EQ(Check({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {0, 0}}), 1);
  EXPECT_TRUE(Lines().empty());
}

// A rejected outline gives 0 to the caller; the reason appears only in the log, as 1 for open, 2
// for a self-crossing and 3 for a repeated point.
TEST_F(PolygonChecks, RejectionsAreLogged) {
  struct Case {
    const char* name;
    std::vector<CVector2d> corners;
    std::vector<std::string> lines;
  };
  // The two numbers after "Self-crossing at" are edge positions, not coordinates. In the bow tie,
  // edge 2 runs from (2, 0) to (0, 2) and edge 0 from (0, 0) to (2, 2); they are printed as line0
  // and line1 in that order.
  const Case cases[] = {
      {"open", {{0, 0}, {1, 0}, {1, 1}}, {"warning: Invalid CheckPoly returned 1\n"}},
      {"bow tie",
       {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}},
       {"warning: Self-crossing at 2, 0\n", "warning:   line0: 2,0;0,2\n", "warning:   line1: 0,0;2,2\n",
        "warning: Invalid CheckPoly returned 2\n"}},
      {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {"warning: Invalid CheckPoly returned 3\n"}},
      {"collinear overlap",
       {{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 0}, {1, 0}, {1, -1}, {0, -1}, {0, 0}},
       {"warning: Self-crossing at 4, 0\n", "warning:   line0: 2,0;1,0\n", "warning:   line1: 0,0;3,0\n",
        "warning: Invalid CheckPoly returned 2\n"}},
      {"fractional coordinates",
       {{0, 0}, {1.5, 1.5}, {1.5, 0}, {0, 1.25}, {0, 0}},
       {"warning: Self-crossing at 2, 0\n", "warning:   line0: 1.5,0;0,1.25\n", "warning:   line1: 0,0;1.5,1.5\n",
        "warning: Invalid CheckPoly returned 2\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one collector, so lines left by the case before would spoil the comparison.
    collector_.Clear();
    EXPECT_EQ(Check(c.corners), 0);
    EXPECT_EQ(Lines(), c.lines);
    for (const auto& l : collector_.Lines()) EXPECT_EQ(l.severity, 0x8000002);
  }
}

TEST(PolygonOrientation, DegenerateAndSpikes) {
  struct Case {
    std::vector<CVector2d> corners;
    int expected;
  };
  // 2 stands for an outline without an orientation, such as a single repeated point or a line
  // walked out and back. Repeated points beside a real corner must not lead to that answer.
  const Case cases[] = {
      {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 2},
      {{{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}}, 1},
      // A spike out of the extreme corner and back: the turn is taken past it.
      {{{0, 0}, {-1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1},
      {{{0, 0}, {1, 0}, {0, 0}}, 2},
  };
  for (const auto& c : cases) {
    Polygon p(c.corners);
    CGridCCursor cursor(p.polyline);
    EXPECT_EQ(PolygonOrientation(p.store.View(), cursor), c.expected);
  }
}

TEST(SegmentsIntersect2f, Cases) {
  struct Case {
    CVector2f a, b, c, d;
    bool crosses;
    CVector2f at;
  };
  // Collinear overlap has no single crossing point, so an end is reported. If both A and B lie on
  // C-D it is A: 1 to 2 within 0 to 3 gives (1, 0).
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
      {{0, 0}, {1, 0}, {1, 0}, {1, 1}, false, {}},      // touching at an end
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},      // parallel
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true, {2, 0}},   // overlap: B lies on C-D
      {{1, 0}, {2, 0}, {0, 0}, {3, 0}, true, {1, 0}},   // A lies on C-D
      {{0, 0}, {3, 0}, {1, 0}, {2, 0}, true, {1, 0}},   // C-D inside A-B
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false, {}},      // both beyond B
      {{0, 0}, {1, 0}, {-2, 0}, {0, 0}, false, {}},     // both at or before A
  };
  for (const auto& c : cases) {
    // The value lies off all the expected points, so a crossing reported without setting it would
    // show.
    CVector2f at(-9, -9);
    EXPECT_EQ(SegmentsIntersect2f(c.a, c.b, c.c, c.d, at), c.crosses);
    if (c.crosses) {
      EXPECT_EQ(at, c.at);
    }
  }
}

TEST(InteriorPoints, NearTheLongestEdgeAndTheSharpestCorner) {
  Polygon square(kSquare);
  // All four edges are equally long and the first one wins: its middle, (0.5, 0), moves 0.25 to
  // the left of the edge.
  EXPECT_EQ(InteriorPointNearLongestEdge(square.points, square.words, 1), CVector2d(0.5, 0.25));
  CGridCCursor cursor(square.polyline);
  // The side comes from the orientation passed in, not from the outline. With -1 for this
  // counter-clockwise square the point lands outside.
  EXPECT_EQ(InteriorPointNearLongestEdge(square.points, cursor, -1), CVector2d(0.5, -0.25));

  // A thin triangle: the sharpest convex corner is the apex at (10, 0); nothing lies in its ear.
  Polygon thin({{0, 0}, {10, 0}, {0, 1}, {0, 0}});
  CGridCCursor c2(thin.polyline);
  const CVector2d inside = InteriorPointNearConvexVertex(thin.points, c2, 1);
  EXPECT_TRUE(PointInPolygon(thin.points, thin.words, inside));

  // An L shape: the ears of its convex corners hold the reflex corner (1, 1), so the point is half way to it.
  Polygon l({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}});
  CGridCCursor c3(l.polyline);
  const CVector2d p = InteriorPointNearConvexVertex(l.points, c3, 1);
  EXPECT_TRUE(PointInPolygon(l.points, l.words, p)) << p.x << ", " << p.y;
}

TEST(PointInPolygon, CountsCrossingsHalfOpen) {
  Polygon l({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}});
  struct Case {
    CVector2d p;
    bool inside;
  };
  // (-1, 1) is level with the edge from (2, 1) to (1, 1). Counting half-open, that edge adds
  // nothing and its neighbours add one crossing between them; with the left side that makes two,
  // so the point is outside.
  const Case cases[] = {{{0.5, 0.5}, true}, {{1.5, 1.5}, false}, {{1.5, 0.5}, true}, {{3, 0.5}, false},
                        {{-1, 1}, false},   {{0.5, 1.5}, true}};
  for (const auto& c : cases) EXPECT_EQ(PointInPolygon(l.points, l.words, c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(RobustPolygonOrientation, AgreesWithTheWinding) {
  std::vector<CVector2d> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}};
  Polygon ccw(l);
  CGridCCursor c1(ccw.polyline);
  EXPECT_EQ(RobustPolygonOrientation(ccw.points, c1), 1);
  Polygon cw({l.rbegin(), l.rend()});
  CGridCCursor c2(cw.polyline);
  EXPECT_EQ(RobustPolygonOrientation(cw.points, c2), -1);
  CGridCCursor c3(cw.polyline);
  // Reversing seven corners leaves the fourth in place, so position 3 is (1, 1) in both outlines.
  EXPECT_EQ(VertexOrientation(cw.points, c3, 3), 1);  // the reflex corner (1, 1) turns the other way
}

}  // namespace
