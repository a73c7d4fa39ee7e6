#pragma once
// The surfaces the trimming fuzz targets trim, each over the unit box of (u, v): a 10 x 10 plane, a cylinder of
// radius 5 closed in u (its seam at u = 0 and 1) and a half cone that runs into a pole at v = 1.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Evaluator/EvaSurface.h"

class UnitBoxSurface : public EvaSurface {
public:
  using Point = std::function<CVector3d(double, double)>;
  explicit UnitBoxSurface(Point point)
      : EvaSurface(nullptr, CEntityKey(), CEntityKey(), 0, 0, CEntityKey()), point_(std::move(point)) {
    SetParameterRanges(CInterval{0, 1}, CInterval{0, 1});
  }
  int GetUBreakPoints(std::vector<double>& b) override {
    b = {0, 1};
    return 2;
  }
  int GetVBreakPoints(std::vector<double>& b) override {
    b = {0, 1};
    return 2;
  }
  CVector3d Evaluate(double u, double v) override { return point_(u, v); }
  CVector3d DerivativeU(double u, double v) override { return (point_(u + 1e-6, v) - point_(u - 1e-6, v)) / 2e-6; }
  CVector3d DerivativeV(double u, double v) override { return (point_(u, v + 1e-6) - point_(u, v - 1e-6)) / 2e-6; }

private:
  Point point_;
};

// 0 the plane, 1 the closed cylinder, anything else the cone.
inline std::unique_ptr<UnitBoxSurface> MakeUnitBoxSurface(int kind) {
  constexpr double kPi = 3.14159265358979323846;
  switch (kind) {
    case 0: return std::make_unique<UnitBoxSurface>([](double u, double v) { return CVector3d(10 * u, 10 * v, 0); });
    case 1:
      return std::make_unique<UnitBoxSurface>([](double u, double v) {
        return CVector3d(5 * std::cos(2 * kPi * u), 5 * std::sin(2 * kPi * u), 10 * v);
      });
    default:
      return std::make_unique<UnitBoxSurface>([](double u, double v) {
        return CVector3d(5 * (1 - v) * std::cos(kPi * u), 5 * (1 - v) * std::sin(kPi * u), 10 * v);
      });
  }
}
