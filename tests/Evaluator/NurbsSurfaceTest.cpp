/*
 * Tests NURBS surfaces in the same way in both directions at once: against central differences,
 * the tensor product of Bernstein polynomials, an exact cylinder and known corner points. Sizes
 * are set first, then control points, knots and weights, and the ranges last. Control points come
 * either as grids indexed [i][j], with i along u and j along v, or as flat arrays. The last two
 * tests check refused input and corrected ranges together with what each one logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Evaluator/EvaluatorLog.h"
#include "Evaluator/Nurbs/NurbsSurface.h"
#include "ExpectFailure.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

// A bicubic-by-quadratic rational patch with uneven knots in both directions.
CNurbsSurface MakeRationalPatch() {
  // Five control points of degree 3 along u and four of degree 2 along v. Sizes, degrees and
  // ranges all differ between the directions, so a mix-up of u and v shows in the results.
  const int K1 = 4, M1 = 3, K2 = 3, M2 = 2;
  std::vector<std::vector<double>> x(K1 + 1), y(K1 + 1), z(K1 + 1), w(K1 + 1);
  for (int i = 0; i <= K1; ++i)
    for (int j = 0; j <= K2; ++j) {
      x[i].push_back(i * 2.0 + 0.3 * j);
      y[i].push_back(j * 3.0 - 0.2 * i);
      z[i].push_back(std::sin(i + 2.0 * j));
      // The weights cycle through 1, 1.25 and 1.5, so neighbours differ along both i and j and the
      // surface is truly rational.
      w[i].push_back(1.0 + 0.25 * ((i + j) % 3));
    }
  CNurbsSurface surface;
  surface.SetSizes(K1, M1, K1 - M1 + 1, K2, M2, K2 - M2 + 1);
  surface.SetControlPointGrid(x, y, z);
  surface.SetKnots(CKnotVector({0, 0, 0, 0, 0.4, 2, 2, 2, 2}, -3), CKnotVector({-1, -1, -1, 0.5, 3, 3, 3}, -2));
  surface.SetWeightGrid(false, w);
  surface.SetFullParameterRanges();
  return surface;
}

TEST(NurbsSurface, DerivativesAgreeWithCentralDifferences) {
  CNurbsSurface s = MakeRationalPatch();
  const double h = 1e-6;
  // The samples stay more than h away from the interior knots 0.4 in u and 0.5 in v, but 0.41 and
  // 0.51 lie just past them to test the choice of span.
  for (double u : {0.05, 0.3, 0.41, 1.2, 1.95})
    for (double v : {-0.9, 0.2, 0.51, 2.5}) {
      const CVector3d du = s.DerivativeU(u, v);
      const CVector3d dv = s.DerivativeV(u, v);
      const CVector3d fu = (s.Evaluate(u + h, v) - s.Evaluate(u - h, v)) / (2 * h);
      const CVector3d fv = (s.Evaluate(u, v + h) - s.Evaluate(u, v - h)) / (2 * h);
      EXPECT_NEAR(du.x, fu.x, 1e-5);
      EXPECT_NEAR(du.y, fu.y, 1e-5);
      EXPECT_NEAR(du.z, fu.z, 1e-5);
      EXPECT_NEAR(dv.x, fv.x, 1e-5);
      EXPECT_NEAR(dv.y, fv.y, 1e-5);
      EXPECT_NEAR(dv.z, fv.z, 1e-5);
      CVector3d p, pu, pv;
      s.EvaluateWithDerivatives(u, v, p, pu, pv);
      // The combined evaluation must give the very values of the separate calls, so these
      // comparisons allow no tolerance.
      EXPECT_EQ(p, s.Evaluate(u, v));
      EXPECT_EQ(pu, du);
      EXPECT_EQ(pv, dv);
    }
}

// The value is the binomial coefficient times t^i (1 - t)^(n - i); for n = 3, i = 1, t = 0.5 it is
// 3 * 0.5 * 0.25 = 0.375.
double Bernstein(int n, int i, double t) {
  return std::tgamma(n + 1) / (std::tgamma(i + 1) * std::tgamma(n - i + 1)) * std::pow(t, i) *
         std::pow(1 - t, n - i);
}

TEST(NurbsSurface, BezierPatchEqualsTheTensorBernsteinForm) {
  const int M1 = 3, M2 = 2;
  std::vector<std::vector<double>> x(M1 + 1), y(M1 + 1), z(M1 + 1);
  for (int i = 0; i <= M1; ++i)
    for (int j = 0; j <= M2; ++j) {
      x[i].push_back(i * 1.5 + 0.2 * j);
      y[i].push_back(j * 2.0 + std::cos(i));
      z[i].push_back(std::sin(i * 1.3 + j));
    }
  CNurbsSurface s;
  s.SetSizes(M1, M1, 1, M2, M2, 1);
  s.SetControlPointGrid(x, y, z);
  // One Bezier piece per direction: the arguments are degree, one span and the last control point
  // index, which equals the degree.
  s.SetKnots(MakeBezierKnots(M1, 1, M1), MakeBezierKnots(M2, 1, M2));
  s.SetUnitWeights();
  s.SetFullParameterRanges();
  for (double u : {0.0, 0.17, 0.5, 0.83, 1.0})
    for (double v : {0.0, 0.29, 0.64, 1.0}) {
      CVector3d expected;
      for (int i = 0; i <= M1; ++i)
        for (int j = 0; j <= M2; ++j) {
          // The basis of a patch is the product of one polynomial in u and one in v, and the unit
          // weights make the denominator 1.
          const double b = Bernstein(M1, i, u) * Bernstein(M2, j, v);
          expected = expected + CVector3d(x[i][j], y[i][j], z[i][j]) * b;
        }
      const CVector3d p = s.Evaluate(u, v);
      EXPECT_NEAR(p.x, expected.x, 1e-12) << u << " " << v;
      EXPECT_NEAR(p.y, expected.y, 1e-12) << u << " " << v;
      EXPECT_NEAR(p.z, expected.z, 1e-12) << u << " " << v;
    }
}

// A rational quadratic full circle of radius 4 in u swept linearly along z in v: every point lies on the
// cylinder.
TEST(NurbsSurface, RationalCylinderLiesOnItsRadius) {
  const double r = 4.0, s2 = std::sqrt(0.5);
  const double unit[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  std::vector<std::vector<double>> x(9), y(9), z(9), w(9);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 2; ++j) {
      x[i].push_back(r * unit[i][0]);
      y[i].push_back(r * unit[i][1]);
      z[i].push_back(j * 10.0);
      // The weight depends on i alone, so it cancels along v. That keeps z linear, z = 10 v, while
      // the circle in u stays exact.
      w[i].push_back(i % 2 ? s2 : 1.0);
    }
  CNurbsSurface s;
  s.SetSizes(8, 2, 7, 1, 1, 1);
  s.SetControlPointGrid(x, y, z);
  s.SetKnots(CKnotVector({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, -2), MakeBezierKnots(1, 1, 1));
  s.SetWeightGrid(false, w);
  s.SetFullParameterRanges();
  for (int k = 0; k <= 200; ++k)
    for (double v : {0.0, 0.3, 1.0}) {
      const CVector3d p = s.Evaluate(k / 200.0, v);
      EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-12) << k;
      EXPECT_NEAR(p.z, 10.0 * v, 1e-12);
    }
}

TEST(NurbsSurface, CornersAreTheCornerControlPoints) {
  CNurbsSurface s = MakeRationalPatch();
  // The far ends of both ranges meet control point (4, 3), which is x = 8 + 0.9 and y = 9 - 0.8.
  // Its weight of 1.25 cancels, as no other point contributes there.
  const CVector3d far = s.Evaluate(2.0, 3.0);
  EXPECT_NEAR(far.x, 4 * 2.0 + 0.9, 1e-12);
  EXPECT_NEAR(far.y, 9.0 - 0.8, 1e-12);
  const CVector3d near = s.Evaluate(0.0, -1.0);
  EXPECT_NEAR(near.x, 0.0, 1e-12);
  EXPECT_NEAR(near.z, 0.0, 1e-12);
}

TEST(NurbsSurface, FlatArraysUseTheVIndexFastest) {
  // A bilinear patch: (i, j) at i * 2 + j.
  const double x[] = {0, 0, 1, 1}, y[] = {0, 1, 0, 1}, z[] = {0, 0, 0, 4};
  CNurbsSurface s;
  s.SetSizes(1, 1, 1, 1, 1, 1);
  s.SetControlPoints(x, y, z);
  s.SetUniformKnots();
  s.SetUnitWeights();
  s.SetFullParameterRanges();
  EXPECT_EQ(s.URange(), CInterval(0, 1));
  // (1, 0) is flat index 2, which holds the point (1, 0, 0). With the u index fastest it would be
  // index 1 and give (0, 1, 0).
  EXPECT_EQ(s.Evaluate(1, 0), CVector3d(1, 0, 0));
  EXPECT_EQ(s.Evaluate(0.5, 0.5), CVector3d(0.5, 0.5, 1));
}

TEST(NurbsSurface, BreakPointsEndAtTheRangeEndOnce) {
  CNurbsSurface s = MakeRationalPatch();
  std::vector<double> breaks;
  EXPECT_EQ(s.GetUBreakPoints(breaks), 3);
  EXPECT_EQ(breaks, (std::vector<double>{0, 0.4, 2}));
  EXPECT_EQ(s.GetVBreakPoints(breaks), 3);
  EXPECT_EQ(breaks, (std::vector<double>{-1, 0.5, 3}));
  // The new u range ends exactly on the interior knot 0.4, which must not be listed both as a knot
  // and as the range end.
  s.SetParameterRanges(0.0, 0.4, -1, 3);
  s.GetUBreakPoints(breaks);
  EXPECT_EQ(breaks, (std::vector<double>{0, 0.4}));
}

// With these sizes each direction needs four knots. Falling knots in v and a missing knot in u are
// refused with the same message, while an empty or reversed range fails without logging anything.
TEST(NurbsSurface, RefusalsLogTheirMessages) {
  struct Case {
    const char* name;
    int message;  // 0: nothing logged
    int line;
    std::function<void(CNurbsSurface&)> action;
  };
  const std::vector<double> zeroWeight = {1, 1, 0, 1};
  const Case cases[] = {
      {"zero weight", 5044, 214, [&](CNurbsSurface& s) { s.SetWeights(false, zeroWeight); }},
      {"knots decrease throughout", 5060, 153,
       [](CNurbsSurface& s) { s.SetKnots(CKnotVector({0, 0, 1, 1}, -1), CKnotVector({3, 2, 1, 0}, -1)); }},
      {"too few knots", 5060, 153,
       [](CNurbsSurface& s) { s.SetKnots(CKnotVector({0, 0, 1}, -1), CKnotVector({0, 0, 1, 1}, -1)); }},
      {"empty u range", 0, 305, [](CNurbsSurface& s) {
         // The knots are set first so that the range itself is what gets refused.
         s.SetUniformKnots();
         s.SetParameterRanges(0.5, 0.5, 0, 1);
       }},
      {"reversed v range", 0, 320, [](CNurbsSurface& s) {
         s.SetUniformKnots();
         s.SetParameterRanges(0, 1, 0.7, 0.2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CNurbsSurface s;
    s.SetSizes(1, 1, 1, 1, 1, 1);
    CEvaluatorLogCapture log;
    ExpectSourceFailure([&] { c.action(s); }, 8017, c.line);
    if (c.message == 0) {
      EXPECT_TRUE(log.Lines().empty());
      continue;
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].first, EvaluatorLogSeverity::Error);
    // The weight message also carries the number of bad weights, here 1.
    EXPECT_EQ(log.Lines()[0].second, c.message == 5044
                                         ? FormatResourceString(MessageId::ParameterRecordRationalBSpline, 0, 1)
                                         : FormatResourceString(MessageId::DecreasingKnots, 0));
  }
}

TEST(NurbsSurface, RangeCorrectionsWarnPerDirection) {
  CNurbsSurface s;
  s.SetSizes(1, 1, 1, 1, 1, 1);
  s.SetUniformKnots();
  CEvaluatorLogCapture log;
  // All four ends lie outside [0, 1] and are corrected, but -1e-9 is close enough to pass in
  // silence, which leaves three warnings. They come in the order u start, u end, v end.
  s.SetParameterRanges(-1, 2, -1e-9, 3);
  EXPECT_EQ(s.URange(), CInterval(0, 1));
  EXPECT_EQ(s.VRange(), CInterval(0, 1));
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].second, FormatResourceString(MessageId::ParameterRecordRationalBSpline5069, 0, -1.0, 0.0));
  EXPECT_EQ(log.Lines()[1].second, FormatResourceString(MessageId::ParameterRecordRationalBSpline5070, 0, 2.0, 1.0));
  EXPECT_EQ(log.Lines()[2].second, FormatResourceString(MessageId::ParameterRecordRationalBSpline5072, 0, 3.0, 1.0));
}

}  // namespace
