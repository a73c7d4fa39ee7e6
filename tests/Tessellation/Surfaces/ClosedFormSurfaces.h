#pragma once
// Surfaces with closed forms for the tessellation tests, evaluated without any database: a plane, a sphere
// patch, a cylinder quarter and a torus patch (the spline patches are in SplineSurfaces.h).

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Database/DatabaseTestSupport.h"
#include "SplineSurfaces.h"
#include "Tessellation/Evaluators/CurveTessellation.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"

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

// The net and the untrimmed grid tessellation of `surface` at the chordal tolerance `tolerance`, with budgets
// no test surface reaches; the tessellation's key.
inline CEntityKey TessellateUntrimmed(CEntityDatabase* db, EvaSurface& surface, double tolerance) {
  CTessTolerances tolerances;
  tolerances.Set(tolerance, -1, 0, 0.5, 0.5, -1, 0.3, 0.4, -1, -1);
  CSimpleNetSettings net;
  net.minParameterStep = 1e-7;
  net.maxNodesPerPatch = 100000;
  const CEntityKey netKey = CreateSimpleNet(db, surface, tolerances, net);
  CTrimSurfaceSettings settings;
  settings.tolerance = tolerance;
  settings.maxInsertions = 100000;
  return CreateUntrimmedSurfaceTessellation(db, surface, netKey, settings);
}

}  // namespace surface_testing
