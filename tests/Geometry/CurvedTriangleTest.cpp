#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/CurvedTriangle.h"

namespace {

CVector3f Tilted(float x) { return {x, 0.0f, std::sqrt(1.0f - x * x)}; }

TEST(CurvedEdgeControl, FractionAndHeight) {
  const CVector3f up(0, 0, 1);
  // Equal vertical normals on a sloping edge: no meeting point, the chord's midpoint.
  const CCurvedEdgeControl level = CurvedEdgeControl(1.0, {0, 0, 0}, up, {1, 0, 1}, up);
  EXPECT_EQ(level.fraction, 0.5);
  EXPECT_EQ(level.height, 0.5);
  struct Case {
    float n0x, n1x;
    double fraction;
  };
  // Normals leaning apart by amounts that put the tangent planes' meeting near 0.48, 0.02 and 0.99.
  const Case cases[] = {{-0.052f, 0.048f, 0.5}, {-0.098f, 0.002f, static_cast<double>(0.07f)},
                        {-0.001f, 0.099f, static_cast<double>(0.93f)}};
  for (const Case& c : cases) {
    const CCurvedEdgeControl control = CurvedEdgeControl(1.0, {0, 0, 0}, Tilted(c.n0x), {1, 0, 0}, Tilted(c.n1x));
    EXPECT_EQ(control.fraction, c.fraction) << c.n0x;
  }
  // A cap over a level edge of length 10 rises 3.75 above its middle unless the limit holds it to 2 * limit.
  const CVector3f left(-0.6f, 0, 0.8f), right(0.6f, 0, 0.8f);
  EXPECT_NEAR(CurvedEdgeControl(5.0, {0, 0, 0}, left, {10, 0, 0}, right).height, 3.75, 1e-6);
  EXPECT_NEAR(CurvedEdgeControl(0.5, {0, 0, 0}, left, {10, 0, 0}, right).height, 1.0, 1e-6);
  EXPECT_NEAR(CurvedEdgeControl(0.5, {0, 0, 0}, Tilted(0.6f), {10, 0, 0}, Tilted(-0.6f)).height, -1.0, 1e-6);
}

TEST(CurvedTriangle, InverseOfTheSurfacePointGivesItsParameters) {
  std::mt19937 random(8);
  std::uniform_real_distribution<float> unit(0, 1), offset(-0.15f, 0.15f), height(-1, 1);
  int checked = 0;
  for (int trial = 0; trial < 500; ++trial) {
    const CVector3f p0(0, 0, height(random)), p1(10, unit(random), height(random)),
        p2(unit(random) * 3, 9, height(random));
    const float a = offset(random), b = offset(random), g = trial % 5 == 0 ? 0.0f : offset(random);
    CVector3f j, m, q;
    CurvedTriangleControls(p0, p1, p2, a, height(random), b, height(random), g, height(random), j, m, q);
    double l = unit(random), mm = unit(random);
    if (l + mm > 1) l = 1 - l, mm = 1 - mm;
    const CVector3d s = QuadraticTrianglePoint(l, mm, p0, p1, p2, j, m, q);
    const CVector2d back = CurvedTriangleInverse({s.x, s.y}, {p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, a, b, g);
    // The controls are stored in single precision and a root is taken once its equation holds to 0.002.
    EXPECT_NEAR(back.x, l, 3e-3) << trial;
    EXPECT_NEAR(back.y, mm, 3e-3) << trial;
    if (std::fabs(back.x - l) < 1e-5 && std::fabs(back.y - mm) < 1e-5) ++checked;
  }
  EXPECT_GT(checked, 450);
  // With no offsets the inverse is the flat barycentric map, also outside the triangle.
  const CVector2d flat = CurvedTriangleInverse({12, -1}, {0, 0}, {10, 0}, {0, 10}, 0, 0, 0);
  EXPECT_DOUBLE_EQ(flat.x, 1.2);
  EXPECT_DOUBLE_EQ(flat.y, -0.1);
}

// Points on the patch's sides, where one parameter is 0 and the elimination has a double root there, invert to
// their parameters too: the smoothing patch of a drop must not be refused on its own edges.
TEST(CurvedTriangle, InverseOfAPointOnASideGivesItsParameters) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> unit(0, 1), offset(-0.15f, 0.15f), height(-1, 1);
  struct Side {
    const char* name;
    double l0, m0, dl, dm;  // (l, m) = (l0, m0) + t (dl, dm)
  };
  const Side sides[] = {{"l = 0", 0, 0, 0, 1}, {"m = 0", 0, 0, 1, 0}, {"l + m = 1", 1, 0, -1, 1}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.name);
    for (int trial = 0; trial < 300; ++trial) {
      const CVector3f p0(0, 0, height(random)), p1(10, unit(random), height(random)),
          p2(unit(random) * 3, 9, height(random));
      const float a = offset(random), b = offset(random), g = offset(random);
      CVector3f j, m, q;
      CurvedTriangleControls(p0, p1, p2, a, height(random), b, height(random), g, height(random), j, m, q);
      const double t = 0.05 + 0.9 * unit(random);
      const double l = side.l0 + t * side.dl, mm = side.m0 + t * side.dm;
      const CVector3d s = QuadraticTrianglePoint(l, mm, p0, p1, p2, j, m, q);
      const CVector2d back = CurvedTriangleInverse({s.x, s.y}, {p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, a, b, g);
      EXPECT_NEAR(back.x, l, 3e-3) << trial;
      EXPECT_NEAR(back.y, mm, 3e-3) << trial;
    }
  }
  // A smoothed sphere's patch and a point on its side P2-P0 whose flat weight of P1 is rounding noise: the
  // parameters found must put the surface over the point.
  const CVector3f p0(3.5019967555999756f, 26.829689025878906f, 0), p1(4.2635455131530762f, 32.643218994140625f, 0),
      p2(-0.033725075423717499f, 32.920455932617188f, 0);
  const float a = 0.13432128727436066f, b = 0.0958218052983284f, g = -0.13074879348278046f;
  const CVector2d point(2.52967325206846, 28.504649925231934);
  const CVector2d back = CurvedTriangleInverse(point, {p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, a, b, g);
  EXPECT_NEAR(back.x, 0.0, 1e-9);
  EXPECT_GT(back.y, 0.0);
  EXPECT_LT(back.y, 1.0);
  CVector3f j, m, q;
  CurvedTriangleControls(p0, p1, p2, a, 0, b, 0, g, 0, j, m, q);
  const CVector3d s = QuadraticTrianglePoint(back.x, back.y, p0, p1, p2, j, m, q);
  EXPECT_NEAR(s.x, point.x, 1e-5);
  EXPECT_NEAR(s.y, point.y, 1e-5);
}

TEST(CurvedTriangle, ValueNormalAndFacets) {
  EXPECT_DOUBLE_EQ(QuadraticTriangleValue(0, 0, 1, 2, 3, 4, 5, 6), 1);
  EXPECT_DOUBLE_EQ(QuadraticTriangleValue(0.5, 0, 1, 2, 3, 4, 5, 6), 0.25 + 0.5 + 2 * 0.25 * 4);
  // A level patch with level controls is flat: its normal is vertical everywhere.
  const CVector3f p0(0, 0, 2), p1(4, 0, 2), p2(0, 4, 2);
  const CVector3d n = CurvedTriangleNormal(0.2, 0.3, p0, p1, p2, 0.1f, 2, -0.1f, 2, 0, 2);
  EXPECT_NEAR(n.x, 0, 1e-12);
  EXPECT_NEAR(n.y, 0, 1e-12);
  EXPECT_NEAR(std::fabs(n.z), 1, 1e-12);
  CVector3f j, m, q;
  CurvedTriangleControls(p0, p1, p2, 0, 3, 0, 3, 0, 3, j, m, q);
  int count = 0;
  ForEachQuadraticTriangleFacet(1, p0, p1, p2, j, m, q, [&](const CVector3f& a, const CVector3f& b, const CVector3f& c) {
    EXPECT_EQ(a, p0);
    EXPECT_EQ(b, p1);
    EXPECT_EQ(c, p2);
    ++count;
  });
  EXPECT_EQ(count, 1);
  count = 0;
  ForEachQuadraticTriangleFacet(2, p0, p1, p2, j, m, q, [&](const CVector3f&, const CVector3f&, const CVector3f&) {
    ++count;
  });
  EXPECT_EQ(count, 4);
}

}  // namespace
