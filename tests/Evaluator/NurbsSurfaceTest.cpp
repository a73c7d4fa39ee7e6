#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Evaluator/EvaluatorLog.h"
#include "Evaluator/NurbsSurface.h"
#include "ExpectFailure.h"
#include "Runtime/Messages.h"

namespace {

// A bicubic-by-quadratic rational patch with uneven knots in both directions.
CNurbsSurface MakeRationalPatch() {
  const int K1 = 4, M1 = 3, K2 = 3, M2 = 2;
  std::vector<std::vector<double>> x(K1 + 1), y(K1 + 1), z(K1 + 1), w(K1 + 1);
  for (int i = 0; i <= K1; ++i)
    for (int j = 0; j <= K2; ++j) {
      x[i].push_back(i * 2.0 + 0.3 * j);
      y[i].push_back(j * 3.0 - 0.2 * i);
      z[i].push_back(std::sin(i + 2.0 * j));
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
      EXPECT_EQ(p, s.Evaluate(u, v));
      EXPECT_EQ(pu, du);
      EXPECT_EQ(pv, dv);
    }
}

TEST(NurbsSurface, CornersAreTheCornerControlPoints) {
  CNurbsSurface s = MakeRationalPatch();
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
  s.SetParameterRanges(0.0, 0.4, -1, 3);
  s.GetUBreakPoints(breaks);
  EXPECT_EQ(breaks, (std::vector<double>{0, 0.4}));
}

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
    EXPECT_EQ(log.Lines()[0].second,
              c.message == 5044 ? FormatResourceString(5044, 0, 1) : FormatResourceString(5060, 0));
  }
}

TEST(NurbsSurface, RangeCorrectionsWarnPerDirection) {
  CNurbsSurface s;
  s.SetSizes(1, 1, 1, 1, 1, 1);
  s.SetUniformKnots();
  CEvaluatorLogCapture log;
  s.SetParameterRanges(-1, 2, -1e-9, 3);
  EXPECT_EQ(s.URange(), CInterval(0, 1));
  EXPECT_EQ(s.VRange(), CInterval(0, 1));
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].second, FormatResourceString(5069, 0, -1.0, 0.0));
  EXPECT_EQ(log.Lines()[1].second, FormatResourceString(5070, 0, 2.0, 1.0));
  EXPECT_EQ(log.Lines()[2].second, FormatResourceString(5072, 0, 3.0, 1.0));
}

}  // namespace
