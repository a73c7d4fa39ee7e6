// The circle through three points and the circle task fit: which triples are taken, degenerate lists, and
// tilted circles of three to twenty points whose measured points lie on a moved and grown circle.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/CircleThroughThreePoints.h"
#include "Plans/Inspection/CircleTaskFit.h"

namespace {

TEST(CircleThroughThreePointsTest, FitsOrRefusesDegenerateTriples) {
  CVector3d centre(7, 7, 7), normal;
  double radius = -1;
  EXPECT_FALSE(CircleThroughThreePoints({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, centre, radius, normal));
  EXPECT_FALSE(CircleThroughThreePoints({0, 0, 0}, {1, 0, 0}, {2, 0.0001, 0}, centre, radius, normal));
  EXPECT_EQ(centre, CVector3d(7, 7, 7));
  ASSERT_TRUE(CircleThroughThreePoints({3, 0, 1}, {1, 2, 1}, {-1, 0, 1}, centre, radius, normal));
  EXPECT_NEAR(centre.x, 1, 1e-12);
  EXPECT_NEAR(centre.y, 0, 1e-12);
  EXPECT_NEAR(centre.z, 1, 1e-12);
  EXPECT_NEAR(radius, 2, 1e-12);
  EXPECT_NEAR(normal.z, 1, 1e-12);
}

// The fit of `points` with the triples named, worked out on its own.
CCircleTaskFit FitOfTriples(const std::vector<CVector3d>& points, const std::vector<std::array<int, 3>>& triples) {
  CCircleTaskFit fit;
  for (const auto& t : triples) {
    CVector3d c, n;
    double r = 0;
    EXPECT_TRUE(CircleThroughThreePoints(points[t[0]], points[t[1]], points[t[2]], c, r, n));
    fit.nominalCentre = fit.nominalCentre + c / double(triples.size());
    fit.nominalRadius += r / double(triples.size());
  }
  return fit;
}

TEST(CircleTaskFitTest, TakesSpreadTriples) {
  // Points off any one circle, so that each choice of triples gives its own average.
  const std::vector<CVector3d> five = {{0, 0, 0}, {4, 1, 0}, {5, 5, 0}, {1, 6, 0}, {-2, 3, 0}};
  struct Case {
    std::size_t n;
    std::vector<std::array<int, 3>> triples;
  };
  const Case cases[] = {{3, {{0, 1, 2}}}, {4, {{0, 1, 2}, {1, 2, 3}}}, {5, {{0, 2, 4}, {1, 3, 0}}}};
  for (const Case& c : cases) {
    const std::vector<CVector3d> points(five.begin(), five.begin() + static_cast<long>(c.n));
    CCircleTaskFit fit;
    ASSERT_TRUE(FitCircleTask(points, points, fit));
    const CCircleTaskFit expected = FitOfTriples(points, c.triples);
    EXPECT_NEAR(fit.nominalRadius, expected.nominalRadius, 1e-12) << c.n;
    EXPECT_NEAR(fit.nominalCentre.x, expected.nominalCentre.x, 1e-12) << c.n;
    EXPECT_NEAR(fit.nominalCentre.y, expected.nominalCentre.y, 1e-12) << c.n;
    EXPECT_EQ(fit.centreDistance, 0.0);
  }
}

TEST(CircleTaskFitTest, DegenerateListsFitNothing) {
  const std::vector<CVector3d> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const std::vector<CVector3d> circle = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  CCircleTaskFit fit;
  ASSERT_TRUE(FitCircleTask(line, circle, fit));
  EXPECT_EQ(fit.nominalCentre, CVector3d());
  EXPECT_EQ(fit.nominalRadius, 0.0);
  EXPECT_NEAR(fit.radiusDifference, 1.0, 1e-12);
  EXPECT_FALSE(FitCircleTask({line[0], line[1]}, {circle[0], circle[1]}, fit));
  EXPECT_FALSE(FitCircleTask(line, {circle[0], circle[1]}, fit));
}

TEST(CircleTaskFitTest, MovedAndGrownCirclesOfRandomTilt) {
  std::mt19937 random(78);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int round = 0; round < 200; ++round) {
    const int n = 3 + round % 18;
    const CVector3d centre(100 * unit(random), 100 * unit(random), 100 * unit(random));
    const double radius = 5 + 50 * (unit(random) + 1);
    const CVector3d shift(0.1 * unit(random), 0.1 * unit(random), 0.1 * unit(random));
    const double grown = 0.05 * unit(random);
    // An orthonormal pair spanning a plane of random tilt.
    CVector3d axis(unit(random), unit(random), 1.0 + unit(random) * 0.5);
    axis = axis / std::sqrt(axis.Dot(axis));
    CVector3d u = CrossProduct(axis, {1, 0, 0});
    u = u / std::sqrt(u.Dot(u));
    const CVector3d v = CrossProduct(axis, u);
    std::vector<CVector3d> nominal, measured;
    for (int i = 0; i < n; ++i) {
      const double angle = 6.283185307179586 * (i + 0.3 * (unit(random) + 1) / 2) / n;
      const CVector3d radial = u * std::cos(angle) + v * std::sin(angle);
      nominal.push_back(centre + radial * radius);
      measured.push_back(centre + shift + radial * (radius + grown));
    }
    CCircleTaskFit fit;
    ASSERT_TRUE(FitCircleTask(nominal, measured, fit));
    EXPECT_NEAR(fit.centreDistance, std::sqrt(shift.Dot(shift)), 1e-6) << n;
    EXPECT_NEAR(fit.radiusDifference, grown, 1e-6) << n;
    EXPECT_NEAR(fit.nominalRadius, radius, 1e-6) << n;
  }
}

}  // namespace
