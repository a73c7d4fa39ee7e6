/*
 * Checks signed distance, positive inside and negative outside, and the inside stretches of a ray
 * against slow references taken straight from the element list. BruteInside supplies the sign by
 * counting crossings above a point, and Nearest supplies the size. The parameterized tests share
 * one group of profiles and run twice, on the set as made and with its boxes built, so both forms
 * answer to the same references. The remaining tests build small shapes of their own for vertices
 * on the ray, an empty set, polyline tags and the winding rule.
 */
#include <gtest/gtest.h>

#include <random>

#include "Machining/BruteForceElements.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"

using namespace toolbox_test;

namespace {

// An outer square, a square island, a circle island of two arcs, a bay closed by an arc that turns round the
// leftmost point of its circle, and a notch cut by an arc round the rightmost point.
void AddProfiles(RawPaths& paths) {
  paths.AddChain({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}});
  paths.AddChain({{30, 30, 0}, {70, 30, 0}, {70, 70, 0}, {30, 70, 0}, {30, 30, 0}});
  // Radius 8 about (85, 15). Both halves carry kind 5, so they turn the same way and close into a
  // full circle.
  const int s = paths.Point(93, 15, 0), c = paths.Point(85, 15, 0), e = paths.Point(77, 15, 0);
  paths.Add({GridVal::Make(s), GridVal::Make(c, 5), GridVal::Make(e), GridVal::Make(c, 5), GridVal::Make(s)});
  // The bay: from (20, 44) clockwise round the left of (15, 50) to (20, 56), closed on the right.
  const int a = paths.Point(20, 44, 0), m = paths.Point(15, 50, 0), b = paths.Point(20, 56, 0),
            r1 = paths.Point(25, 56, 0), r2 = paths.Point(25, 44, 0);
  paths.Add({GridVal::Make(a), GridVal::Make(m, 4), GridVal::Make(b), GridVal::Make(r1), GridVal::Make(r2),
             GridVal::Make(a)});
  // The notch: a box (80..95, 40..60) whose left side is an arc bulging into it round (76, 50).
  const int n0 = paths.Point(80, 60, 0), n1 = paths.Point(95, 60, 0), n2 = paths.Point(95, 40, 0),
            n3 = paths.Point(80, 40, 0), nc = paths.Point(76, 50, 0);
  // The arc's radius is sqrt(4² + 10²), about 10.8, so it reaches x = 86.8: (82, 50) lies left of
  // it and stays outside the notch, while (90, 50) is in it.
  paths.Add({GridVal::Make(n0), GridVal::Make(n1), GridVal::Make(n2), GridVal::Make(n3), GridVal::Make(nc, 5),
             GridVal::Make(n0)});
}

// Even-odd over the elements flattened finely.
bool BruteInside(const std::vector<Element>& elements, const CVector2d& p, int modulus = 1, int residue = -1) {
  bool inside = false;
  for (const Element& e : elements) {
    // Tags are polyline + polyline count x word, so with the count as modulus the remainder picks
    // one polyline. Residue -1 takes them all.
    if (residue != -1 && e.tag % modulus != residue) continue;
    const int samples = e.arc ? 2000 : 1;
    CVector2d previous(e.a.x, e.a.y);
    for (int k = 1; k <= samples; ++k) {
      const CVector2d q = e.arc ? ArcPoint(e, static_cast<double>(k) / samples) : CVector2d(e.b.x, e.b.y);
      // A vertex exactly at p.x counts as left, so a chain passing through it is counted once, not
      // twice. A vertical piece has both ends on one side and is skipped, which also keeps the
      // division below from dividing by zero.
      if ((previous.x > p.x) != (q.x > p.x)) {
        const double y = previous.y + (q.y - previous.y) * (p.x - previous.x) / (q.x - previous.x);
        if (y > p.y) inside = !inside;
      }
      previous = q;
    }
  }
  return inside;
}

class SignedDistanceTest : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    AddProfiles(paths);
    elements = ListElements(paths);
    set = paths.MakeSet(true, true, true);
    if (GetParam()) {
      set->BuildBoxes(nullptr, true, 10.0f, 0.0f);
      // Without this check the Grid run could pass while merely repeating the Full one.
      ASSERT_TRUE(set->built);
    }
  }
  double Nearest(const CVector2d& p, int modulus = 1, int residue = -1) const {
    // Stays 1e300 if no element has the wanted residue.
    double best = 1e300;
    for (const Element& e : elements)
      if (residue == -1 || e.tag % modulus == residue) best = std::min(best, PointElement2d(p, e));
    return best;
  }
  RawPaths paths;
  std::vector<Element> elements;
  std::unique_ptr<ToolBoxSetRaw> set;
};

TEST_P(SignedDistanceTest, RandomPointsAgainstParityAndNearest) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> where(-20.0, 120.0);
  for (int i = 0; i < 400; ++i) {
    const CVector2d p(where(rng), where(rng));
    const double nearest = Nearest(p);
    // Close to an edge the chords of BruteInside may put a point on the wrong side. They stray by
    // a few millionths (about 2.5e-6 for the radius 8 half circles), far below this margin.
    if (nearest < 1e-3) continue;
    // The size is capped at the limit: 10 inside becomes 6, 5 outside stays -5.
    const double expected = std::min(nearest, 6.0) * (BruteInside(elements, p) ? 1 : -1);
    EXPECT_NEAR(SignedDistanceToToolBoxSet(p, 6.0, set.get()), expected, 1e-6) << p.x << " " << p.y;
  }
}

TEST_P(SignedDistanceTest, IslandsBaysAndNotches) {
  struct Case {
    CVector2d p;
    bool inside;
  };
  for (const Case c : {Case{{10, 10}, true}, Case{{50, 50}, false}, Case{{85, 15}, false}, Case{{85, 5}, true},
                       Case{{9, 50}, false}, Case{{22, 50}, false}, Case{{78, 50}, true}, Case{{82, 50}, true},
                       Case{{90, 50}, false}, Case{{-5, 50}, false}}) {
    // The reference is held to the hand-worked answers too, since the random tests rely on it.
    EXPECT_EQ(BruteInside(elements, c.p), c.inside) << c.p.x << " " << c.p.y;
    EXPECT_EQ(SignedDistanceToToolBoxSet(c.p, 1.0, set.get()) > 0, c.inside) << c.p.x << " " << c.p.y;
  }
}

TEST_P(SignedDistanceTest, GroupAndTagForms) {
  // Five polylines, so group 1 of n is the island square, with tags 1, 6, 11 and so on.
  const int n = static_cast<int>(paths.polylines.size());
  // Only the island square: (50, 50) is inside it.
  EXPECT_NEAR(GroupSignedDistanceToToolBoxSet(CVector2d(50, 50), 100.0, set.get(), n, 1), 20.0, 1e-9);
  // With the island alone (10, 10) is outside, and its nearest point is the corner (30, 30),
  // giving about -28.3.
  EXPECT_NEAR(GroupSignedDistanceToToolBoxSet(CVector2f(10, 10), 100.0, set.get(), n, 1), -Nearest({10, 10}, n, 1), 1e-6);
  // Differs from the expected 0, so the check shows that the call wrote the tag.
  int tag = 5;
  EXPECT_GT(SignedDistanceToToolBoxSetWithTag({10, 10}, 1.0, set.get(), &tag), 0.0);
  EXPECT_EQ(tag, 0);
  // Below the outer square: its bottom edge, polyline 0 word 1, is the lowest crossing above.
  EXPECT_LT(SignedDistanceToToolBoxSetWithTag({50, -10}, 1.0, set.get(), &tag), 0.0);
  EXPECT_EQ(tag, 0 + n * 1);
  // Nothing lies above a point at x = -50, so there is no crossing to name.
  SignedDistanceToToolBoxSetWithTag({-50, -10}, 1.0, set.get(), &tag);
  EXPECT_EQ(tag, -1);
  // Zero limit: the sign alone.
  EXPECT_EQ(SignedDistanceToToolBoxSet({10, 10}, 0.0, set.get()), 0.0);
  // 0.0 and -0.0 compare equal, so the sign bit has to be read to tell inside from outside.
  EXPECT_FALSE(std::signbit(SignedDistanceToToolBoxSet({10, 10}, 0.0, set.get())));
  EXPECT_TRUE(std::signbit(SignedDistanceToToolBoxSet({50, 50}, 0.0, set.get())));
}

TEST_P(SignedDistanceTest, RayIntervalsAreTheInsideStretches) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> where(-20.0, 120.0);
  for (int i = 0; i < 20; ++i) {
    const CVector2d p(where(rng), where(rng)), q(where(rng), where(rng));
    IntervalList inside = MakeIntervalList();
    QueryToolBoxSetAlongRay(&inside, p, q, 0.0, 0, set.get(), nullptr);
    for (int k = 0; k <= 100; ++k) {
      const double t = k / 100.0;
      const CVector2d x = p + (q - p) * t;
      // At an interval's end rounding decides whether t falls in or out, so samples near an edge
      // are left out.
      if (Nearest(x) < 1e-4) continue;
      bool in = false;
      for (const CInterval& iv : inside) in = in || (iv.lo <= t && t <= iv.hi);
      EXPECT_EQ(in, BruteInside(elements, x)) << i << " at " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FullAndGrid, SignedDistanceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Grid" : "Full"; });

TEST(SignedDistance, VertexOnTheRayCountsOnTheLeft) {
  // A diamond with vertices straight above and below the query points.
  RawPaths paths;
  paths.AddChain({{200, 0, 0}, {210, 10, 0}, {200, 20, 0}, {190, 10, 0}, {200, 0, 0}});
  auto set = paths.MakeSet();
  // The line x = 200 meets just the top vertex above this point. Taken as left, it gives one
  // crossing, from the edge to (210, 10), so the count is odd.
  EXPECT_GT(SignedDistanceToToolBoxSet({200, 5}, 1.0, set.get()), 0.0);
  // From below, the bottom and top vertices give one crossing each: even, so outside.
  EXPECT_LT(SignedDistanceToToolBoxSet({200, -5}, 1.0, set.get()), 0.0);
  // Touching the line from the right at a vertex: the two crossings cancel.
  RawPaths touch;
  touch.AddChain({{200, 10, 0}, {210, 0, 0}, {220, 10, 0}, {210, 20, 0}, {200, 10, 0}});
  auto touching = touch.MakeSet();
  EXPECT_LT(SignedDistanceToToolBoxSet({200, 0}, 1.0, touching.get()), 0.0);
  RawPaths empty;
  auto none = empty.MakeSet();
  EXPECT_EQ(SignedDistanceToToolBoxSet({0, 0}, 3.0, none.get()), -3.0);
}

TEST(SignedDistance, ProfilesCountOnlyTheirTags) {
  CTessLinearBase entity(0);
  for (const auto& p : {CVector3f(0, 0, 0), CVector3f(10, 0, 0), CVector3f(10, 10, 0), CVector3f(0, 10, 0)})
    entity.points.Append(p);
  // The same square twice: if both tags counted, the parity would be even and (2, 5) would come
  // out negative.
  for (const int tag : {29, 30}) {
    GridC polyline(tag);
    polyline.count = 5;
    polyline.contiguous = false;
    polyline.words = {GridVal::Make(0), GridVal::Make(1), GridVal::Make(2), GridVal::Make(3), GridVal::Make(0)};
    entity.polylines.push_back(polyline);
  }
  EXPECT_NEAR(SignedDistanceToLinearEntity(CVector2f(2, 5), entity), 2.0, 1e-6);
  // The edge is 4990 away, so this shows the cap of 1000.
  EXPECT_NEAR(SignedDistanceToLinearEntity(CVector2f(5000, 5), entity), -1000.0, 1e-9);
  entity.polylines[1].tag = 31;
  entity.polylines[0].tag = 31;
  // Two copies of one square: even, outside.
  EXPECT_LT(SignedDistanceToLinearEntity(CVector2f(2, 5), entity), 0.0);
}

TEST(SignedDistance, LoopsWithoutNodesUseTheWindingRule) {
  MsArray store;
  for (const auto& p : {CVector3f(0, 0, 0), CVector3f(10, 0, 0), CVector3f(10, 10, 0), CVector3f(0, 10, 0)})
    store.Append(p);
  const std::vector<CGridVal> words = {GridVal::Make(0), GridVal::Make(1), GridVal::Make(2), GridVal::Make(3),
                                       GridVal::Make(0)};
  CGridCView view;
  view.tag = 30;
  view.count = 5;
  view.contiguous = false;
  // The view points into words, which must stay alive and unchanged while the set is used.
  view.words = words.data();
  view.wordCount = 5;
  EvaTessToolpathAreaClear set(nullptr, CEntityKey(), 0);
  set.toolpath.points = store.View();
  set.toolpath.polylines = {view, view};
  set.tolerance = 0.5;
  // Two windings the same way: nonzero, inside; the limit is the tolerance plus one.
  const CAreaLoopDistance inside = SignedDistanceToLoops(set, {5, 5});
  EXPECT_EQ(inside.loop, 0);
  EXPECT_NEAR(inside.signedDistance, 1.5, 1e-12);
  // Half a unit beyond the edge x = 10 and below the limit of 1.5, so the true distance comes
  // back.
  EXPECT_NEAR(SignedDistanceToLoops(set, {10.5, 5}).signedDistance, -0.5, 1e-6);
}

}  // namespace
