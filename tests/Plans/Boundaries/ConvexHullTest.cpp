// The convex hull of point sets against a hull found by brute force (every pair of points with all others on
// its left), with duplicates and collinear runs; collinear input has no hull. The hull plan over boundaries
// with and without arcs: the store route at z 0 counter-clockwise, the builder route at z -1 clockwise.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "BoundaryPlanFixture.h"
#include "Plans/Boundaries/ConvertToBoundaryPlan.h"
#include "Plans/Boundaries/ConvexHull.h"
#include "Runtime/Ids.h"

namespace {

using namespace boundary_test;

double Cross(const CVector2d& o, const CVector2d& a, const CVector2d& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Corners of the hull: ends of the edges that have every other point on their left or on them, with those
// on them between the ends.
std::set<std::pair<double, double>> BruteForceCorners(const std::vector<CVector2d>& p) {
  std::set<std::pair<double, double>> corners;
  for (std::size_t i = 0; i < p.size(); ++i)
    for (std::size_t j = 0; j < p.size(); ++j) {
      if (p[i].x == p[j].x && p[i].y == p[j].y) continue;
      bool edge = true;
      for (std::size_t k = 0; k < p.size() && edge; ++k) {
        const double c = Cross(p[i], p[j], p[k]);
        if (c < 0) edge = false;
        if (c == 0) {
          const double t = (p[k].x - p[i].x) * (p[j].x - p[i].x) + (p[k].y - p[i].y) * (p[j].y - p[i].y);
          const double l = (p[j].x - p[i].x) * (p[j].x - p[i].x) + (p[j].y - p[i].y) * (p[j].y - p[i].y);
          if (t < 0 || t > l) edge = false;
        }
      }
      if (edge) corners.insert({p[i].x, p[i].y}), corners.insert({p[j].x, p[j].y});
    }
  return corners;
}

TEST(ConvexHull2d, MatchesTheBruteForceHullOnRandomSets) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> coordinate(-20, 20);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<CVector2d> points;
    // Sets of 64 points and more also take the pre-filter of points inside the extremes.
    const int n = trial % 3 == 0 ? 60 + trial % 100 : 3 + trial % 40;
    for (int i = 0; i < n; ++i) points.emplace_back(coordinate(random), coordinate(random));
    // Duplicates and a collinear run along a random edge.
    points.push_back(points.front());
    points.push_back(points[points.size() / 2]);
    for (int t = 1; t < 4; ++t) points.emplace_back(points[0].x + t * (points[1].x - points[0].x), points[0].y + t * (points[1].y - points[0].y));
    CConvexHull2d hull;
    hull.Build(points.data(), static_cast<std::int32_t>(points.size()));
    const auto expected = BruteForceCorners(points);
    if (expected.size() < 3) {
      EXPECT_FALSE(hull.HasHull());
      continue;
    }
    ASSERT_TRUE(hull.HasHull()) << trial;
    std::set<std::pair<double, double>> got;
    for (const auto& c : hull.order) got.insert({points[c.index].x, points[c.index].y});
    EXPECT_EQ(got, expected) << trial;
    EXPECT_EQ(got.size(), hull.order.size()) << trial;
    // Every corner turns strictly left, in order.
    const std::size_t k = hull.order.size();
    for (std::size_t i = 0; i < k; ++i)
      EXPECT_GT(Cross(points[hull.order[i].index], points[hull.order[(i + 1) % k].index],
                      points[hull.order[(i + 2) % k].index]),
                0.0);
  }
}

TEST(ConvexHull2d, CollinearOrCoincidentPointsHaveNoHull) {
  const std::vector<std::vector<CVector2d>> cases = {
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 1}},
      {{5, 5}, {5, 5}, {5, 5}},
      {{0, 0}, {10, 0}},
      {},
  };
  for (const auto& points : cases) {
    CConvexHull2d hull;
    hull.Build(points.data(), static_cast<std::int32_t>(points.size()));
    EXPECT_FALSE(hull.HasHull());
  }
}

TEST(ConvexHull2d, ThreePointsGiveACounterClockwiseTriangle) {
  const std::vector<CVector2d> points = {{0, 0}, {0, 4}, {3, 0}};
  CConvexHull2d hull;
  hull.Build(points.data(), 3);
  ASSERT_EQ(hull.order.size(), 3u);
  EXPECT_GT(Cross(points[hull.order[0].index], points[hull.order[1].index], points[hull.order[2].index]), 0.0);
  WorkGridC polyline;
  hull.IndexPolyline(polyline);
  EXPECT_EQ(polyline.count, 4);
  EXPECT_TRUE(polyline.closed);
}

// The area of the brute-force hull, its corners in angle order around their mean.
double HullArea(const std::vector<CVector2d>& points) {
  std::vector<CVector2d> corners;
  for (const auto& [x, y] : BruteForceCorners(points)) corners.emplace_back(x, y);
  double mx = 0, my = 0;
  for (const CVector2d& c : corners) mx += c.x / corners.size(), my += c.y / corners.size();
  std::sort(corners.begin(), corners.end(), [&](const CVector2d& a, const CVector2d& b) {
    return std::atan2(a.y - my, a.x - mx) < std::atan2(b.y - my, b.x - mx);
  });
  double area = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const CVector2d& a = corners[i];
    const CVector2d& b = corners[(i + 1) % corners.size()];
    area += 0.5 * (a.x * b.y - b.x * a.y);
  }
  return area;
}

class ConvexHullPlanTest : public BoundaryPlanTest {};

TEST_F(ConvexHullPlanTest, SquaresGiveOneCounterClockwiseHullAtZeroWithItsFragNamed) {
  const CEntityKey plan = MakePlan(CConvexHullBoundaryPlan::kTypeNumber, ParameterId::Tessellations,
                                   Publishing({Rectangle(0, 0, 2, 2), Rectangle(8, 0, 10, 2), Rectangle(4, 6, 6, 8)}));
  ASSERT_TRUE(Run(plan));
  const StreamedResult result = Stream(plan);
  ASSERT_EQ(result.curves.size(), 1u);
  const StreamedCurve& hull = result.curves[0];
  EXPECT_NEAR(hull.SignedArea(), HullArea({{0, 0}, {10, 0}, {10, 2}, {6, 8}, {4, 8}, {0, 2}, {5, 1}}), 1e-3);
  for (const auto& piece : hull.pieces) EXPECT_EQ(piece.z, 0.0);
  EXPECT_EQ(FragNames(plan), std::vector<std::string>{"Convex Hull"});
}

TEST_F(ConvexHullPlanTest, AnArcSwitchesToTheClockwiseBuilderRoute) {
  const CEntityKey plan = MakePlan(CConvexHullBoundaryPlan::kTypeNumber, ParameterId::Tessellations,
                                   Publishing({Disc(0, 0, 5), Rectangle(20, -1, 22, 1)}));
  ASSERT_TRUE(Run(plan));
  const StreamedResult result = Stream(plan);
  ASSERT_EQ(result.curves.size(), 1u);
  const StreamedCurve& hull = result.curves[0];
  EXPECT_LT(hull.SignedArea(), 0.0);
  std::vector<CVector2d> points = {{20, -1}, {22, -1}, {22, 1}, {20, 1}};
  for (int i = 0; i < 180; ++i) points.emplace_back(5 * std::cos(2 * kPi * i / 180), 5 * std::sin(2 * kPi * i / 180));
  EXPECT_NEAR(-hull.SignedArea(), HullArea(points), hull.Perimeter() * 0.01);
  EXPECT_EQ(Names(plan), std::vector<std::string>{"Convex Hull"});
}

TEST_F(ConvexHullPlanTest, NothingToEncloseFailsWithAnEmptyOutput) {
  // Two boundaries on one line: every point collinear.
  WorkMsArray store = WorkMsArray::ConstructPlanar(0.0);
  for (int i = 0; i < 4; ++i) store.Append(CVector3f(float(i), float(i), 0.0f));
  WorkGridC line;
  for (int i = 0; i < 4; ++i) line.Append(GridVal::Make(i, 0));
  const CEntityKey collinear = CreateBoundaryFrag(&db, store.View(), line.View());
  for (const std::vector<CEntityKey>& members : {std::vector<CEntityKey>{}, std::vector<CEntityKey>{collinear}}) {
    const CEntityKey plan =
        MakePlan(CConvexHullBoundaryPlan::kTypeNumber, ParameterId::Tessellations, Publishing(members));
    EXPECT_FALSE(Run(plan));
    EXPECT_EQ(MembersOfOutput(plan).GetCount(), 0);
  }
}

}  // namespace
