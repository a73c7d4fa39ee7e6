// How near two frags come through a frag tool box set: on random polylines (fixed seeds) the bounded minimum
// distance equals a brute-force distance over every pair of moves, unbuilt, gridded with and without item
// tags; a pair whose ends are far but whose middles meet is near only through a frag set.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/CutterQueries/ToolpathFragDistance.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

double Clamp01(double t) { return std::clamp(t, 0.0, 1.0); }

CVector3d Flat(const CVector3d& p, bool xyOnly) { return xyOnly ? CVector3d{p.x, p.y, 0.0} : p; }

// The distance between two segments: the smallest over the four end-to-segment distances and, when the
// segments' lines come nearest between both their ends, that inner pair.
double SegmentDistance(CVector3d p0, CVector3d p1, CVector3d q0, CVector3d q1) {
  const auto pointToSegment = [](const CVector3d& p, const CVector3d& a, const CVector3d& b) {
    const CVector3d d = b - a;
    const double l = d.Dot(d);
    const double t = l == 0.0 ? 0.0 : Clamp01((p - a).Dot(d) / l);
    return Distance(p, a + d * t);
  };
  double best = std::min({pointToSegment(p0, q0, q1), pointToSegment(p1, q0, q1), pointToSegment(q0, p0, p1),
                          pointToSegment(q1, p0, p1)});
  const CVector3d u = p1 - p0, v = q1 - q0, w = p0 - q0;
  const double a = u.Dot(u), b = u.Dot(v), c = v.Dot(v), d = u.Dot(w), e = v.Dot(w);
  const double den = a * c - b * b;
  if (den > 1e-12 * a * c) {
    const double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
    if (s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0) best = std::min(best, Distance(p0 + u * s, q0 + v * t));
  }
  return best;
}

std::vector<std::pair<CVector3d, CVector3d>> Moves(const EvaToolpathFrag& frag) {
  std::vector<std::pair<CVector3d, CVector3d>> out;
  ToolpathMoveIterator it;
  it.Open(frag, false);
  do {
    if (it.move.valid) out.push_back({it.move.start, it.move.end});
  } while (it.Next());
  return out;
}

double BruteForceDistance(const EvaToolpathFrag& a, const EvaToolpathFrag& b, bool xyOnly) {
  double best = 1e300;
  for (const auto& [p0, p1] : Moves(a))
    for (const auto& [q0, q1] : Moves(b))
      best = std::min(best, SegmentDistance(Flat(p0, xyOnly), Flat(p1, xyOnly), Flat(q0, xyOnly), Flat(q1, xyOnly)));
  return best;
}

enum class Grid { None, Tagged, Untagged };

struct DistanceCase {
  const char* name;
  Grid grid;
  bool xyOnly;
  unsigned seed;
};

class FragDistanceProperty : public ToolpathTest, public ::testing::WithParamInterface<DistanceCase> {};

}  // namespace

TEST_P(FragDistanceProperty, EqualsTheBruteForceDistanceWithinTheSearch) {
  const DistanceCase& c = GetParam();
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<double> coordinate(0.0, 20.0), height(0.0, 4.0), step(-3.0, 3.0);
  std::uniform_int_distribution<int> length(2, 12);
  EntityList keys(false);
  for (int f = 0; f < 8; ++f) {
    Subpath s;
    CVector3d p{coordinate(random), coordinate(random), height(random)};
    const double level = p.z;  // the XY case keeps each frag at one height, as flat passes are
    for (int i = 0, n = length(random); i <= n; ++i) {
      s.vertices.push_back(V(p.x, p.y, c.xyOnly ? level : p.z));
      p = {p.x + step(random), p.y + step(random), height(random)};
    }
    const EntityList frags = CutIntoFrags(MakeToolpath({s}));
    keys.Append(frags[0]);
  }
  auto set = CreateToolBoxFragsOfList(Db(), keys);
  if (c.grid != Grid::None) {
    set->tagged = c.grid == Grid::Tagged;
    set->BuildBoxes(nullptr, true, 3.0f, 0.0f);
  }
  std::vector<EvaluatorHolder<EvaToolpathFrag>> evaluators;
  for (CEntityKey key : keys) evaluators.push_back(Evaluator(key));
  std::uniform_real_distribution<double> limit(0.2, 6.0);
  int near = 0, far = 0;
  for (std::size_t i = 0; i < evaluators.size(); ++i) {
    for (std::size_t j = 0; j < evaluators.size(); ++j) {
      if (i == j) continue;
      const double l = limit(random);
      const double truth = BruteForceDistance(*evaluators[i], *evaluators[j], c.xyOnly);
      const double found = MinDistanceBetweenFrags(set.get(), *evaluators[i], *evaluators[j], l * l, c.xyOnly);
      SCOPED_TRACE(testing::Message() << "frags " << i << ", " << j << " limit " << l << " true " << truth);
      if (truth < l) {
        // The walk stops at the first distance below the limit.
        ++near;
        EXPECT_LT(found, l);
        EXPECT_GE(found, truth - 1e-6);
      } else {
        ++far;
        EXPECT_NEAR(found, std::min(truth, 1.1 * l), 1e-6);
      }
    }
  }
  EXPECT_GT(near, 0);
  EXPECT_GT(far, 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, FragDistanceProperty,
                         ::testing::Values(DistanceCase{"Unbuilt3d", Grid::None, false, 11},
                                           DistanceCase{"Tagged3d", Grid::Tagged, false, 12},
                                           DistanceCase{"Untagged3d", Grid::Untagged, false, 13},
                                           DistanceCase{"UnbuiltXY", Grid::None, true, 14},
                                           DistanceCase{"TaggedXY", Grid::Tagged, true, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

class FragNearness : public ToolpathTest {
protected:
  // a rises to a point 0.2 below b, far from both of a's ends.
  void SetUp() override {
    ToolpathTest::SetUp();
    a = CutIntoFrags(MakeToolpath({{{V(0, 0), V(5, 4.8), V(10, 0)}}}))[0];
    b = CutIntoFrags(MakeToolpath({{{V(0, 5), V(10, 5)}}}))[0];
    ea = Evaluator(a);
    eb = Evaluator(b);
  }
  CEntityKey a, b;
  EvaluatorHolder<EvaToolpathFrag> ea, eb;
};

TEST_F(FragNearness, AMiddleContactIsFoundOnlyThroughAFragSet) {
  auto set = CreateToolBoxFragsOfList(Db(), EntityList(false, {a, b}));
  const double limitSquared = 0.5 * 0.5;
  EXPECT_NEAR(MinDistanceBetweenFrags(set.get(), *ea, *eb, limitSquared, false), 0.2, 1e-6);
  EXPECT_TRUE(AreFragsNear(set.get(), *ea, *eb, limitSquared, false, false));
  EXPECT_FALSE(AreFragsNear(set.get(), *ea, *eb, limitSquared, false, true));
  EXPECT_FALSE(AreFragsNear(set.get(), *ea, *eb, 0.0, false, false));
  EXPECT_FALSE(AreFragsNear(set.get(), *ea, *eb, 0.1 * 0.1, false, false));
}

TEST_F(FragNearness, WithoutAFragSetThePairIsFar) {
  const double limitSquared = 0.5 * 0.5;
  EXPECT_DOUBLE_EQ(MinDistanceBetweenFrags(nullptr, *ea, *eb, limitSquared, false), 0.55);
  EXPECT_FALSE(AreFragsNear(nullptr, *ea, *eb, limitSquared, false, false));
  // A set that does not hold b cannot find it.
  auto other = CreateToolBoxFragsOfList(Db(), EntityList(false, {a}));
  EXPECT_DOUBLE_EQ(MinDistanceBetweenFrags(other.get(), *ea, *eb, limitSquared, false), 0.55);
}

TEST_F(FragNearness, EndsThatProjectCloseAreNearWithoutTheSet) {
  const CEntityKey c = CutIntoFrags(MakeToolpath({{{V(10.1, 0.3), V(12, 2)}}}))[0];
  const auto ec = Evaluator(c);
  EXPECT_TRUE(AreFragsNear(nullptr, *ea, *ec, 0.5 * 0.5, false, true));
}

TEST_F(FragNearness, ArcsMeasureToTheCircle) {
  // A quarter circle of radius 5 about the origin and a line starting on its diagonal, sqrt(32) out.
  const CEntityKey arc = CutIntoFrags(MakeToolpath({{{V(5, 0), Centre(0, 0, 0, GridVal::kCounterClockwiseCentre), V(0, 5)}}}))[0];
  const CEntityKey line = CutIntoFrags(MakeToolpath({{{V(4, 4), V(10, 10)}}}))[0];
  auto set = CreateToolBoxFragsOfList(Db(), EntityList(false, {arc, line}));
  const auto earc = Evaluator(arc), eline = Evaluator(line);
  const double gap = std::sqrt(32.0) - 5.0;
  for (bool xyOnly : {false, true}) EXPECT_NEAR(MinDistanceBetweenFrags(set.get(), *earc, *eline, 1.0, xyOnly), gap, 1e-5);
  EXPECT_NEAR(MinDistanceBetweenFrags(set.get(), *eline, *earc, 1.0, true), gap, 1e-5);
  // The set's segment query in space passes arcs over, so in space an arc of b is not met.
  EXPECT_DOUBLE_EQ(MinDistanceBetweenFrags(set.get(), *eline, *earc, 1.0, false), 1.1);
}
