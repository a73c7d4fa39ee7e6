#pragma once
// Surfaces with closed forms for the tessellation tests, evaluated without any database: a plane, a sphere
// patch, a cylinder quarter, a torus patch, and a rational bicubic patch (through the kernel's spline
// evaluation) whose rows are exact quarter circles; its closed form is written here independently.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/NurbsSurface.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Database/DatabaseTestSupport.h"

namespace surface_testing {

constexpr double kPi = 3.14159265358979323846;

// Point and partial derivatives of (u, v), with the break values of each direction.
class ClosedFormSurface : public EvaSurface {
public:
  using Point = std::function<CVector3d(double, double)>;
  ClosedFormSurface(CInterval u, CInterval v, Point point, std::vector<double> uBreaks = {},
                    std::vector<double> vBreaks = {})
      : EvaSurface(nullptr, CEntityKey(), CEntityKey(), 0, 0, CEntityKey()),
        uBreaks(std::move(uBreaks)),
        vBreaks(std::move(vBreaks)),
        point_(std::move(point)) {
    SetParameterRanges(u, v);
    if (this->uBreaks.empty()) this->uBreaks = {u.lo, u.hi};
    if (this->vBreaks.empty()) this->vBreaks = {v.lo, v.hi};
  }
  int GetUBreakPoints(std::vector<double>& b) override {
    b = uBreaks;
    return static_cast<int>(b.size());
  }
  int GetVBreakPoints(std::vector<double>& b) override {
    b = vBreaks;
    return static_cast<int>(b.size());
  }
  CVector3d Evaluate(double u, double v) override {
    ++evaluations;
    return point_(u, v);
  }
  CVector3d DerivativeU(double u, double v) override {
    const double h = 1e-6;
    return (point_(u + h, v) - point_(u - h, v)) / (2 * h);
  }
  CVector3d DerivativeV(double u, double v) override {
    const double h = 1e-6;
    return (point_(u, v + h) - point_(u, v - h)) / (2 * h);
  }
  // The closed form itself, outside the evaluator's counting.
  CVector3d Exact(double u, double v) const { return point_(u, v); }

  long evaluations = 0;
  // What the surface reports; empty reports none.
  std::vector<double> uBreaks, vBreaks;

private:
  Point point_;
};

inline std::unique_ptr<ClosedFormSurface> Plane(double size = 10) {
  return std::make_unique<ClosedFormSurface>(CInterval{0, 1}, CInterval{0, 1}, [size](double u, double v) {
    return CVector3d(u * size, v * size, 0);
  });
}

inline std::unique_ptr<ClosedFormSurface> SpherePatch(double r = 10) {
  return std::make_unique<ClosedFormSurface>(CInterval{0, kPi / 2}, CInterval{0, kPi / 3}, [r](double u, double v) {
    return CVector3d(r * std::cos(v) * std::cos(u), r * std::cos(v) * std::sin(u), r * std::sin(v));
  });
}

inline std::unique_ptr<ClosedFormSurface> CylinderQuarter(double r = 10, double h = 10) {
  return std::make_unique<ClosedFormSurface>(CInterval{0, kPi / 2}, CInterval{0, h}, [r](double u, double v) {
    return CVector3d(r * std::cos(u), r * std::sin(u), v);
  });
}

inline std::unique_ptr<ClosedFormSurface> TorusPatch(double R = 20, double r = 5) {
  return std::make_unique<ClosedFormSurface>(CInterval{0, kPi / 2}, CInterval{0, kPi}, [R, r](double u, double v) {
    return CVector3d((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v));
  });
}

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

inline std::unique_ptr<SplineSurface> RationalArcPatch() {
  std::vector<CVector3d> p;
  std::vector<double> w;
  RationalCubicArc(p, w);
  std::vector<std::vector<CVector3d>> grid(4);
  std::vector<std::vector<double>> weights(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      CVector3d q = p[static_cast<std::size_t>(i)];
      q.z = 10.0 * j / 3;
      grid[static_cast<std::size_t>(i)].push_back(q);
      weights[static_cast<std::size_t>(i)].push_back(w[static_cast<std::size_t>(i)]);
    }
  return std::make_unique<SplineSurface>(BezierPatch(grid, weights));
}

// A database whose log lines the test reads.
struct LoggedDatabase {
  LoggedDatabase() {
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&lines);
    db->SetLogSink(std::move(sink));
  }
  CEntityDatabase* get() { return db.get(); }
  int CountContaining(const char* text) const {
    int n = 0;
    for (const auto& line : lines.Lines())
      if (line.text.ToUtf8().find(text) != std::string::npos) ++n;
    return n;
  }
  CLogLineCollector lines;
  testing_support::TestDatabase db;
};

}  // namespace surface_testing
