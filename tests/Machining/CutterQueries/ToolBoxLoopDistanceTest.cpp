// Signed distances without the box set: the loops of an area-clear set walked through their nodes, the profile
// polylines of a point store (arcs, vertical arcs, tags, short polylines), and the polyline view copies the
// callers build their lists with; all against closed-form distances and crossing counts.

#include <gtest/gtest.h>

#include <random>

#include "Machining/BruteForceElements.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"

using namespace toolbox_test;

namespace {

struct Rect {
  double x0, y0, x1, y1;
};

// Closed form: positive inside, negative outside, capped at the limit.
double RectSignedDistance(const Rect& r, const CVector2d& p, double limit) {
  double d;
  if (p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1) {
    d = std::min({p.x - r.x0, r.x1 - p.x, p.y - r.y0, r.y1 - p.y});
  } else {
    const double dx = std::max({r.x0 - p.x, 0.0, p.x - r.x1}), dy = std::max({r.y0 - p.y, 0.0, p.y - r.y1});
    d = -std::hypot(dx, dy);
  }
  return std::clamp(d, -limit, limit);
}

// Three region profiles of an area-clear set, each closed into a loop by one node across its right side: a
// square, a second square beside it, and a larger square round the first. A fourth loop has no references.
class AreaLoops : public ::testing::Test {
protected:
  static constexpr Rect kRects[3] = {{0, 0, 10, 10}, {20, 0, 30, 10}, {-5, -5, 12, 15}};

  AreaLoops() {
    for (const Rect& r : kRects)
      for (const CVector3f p : {CVector3f(float(r.x0), float(r.y0), 0), CVector3f(float(r.x1), float(r.y0), 0),
                                CVector3f(float(r.x1), float(r.y1), 0), CVector3f(float(r.x0), float(r.y1), 0)})
        store.Append(p);
    for (int k = 0; k < 3; ++k)
      for (int i : {0, 1, 2, 3, 0}) words[k].push_back(GridVal::Make(4 * k + i));
    for (int k = 0; k < 3; ++k) {
      CGridCView view;
      view.count = 5;
      view.contiguous = false;
      view.words = words[k].data();
      view.wordCount = 5;
      set.toolpath.polylines.push_back(view);
      set.toolpath.marks.push_back({1, 2});
      // The node joins the lower right corner (position 1) to the upper right one (position 2).
      CAreaClearBridge node;
      node.a = {k, 0, k, 1, float(kRects[k].x1), float(kRects[k].y0)};
      node.b = {k, 1, k, 2, float(kRects[k].x1), float(kRects[k].y1)};
      set.bridges.push_back(node);
      set.faces.push_back({{k, true}});
    }
    set.faces.push_back({});
    set.toolpath.points = store.View();
    set.tolerance = 100.0;
  }

  MsArray store;
  std::vector<CGridVal> words[3];
  EvaTessToolpathAreaClear set{nullptr, CEntityKey(), 0};
};

TEST_F(AreaLoops, TheLoopInWhichThePointLiesDeepestOrNearestOutside) {
  const double limit = set.tolerance + 1.0;
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> x(-15.0, 40.0), y(-15.0, 25.0);
  for (int i = 0; i < 500; ++i) {
    const CVector2d p(x(rng), y(rng));
    // Every loop's value; the empty one stands at minus the limit. Ties go to the lower index.
    double values[4];
    for (int k = 0; k < 3; ++k) values[k] = RectSignedDistance(kRects[k], p, limit);
    values[3] = -limit;
    int best = 0;
    for (int k = 1; k < 4; ++k)
      if (values[k] > values[best]) best = k;
    const CAreaLoopDistance got = SignedDistanceToLoops(set, p);
    EXPECT_NEAR(got.signedDistance, values[best], 1e-5) << p.x << ", " << p.y;
    bool clear = std::fabs(values[best]) > 1e-4;
    for (int k = 0; k < 4; ++k) clear = clear && (k == best || values[best] - values[k] > 1e-4);
    if (clear) {
      EXPECT_EQ(got.loop, best) << p.x << ", " << p.y;
    }
  }
}

TEST_F(AreaLoops, TiesKeepTheEarlierLoop) {
  // 4 from the second square and from the large one, 6 from the first: the second square's index stays.
  const CAreaLoopDistance tie = SignedDistanceToLoops(set, {16, 5});
  EXPECT_EQ(tie.loop, 1);
  EXPECT_NEAR(tie.signedDistance, -4.0, 1e-6);
  // Inside the first square and the large one: deeper in the large one.
  const CAreaLoopDistance deeper = SignedDistanceToLoops(set, {5, 5});
  EXPECT_EQ(deeper.loop, 2);
  EXPECT_NEAR(deeper.signedDistance, 7.0, 1e-6);
}

// A loop whose value no other loop beats keeps index 0 even when it is only the empty loop's minus the limit.
TEST_F(AreaLoops, OnlyEmptyLoopsGiveMinusTheLimit) {
  set.faces = {{}, {}};
  const CAreaLoopDistance got = SignedDistanceToLoops(set, {5, 5});
  EXPECT_EQ(got.loop, 0);
  EXPECT_EQ(got.signedDistance, -(set.tolerance + 1.0));
}

// One piece of a profile as the test lays it out.
struct Piece {
  bool arc;
  CVector2d a, c, b;
  bool clockwise;
};

Element ArcElement(const Piece& s) {
  return {true, s.clockwise, {s.a.x, s.a.y, 0}, {s.c.x, s.c.y, 0}, {s.b.x, s.b.y, 0}, 0};
}

double PieceDistance(const CVector2d& p, const Piece& s) {
  return s.arc ? PointElement2d(p, ArcElement(s)) : PointSegment2d(p, s.a, s.b);
}

// Crossings of the upward ray from p, arcs finely flattened.
int Crossings(const CVector2d& p, const Piece& s) {
  const int samples = s.arc ? 4000 : 1;
  int count = 0;
  CVector2d previous = s.a;
  for (int k = 1; k <= samples; ++k) {
    const CVector2d q = s.arc ? ArcPoint(ArcElement(s), double(k) / samples) : s.b;
    if ((previous.x > p.x) != (q.x > p.x) &&
        previous.y + (q.y - previous.y) * (p.x - previous.x) / (q.x - previous.x) > p.y)
      ++count;
    previous = q;
  }
  return count;
}

TEST(ProfileDistance, CountsTaggedPiecesArcsAndSkipsVerticalArcs) {
  RawPaths paths;
  // Tag 30: a circle of two half arcs round (50, 50), radius 10.
  const int s = paths.Point(60, 50, 0), c = paths.Point(50, 50, 0), e = paths.Point(40, 50, 0);
  paths.Add({GridVal::Make(s), GridVal::Make(c, 5), GridVal::Make(e), GridVal::Make(c, 5), GridVal::Make(s)});
  paths.polylines.back().tag = 30;
  // Tag 31: a square whose right side is a vertical arc, skipped with its end word.
  const int q0 = paths.Point(0, 0, 0), q1 = paths.Point(20, 0, 0), qc = paths.Point(20, 10, 5),
            q2 = paths.Point(20, 20, 0), q3 = paths.Point(0, 20, 0);
  paths.Add({GridVal::Make(q0), GridVal::Make(q1), GridVal::Make(qc, 6), GridVal::Make(q2), GridVal::Make(q3),
             GridVal::Make(q0)});
  paths.polylines.back().tag = 31;
  // Tag 29 and a one-vertex profile: nothing.
  paths.AddChain({{80, 0, 0}, {100, 0, 0}, {100, 20, 0}, {80, 20, 0}, {80, 0, 0}});
  paths.polylines.back().tag = 29;
  paths.Add({GridVal::Make(paths.Point(90, 50, 0))});
  paths.polylines.back().tag = 30;

  const std::vector<Piece> pieces = {{true, {60, 50}, {50, 50}, {40, 50}, false},
                                     {true, {40, 50}, {50, 50}, {60, 50}, false},
                                     {false, {0, 0}, {}, {20, 0}, false},
                                     {false, {20, 20}, {}, {0, 20}, false},
                                     {false, {0, 20}, {}, {0, 0}, false}};
  const std::span<CGridCCursor> cursors = paths.Cursors();
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> x(-20.0, 110.0), y(-20.0, 70.0);
  for (int i = 0; i < 400; ++i) {
    const CVector2d p(x(rng), y(rng));
    double nearest = 1000.0;
    int crossings = 0;
    for (const Piece& piece : pieces) {
      nearest = std::min(nearest, PieceDistance(p, piece));
      crossings += Crossings(p, piece);
    }
    if (nearest < 1e-3 || std::fabs(p.x - 50.0) < 1e-3) continue;
    const double expected = crossings % 2 == 1 ? nearest : -nearest;
    EXPECT_NEAR(SignedDistanceToProfiles(CVector2f(float(p.x), float(p.y)), paths.store.View(), cursors), expected,
                1e-4)
        << p.x << ", " << p.y;
  }
  // Far from every profile: outside at the limit.
  EXPECT_EQ(SignedDistanceToProfiles(CVector2f(5000, 5000), paths.store.View(), cursors), -1000.0);
  EXPECT_EQ(SignedDistanceToProfiles(CVector2f(0, 0), paths.store.View(), {}), -1000.0);
}

TEST(PolylineViewCopy, WordsOnlyWithAWordCount) {
  const CGridVal stored[2] = {GridVal::Make(3), GridVal::Make(4)};
  CGridCView view;
  view.tag = 30;
  view.first = 3;
  view.count = 2;
  view.closed = true;
  view.contiguous = false;
  view.words = stored;
  view.wordCount = 2;
  const CGridCView copy(view);
  EXPECT_EQ(copy.tag, 30);
  EXPECT_EQ(copy.first, 3);
  EXPECT_EQ(copy.count, 2);
  EXPECT_TRUE(copy.closed);
  EXPECT_FALSE(copy.contiguous);
  EXPECT_EQ(copy.words, stored);
  EXPECT_EQ(copy.wordCount, 2);

  view.wordCount = 0;
  view.contiguous = true;
  EXPECT_EQ(CGridCView(view).words, nullptr);
  CGridCView assigned;
  assigned = view;
  EXPECT_EQ(assigned.words, nullptr);
  CGridCCursor cursor(view);
  EXPECT_EQ(cursor.words, nullptr);
}

}  // namespace
