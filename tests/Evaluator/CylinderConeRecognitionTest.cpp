/*
 * Checks cylinder and cone recognition by sampling a surface through a callback taking (u, v).
 * Rational splines with a known axis and known radii supply the geometric cases, and a handmade
 * sampler with exact points pins the tolerance comparison. Both go through
 * RecogniseCylinderOrConeBySampling, which returns the kind and fills a result with the ruling
 * direction, the diameters and the axis. The last test covers range interpolation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Evaluator/CylinderConeRecognition.h"
#include "Evaluator/Nurbs/NurbsSurface.h"

namespace {

using namespace CylinderConeKind;

// A surface of revolution about the axis x = 1, y = 2, made of straight rulings from radius r0 at z = 0 to
// radius r1 at z = 50, with the rational quadratic circle across them. `axisAlongU` puts the rulings in u.
CNurbsSurface MakeRuledRevolution(double r0, double r1, bool axisAlongU) {
  const double s = std::sqrt(0.5);
  // Corners of the square around the unit circle alternate with the circle's axis points. With
  // weight sqrt(0.5) on the corners each quarter is an exact arc: the middle of the first has x =
  // (0.25 + 0.5 * 0.7071) / (0.5 + 0.5 * 0.7071) = 0.7071.
  const double unit[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  const int rows = axisAlongU ? 2 : 9, columns = axisAlongU ? 9 : 2;
  std::vector<std::vector<double>> x(rows), y(rows), z(rows), w(rows);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      const int level = axisAlongU ? i : j;
      const int around = axisAlongU ? j : i;
      const double r = level == 0 ? r0 : r1;
      x[i].push_back(1.0 + r * unit[around][0]);
      y[i].push_back(2.0 + r * unit[around][1]);
      z[i].push_back(50.0 * level);
      w[i].push_back(around % 2 ? s : 1.0);
    }
  const CKnotVector line({0, 0, 1, 1}, -1);
  const CKnotVector circle({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, -2);
  CNurbsSurface surface;
  if (axisAlongU) {
    // For each direction the sizes are the last control point index, the degree, and index -
    // degree + 1, here 8, 2 and 7 around the circle. They must match the grid's rows and columns,
    // so the other branch swaps them together with the knots.
    surface.SetSizes(1, 1, 1, 8, 2, 7);
    surface.SetControlPointGrid(x, y, z);
    surface.SetKnots(line, circle);
  } else {
    surface.SetSizes(8, 2, 7, 1, 1, 1);
    surface.SetControlPointGrid(x, y, z);
    surface.SetKnots(circle, line);
  }
  surface.SetWeightGrid(false, w);
  surface.SetFullParameterRanges();
  return surface;
}

int Recognise(CNurbsSurface& surface, const CCylinderConeQuery& query, CCylinderConeResult& result) {
  return RecogniseCylinderOrConeBySampling([&](double u, double v) { return surface.Evaluate(u, v); },
                                           surface.URange(), surface.VRange(), query, result);
}

void ExpectPoint(const CVector3d& p, const CVector3d& q) {
  EXPECT_NEAR(p.x, q.x, 1e-9);
  EXPECT_NEAR(p.y, q.y, 1e-9);
  EXPECT_NEAR(p.z, q.z, 1e-9);
}

TEST(CylinderConeRecognition, RecognisesSplineCylindersAndCones) {
  struct Case {
    const char* name;
    double r0, r1;
    bool axisAlongU;
    bool allowCone;
    int kind;
    double d1, d2;
    CVector3d from, to;
  };
  // Diameters are twice the radii, and for a cone the larger comes first: 4 widening to 10 gives
  // 20 and 8.
  const Case cases[] = {
      {"cylinder, rulings in u", 10, 10, true, true, Cylinder, 20, 20, {1, 2, 0}, {1, 2, 50}},
      {"cylinder, rulings in v", 10, 10, false, true, Cylinder, 20, 20, {1, 2, 0}, {1, 2, 50}},
      {"cone narrowing", 10, 4, true, true, Cone, 20, 8, {1, 2, 0}, {1, 2, 50}},
      // The axis starts at the larger circle, so it runs from the range end back.
      {"cone widening", 4, 10, true, true, Cone, 20, 8, {1, 2, 50}, {1, 2, 0}},
      {"cone in v", 4, 10, false, true, Cone, 20, 8, {1, 2, 50}, {1, 2, 0}},
      {"cone not asked for", 10, 4, true, false, NotRecognised, 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CNurbsSurface surface = MakeRuledRevolution(c.r0, c.r1, c.axisAlongU);
    CCylinderConeResult result;
    const CCylinderConeQuery query{1e-6, 1e-6, c.allowCone};
    ASSERT_EQ(Recognise(surface, query, result), c.kind);
    // The ruling direction is filled in even when the cone is refused, so it is checked before the
    // early continue.
    EXPECT_EQ(result.rulingAlongU, c.axisAlongU);
    if (c.kind == NotRecognised) continue;
    EXPECT_NEAR(result.diameter1, c.d1, 1e-9);
    EXPECT_NEAR(result.diameter2, c.d2, 1e-9);
    ExpectPoint(result.axis.p0, c.from);
    ExpectPoint(result.axis.p1, c.to);
  }
}

TEST(CylinderConeRecognition, PlaneIsNotRecognised) {
  const double x[] = {0, 0, 30, 30}, y[] = {0, 20, 0, 20}, z[] = {5, 5, 5, 5};
  CNurbsSurface plane;
  plane.SetSizes(1, 1, 1, 1, 1, 1);
  plane.SetControlPoints(x, y, z);
  plane.SetUniformKnots();
  plane.SetUnitWeights();
  plane.SetFullParameterRanges();
  CCylinderConeResult result;
  EXPECT_EQ(Recognise(plane, {1e-3, 1e-3, true}, result), NotRecognised);
  // A plane is straight in both directions, and u is the one expected in the result.
  EXPECT_TRUE(result.rulingAlongU);
}

// Cross-section points that the circle fit reproduces exactly (radius 5 about the z axis), chosen by the
// sample fraction in v; z is 10 u. The check point at v fraction 0.388 sits `offset` outside the circle.
CVector3d ExactSample(double u, double v, double offset) {
  // The comparisons are exact, so a sample reaches its point only if v arrives as the very
  // literal; any other v gives (5, 0, 0). The caller therefore passes the range [0, 1], where
  // interpolation returns the fraction unchanged.
  CVector3d p(5, 0, 0);
  if (v == 0.347)
    p = {-3, 4, 0};
  else if (v == 0.427)
    p = {3, 4, 0};
  else if (v == 0.683)
    p = {3, -4, 0};
  else if (v == 0.388)
    p = {0, 5 + offset, 0};
  p.z = 10 * u;
  return p;
}

TEST(CylinderConeRecognition, CheckPointAtTheToleranceIsRefused) {
  struct Case {
    double offset, tolerance;
    int kind;
  };
  const Case cases[] = {
      {0.5, 0.5, NotRecognised},  // the test is "less than"
      {0.5, 0.5000001, Cylinder},
      {0.0, 1e-12, Cylinder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tolerance);
    CCylinderConeResult result;
    const int kind = RecogniseCylinderOrConeBySampling(
        [&](double u, double v) { return ExactSample(u, v, c.offset); }, {0, 1}, {0, 1},
        {c.tolerance, 1e-9, true}, result);
    EXPECT_EQ(kind, c.kind);
    if (kind == Cylinder) {
      EXPECT_EQ(result.diameter1, 10.0);
      EXPECT_EQ(result.axis.p0, CVector3d(0, 0, 0));
      EXPECT_EQ(result.axis.p1, CVector3d(0, 0, 10));
    }
  }
}

TEST(CylinderConeRecognition, InterpolatesRanges) {
  EXPECT_EQ(InterpolateRange({2, 2}, 0.7), 2.0);
  EXPECT_EQ(InterpolateRange({0, 1}, 0.412), 0.412);
  EXPECT_EQ(InterpolateRange({-1, 3}, 0.5), 1.0);
}

}  // namespace
