#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Geometry/PolynomialRoots.h"

namespace {

struct QuadraticCase {
  double a, b, c, limit;
  bool touch;
  int count;
  double x1, x2;
};

TEST(PolynomialRoots, SolveQuadraticCases) {
  const QuadraticCase cases[] = {
      {1, 0, -4, 10, false, 2, -2, 2},
      {1, 1, 2, 10, false, 0, 0, 0},
      {1, 1, 2, 10, true, 1, -1, -1},     // closest approach
      {0, 1, -4, 10, false, 1, 2, 2},     // linear
      {0, 0, 0, 10, false, 1, 0, 0},      // every x solves it
      {0, 0, 3, 10, false, 0, 0, 0},      // no x does
      {1, -1, 1, 10, false, 1, 1, 1},     // double root
      {1e-9, 1, -4, 100, false, 1, 2, 2}, // nearly linear: the huge root is dropped
      {2, -3, 4, 1, false, 2, 1, 2},      // a root beyond the limit is kept when a is not small
  };
  for (const auto& c : cases) {
    double x1 = 0, x2 = 0;
    EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, c.limit, c.touch, x1, x2), c.count) << c.a << " " << c.b << " " << c.c;
    if (c.count > 0) {
      EXPECT_DOUBLE_EQ(x1, c.x1);
      EXPECT_DOUBLE_EQ(x2, c.x2);
    }
  }
}

TEST(PolynomialRoots, SolveQuadraticMatchesKnownRoots) {
  std::mt19937 random(42);
  std::uniform_real_distribution<double> root(-50, 50), scale(0.1, 10);
  for (int trial = 0; trial < 1000; ++trial) {
    const double r1 = root(random), r2 = trial % 5 == 0 ? r1 : root(random), a = scale(random);
    double x1 = 0, x2 = 0;
    const int count = SolveQuadratic(a, -a * (r1 + r2) / 2, a * r1 * r2, 1e6, true, x1, x2);
    ASSERT_GE(count, 1) << trial;
    const double lo = std::min(r1, r2), hi = std::max(r1, r2);
    // A double root may round to a tiny negative discriminant: touch reports its closest approach.
    const double tolerance = r1 == r2 ? 1e-6 * (1 + std::fabs(r1)) : 1e-9 * (1 + std::fabs(hi - lo) + std::fabs(lo));
    EXPECT_NEAR(std::min(x1, x2), lo, tolerance) << trial;
    EXPECT_NEAR(std::max(x1, x2), hi, tolerance) << trial;
  }
}

TEST(PolynomialRoots, CubicRealRoot) {
  EXPECT_EQ(CubicRealRoot(-1, 0), 0.0);
  EXPECT_NEAR(CubicRealRoot(-1, 0.5), 2 * std::cos(2 * M_PI / 9), 1e-15);
  EXPECT_NEAR(CubicRealRoot(1, 1), std::cbrt(std::sqrt(2.0) - 1) - 1 / std::cbrt(std::sqrt(2.0) - 1), 1e-15);
}

TEST(PolynomialRoots, CubicRootMatchesKnownRoots) {
  std::mt19937 random(43);
  std::uniform_real_distribution<double> root(-20, 20);
  for (int trial = 0; trial < 1000; ++trial) {
    // A depressed cubic: its roots sum to 0.
    const double r1 = root(random), r2 = trial % 4 == 0 ? r1 : root(random), r3 = -r1 - r2;
    const double P = (r1 * r2 + r1 * r3 + r2 * r3) / 3, Q = -r1 * r2 * r3 / 2;
    const double t = CubicRealRoot(P, Q);
    if (r1 != r2) {
      // Three distinct real roots: the largest.
      EXPECT_NEAR(t, std::max({r1, r2, r3}), 1e-6 * (1 + std::fabs(t))) << r1 << " " << r2;
    } else {
      // A double root puts the discriminant on 0, where either branch may answer with a root of its own.
      const double nearest = std::min(std::fabs(t - r1), std::fabs(t - r3));
      EXPECT_LT(nearest, 1e-4 * (1 + std::fabs(t))) << r1;
    }
    // A cubic with one real root and a complex pair u -+ iv: the real root is -2u.
    const double u = root(random), v = std::fabs(root(random)) + 0.5;
    const double P1 = (-3 * u * u + v * v) / 3, Q1 = u * (u * u + v * v);  // (t + 2u)(t^2 - 2ut + u^2 + v^2)
    EXPECT_NEAR(CubicRealRoot(P1, Q1), -2 * u, 1e-9 * (1 + std::fabs(u))) << u << " " << v;
  }
}

std::vector<double> RealRoots(const CQuarticRootPairs& pairs, double slack) {
  std::vector<double> roots;
  for (const CRootPair& pair : {pairs.first, pairs.second}) {
    if (!(pair.discriminant >= -slack)) continue;
    const double h = std::sqrt(std::max(pair.discriminant, 0.0));
    roots.push_back(pair.centre - h);
    roots.push_back(pair.centre + h);
  }
  std::sort(roots.begin(), roots.end());
  return roots;
}

TEST(PolynomialRoots, FactorQuarticCases) {
  EXPECT_EQ(RealRoots(FactorQuartic(1, 0, -5, 0, 4), 0), (std::vector<double>{-2, -1, 1, 2}));
  // |a3 / a4| above 10000: the cubic x^3 - x, roots 0 (single, as a zero pair) and -1, 1.
  const CQuarticRootPairs cubic = FactorQuartic(1e-6, 1, 0, -1, 0);
  EXPECT_EQ(cubic.first.centre, 0.0);
  EXPECT_EQ(cubic.first.discriminant, 0.0);
  EXPECT_EQ(cubic.second.centre, 0.0);
  EXPECT_EQ(cubic.second.discriminant, 1.0);
  const CQuarticRootPairs linear = FactorQuartic(0, 0, 0, 2, -4);
  EXPECT_EQ(linear.first.centre, 2.0);
  EXPECT_EQ(linear.first.discriminant, 0.0);
  EXPECT_EQ(linear.second.centre, 0.0);
  EXPECT_EQ(linear.second.discriminant, -1.0);
  const CQuarticRootPairs quadratic = FactorQuartic(0, 0, 2, -4, -6);  // 2(x - 3)(x + 1)
  EXPECT_EQ(RealRoots(quadratic, 0), (std::vector<double>{-1, 3}));
  EXPECT_EQ(quadratic.second.discriminant, -1.0);
  // A cubic whose square term dwarfs the cubic one is solved as a quadratic.
  EXPECT_EQ(FactorQuartic(0, 1e-7, 1, 0, -1).second.discriminant, -1.0);
  EXPECT_EQ(FactorQuartic(0, 0, 0, 0, 5).first.centre, 0.0);
  // y^4 + 1 has no real roots.
  EXPECT_TRUE(RealRoots(FactorQuartic(1, 0, 0, 0, 1), 0).empty());
  EXPECT_TRUE(RealRoots(FactorQuartic(1, 0, 2, 0, 5), 0).empty());
}

TEST(PolynomialRoots, DepressedAndMonicFactorsMultiplyBack) {
  const CDepressedQuarticFactors biquadratic = FactorDepressedQuartic(-5, 0, 4);
  EXPECT_EQ(biquadratic.s, 0.0);
  EXPECT_EQ(biquadratic.d1, 4.0);
  EXPECT_EQ(biquadratic.d2, 1.0);
  const CDepressedQuarticFactors general = FactorDepressedQuartic(-10, 4, 3);
  for (double y : {-3.0, -0.5, 0.0, 1.0, 2.5}) {
    const double product = ((y - general.s) * (y - general.s) - general.d1) *
                           ((y + general.s) * (y + general.s) - general.d2);
    EXPECT_NEAR(product, y * y * y * y - 10 * y * y + 4 * y + 3, 1e-9);
  }
  EXPECT_EQ(QuarticResidual(0, -1, -1, 1, 2, 3), 0.0);
  EXPECT_EQ(QuarticResidual(0, 4, 1, -5, 0, 4), 0.0);
  // (x - 1)(x - 2)(x - 3)(x - 4) = x^4 - 10x^3 + 35x^2 - 50x + 24.
  const CMonicQuarticFactors monic = FactorMonicQuartic(-10, 35, -50, 24);
  EXPECT_EQ(monic.shift, 2.5);
  std::vector<double> roots;
  for (const auto& [centre, d] : {std::pair{monic.shift + monic.s, monic.d1}, std::pair{monic.shift - monic.s, monic.d2}}) {
    ASSERT_GE(d, 0.0);
    roots.push_back(centre - std::sqrt(d));
    roots.push_back(centre + std::sqrt(d));
  }
  std::sort(roots.begin(), roots.end());
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(roots[i], i + 1, 1e-12);
  // The shift comes back also when there are no real roots.
  EXPECT_EQ(FactorMonicQuartic(4, 12, 16, 20).shift, -1.0);
}

TEST(PolynomialRoots, FactorQuarticMatchesKnownFactors) {
  std::mt19937 random(44);
  std::uniform_real_distribution<double> root(-10, 10), scale(0.5, 4);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<double> roots(4);
    for (double& r : roots) r = root(random);
    if (trial % 3 == 0) roots[1] = roots[0];  // a double root
    if (trial % 7 == 0) roots[3] = roots[2];  // and another
    const double k = scale(random);
    // k (x - r0)(x - r1)(x - r2)(x - r3)
    const double e1 = roots[0] + roots[1] + roots[2] + roots[3];
    const double e2 = roots[0] * roots[1] + roots[0] * roots[2] + roots[0] * roots[3] + roots[1] * roots[2] +
                      roots[1] * roots[3] + roots[2] * roots[3];
    const double e3 = roots[0] * roots[1] * roots[2] + roots[0] * roots[1] * roots[3] +
                      roots[0] * roots[2] * roots[3] + roots[1] * roots[2] * roots[3];
    const double e4 = roots[0] * roots[1] * roots[2] * roots[3];
    const CQuarticRootPairs pairs = FactorQuartic(k, -k * e1, k * e2, -k * e3, k * e4);
    // A double root sits on a zero discriminant that rounding may push a little below 0.
    const std::vector<double> found = RealRoots(pairs, 1e-6);
    ASSERT_EQ(found.size(), 4u) << trial;
    std::sort(roots.begin(), roots.end());
    for (int i = 0; i < 4; ++i) {
      // Repeated and clustered roots are ill-conditioned: they move by about the square root of rounding.
      const bool clustered = (i > 0 && roots[i] - roots[i - 1] < 1e-2) || (i < 3 && roots[i + 1] - roots[i] < 1e-2);
      EXPECT_NEAR(found[i], roots[i], clustered ? 1e-3 : 1e-5) << trial << " root " << i;
    }
  }
}

TEST(PolynomialRoots, FactorQuarticKeepsComplexPairsApart) {
  std::mt19937 random(45);
  std::uniform_real_distribution<double> value(-5, 5);
  for (int trial = 0; trial < 500; ++trial) {
    // (x - r0)(x - r1)(x^2 - 2ux + u^2 + v^2): two real roots and a complex pair.
    const double r0 = value(random), r1 = value(random), u = value(random), v = std::fabs(value(random)) + 0.5;
    const double m = u * u + v * v, s = r0 + r1, p = r0 * r1;
    const CQuarticRootPairs pairs = FactorQuartic(1, -(s + 2 * u), p + 2 * u * s + m, -(2 * u * p + m * s), m * p);
    const std::vector<double> found = RealRoots(pairs, 0);
    ASSERT_EQ(found.size(), 2u) << trial;
    EXPECT_NEAR(found[0], std::min(r0, r1), 1e-6) << trial;
    EXPECT_NEAR(found[1], std::max(r0, r1), 1e-6) << trial;
  }
}

TEST(PolynomialRoots, DiscriminantRoundsEachProductSeparately) {
  // Built without contraction: a fused b^2 - a c would see the exact square 1 + 2^-29 + 2^-60.
  const double above = 1.0 + std::ldexp(1.0, -30);
  // b^2 - a c with b^2 = above^2 rounding to 1 + 2^-29 and a c exactly that: D = 0, a double root.
  const double b = above;
  const double ac = above * above;  // rounded
  double x1 = 0, x2 = 0;
  EXPECT_EQ(SolveQuadratic(1.0, b, ac, 1e9, false, x1, x2), 1);
  EXPECT_EQ(x1, -b);
}

}  // namespace
