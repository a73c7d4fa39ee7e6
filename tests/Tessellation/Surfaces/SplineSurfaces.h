#pragma once
// Spline surfaces through the kernel's spline evaluation, without any database, for the tessellation tests and
// benchmarks: a rational bicubic patch whose rows are exact quarter circles (its closed form written here
// independently) and a bicubic freeform of many spans.

#include <cmath>
#include <memory>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/Nurbs/NurbsSurface.h"

namespace surface_testing {

// The quarter circle of radius 10 in the xy plane as a rational cubic (a quadratic arc raised by one degree),
// extruded 10 along z by a cubic in v.
constexpr double kArcRadius = 10.0;
inline const double kQuadraticMiddleWeight = std::sqrt(0.5);
inline void RationalCubicArc(std::vector<CVector3d>& points, std::vector<double>& weights) {
  const double w = kQuadraticMiddleWeight;
  const CVector3d P0(kArcRadius, 0, 0), P1(kArcRadius, kArcRadius, 0), P2(0, kArcRadius, 0);
  const double w1 = (1 + 2 * w) / 3;
  weights = {1, w1, w1, 1};
  points = {P0, (P0 + P1 * (2 * w)) / (3 * w1), (P1 * (2 * w) + P2) / (3 * w1), P2};
}

// The rational cubic arc by de Casteljau in homogeneous coordinates, at z = 10 v.
inline CVector3d ExactArcPatch(double u, double v) {
  std::vector<CVector3d> p;
  std::vector<double> w;
  RationalCubicArc(p, w);
  CVector3d h[4];
  double hw[4];
  for (int i = 0; i < 4; ++i) h[i] = p[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(i)], hw[i] = w[static_cast<std::size_t>(i)];
  for (int r = 1; r < 4; ++r)
    for (int i = 0; i + r < 4; ++i) {
      h[i] = h[i] * (1 - u) + h[i + 1] * u;
      hw[i] = hw[i] * (1 - u) + hw[i + 1] * u;
    }
  const CVector3d xy = h[0] / hw[0];
  return {xy.x, xy.y, 10 * v};
}

// A spline surface through the kernel's evaluation.
class SplineSurface : public EvaSurface {
public:
  explicit SplineSurface(CNurbsSurface spline)
      : EvaSurface(nullptr, CEntityKey(), CEntityKey(), 0, 0, CEntityKey()), spline_(std::move(spline)) {
    SetParameterRanges(spline_.URange(), spline_.VRange());
  }
  int GetUBreakPoints(std::vector<double>& b) override { return spline_.GetUBreakPoints(b); }
  int GetVBreakPoints(std::vector<double>& b) override { return spline_.GetVBreakPoints(b); }
  CVector3d Evaluate(double u, double v) override {
    ++evaluations;
    return spline_.Evaluate(u, v);
  }
  CVector3d DerivativeU(double u, double v) override { return spline_.DerivativeU(u, v); }
  CVector3d DerivativeV(double u, double v) override { return spline_.DerivativeV(u, v); }

  long evaluations = 0;

private:
  CNurbsSurface spline_;
};

// Control points in u-major order with v fastest, as the spline stores them.
inline CNurbsSurface BezierPatch(const std::vector<std::vector<CVector3d>>& grid,
                                 const std::vector<std::vector<double>>& weights) {
  CNurbsSurface s;
  const int ku = static_cast<int>(grid.size()) - 1, kv = static_cast<int>(grid[0].size()) - 1;
  s.SetSizes(ku, ku, 1, kv, kv, 1);
  std::vector<std::vector<double>> x, y, z;
  for (const auto& row : grid) {
    x.emplace_back(), y.emplace_back(), z.emplace_back();
    for (const CVector3d& p : row) x.back().push_back(p.x), y.back().push_back(p.y), z.back().push_back(p.z);
  }
  s.SetControlPointGrid(x, y, z);
  std::vector<double> uk(static_cast<std::size_t>(2 * ku + 2)), vk(static_cast<std::size_t>(2 * kv + 2));
  for (std::size_t i = 0; i < uk.size(); ++i) uk[i] = i < uk.size() / 2 ? 0 : 1;
  for (std::size_t i = 0; i < vk.size(); ++i) vk[i] = i < vk.size() / 2 ? 0 : 1;
  s.SetKnots(CKnotVector(uk, -ku), CKnotVector(vk, -kv));
  s.SetWeightGrid(false, weights);
  s.SetFullParameterRanges();
  return s;
}

// A bicubic spline's data: control points and weights by u row, v fastest, and the two knot vectors (first
// index -3). Peer tests build the same surface from it in another library.
struct SplineGrid {
  std::vector<std::vector<CVector3d>> poles;
  std::vector<std::vector<double>> weights;
  CKnotVector u, v;
  bool polynomial = false;
};

inline CNurbsSurface SplineOf(const SplineGrid& g) {
  CNurbsSurface s;
  const int ku = static_cast<int>(g.poles.size()) - 1, kv = static_cast<int>(g.poles[0].size()) - 1;
  s.SetSizes(ku, 3, ku - 2, kv, 3, kv - 2);
  std::vector<std::vector<double>> x, y, z;
  for (const auto& row : g.poles) {
    x.emplace_back(), y.emplace_back(), z.emplace_back();
    for (const CVector3d& p : row) x.back().push_back(p.x), y.back().push_back(p.y), z.back().push_back(p.z);
  }
  s.SetControlPointGrid(x, y, z);
  s.SetKnots(g.u, g.v);
  s.SetWeightGrid(g.polynomial, g.weights);
  s.SetFullParameterRanges();
  return s;
}

// The quarter circle rows of RationalCubicArc, ten apart in z: a single rational bicubic span.
inline SplineGrid ArcPatchGrid() {
  std::vector<CVector3d> p;
  std::vector<double> w;
  RationalCubicArc(p, w);
  SplineGrid g;
  g.poles.resize(4);
  g.weights.resize(4);
  for (std::size_t i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      CVector3d q = p[i];
      q.z = 10.0 * j / 3;
      g.poles[i].push_back(q);
      g.weights[i].push_back(w[i]);
    }
  const std::vector<double> bezier = {0, 0, 0, 0, 1, 1, 1, 1};
  g.u = CKnotVector(bezier, -3);
  g.v = CKnotVector(bezier, -3);
  return g;
}

// spans x spans cubic spans over a wavy sheet 5 mm apart per control point, uniform unclamped knots.
inline SplineGrid FreeformGrid(int spans) {
  SplineGrid g;
  const int k = spans + 2;
  g.poles.resize(static_cast<std::size_t>(k + 1));
  g.weights.resize(static_cast<std::size_t>(k + 1));
  for (int i = 0; i <= k; ++i)
    for (int j = 0; j <= k; ++j) {
      g.poles[static_cast<std::size_t>(i)].push_back({5.0 * i, 5.0 * j, 8 * std::sin(0.7 * i) * std::cos(0.5 * j)});
      g.weights[static_cast<std::size_t>(i)].push_back(1.0);
    }
  std::vector<double> uniform;
  for (int i = -3; i <= spans + 3; ++i) uniform.push_back(i);
  g.u = CKnotVector(uniform, -3);
  g.v = CKnotVector(uniform, -3);
  return g;
}

inline std::unique_ptr<SplineSurface> RationalArcPatch() {
  return std::make_unique<SplineSurface>(SplineOf(ArcPatchGrid()));
}

inline std::unique_ptr<SplineSurface> Freeform(int spans) {
  return std::make_unique<SplineSurface>(SplineOf(FreeformGrid(spans)));
}

}  // namespace surface_testing
