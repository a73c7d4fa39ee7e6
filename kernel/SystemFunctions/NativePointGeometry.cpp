// Points as three reals: coordinate access, distances and products, and the cubic that post-processors use in
// place of an arc in a vertical plane, with its check against the circle.

#include <algorithm>
#include <cmath>

#include "Runtime/NumericHelpers.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

CVector3d ReadPoint(CMacroProgram& program, int index) {
  const CMacroList& list = PointArgument(program, index, 3);
  return {list.GetReal(0), list.GetReal(1), list.GetReal(2)};
}

void GetCoordinate(CMacroProgram& program, CMacroList* result, int coordinate) {
  SetResult(result, PointArgument(program, 0, coordinate + 1).GetReal(coordinate));
}

// Writes into the caller's variable although the parameter is const. A shorter point is first padded with
// zeros, so that the coordinate written lands where a reader expects it.
void SetCoordinate(CMacroProgram& program, int coordinate) {
  CMacroList& point = program.GetArgument(0);
  program.Require(point.GetBase() == CMacroType::Point);
  const double value = RealArgument(program, 1);
  std::vector<double>& reals = point.Reals();
  if (reals.size() < static_cast<std::size_t>(coordinate + 1)) reals.resize(static_cast<std::size_t>(coordinate + 1), 0.0);
  reals[static_cast<std::size_t>(coordinate)] = value;
}

struct SplineCoefficients {
  CVector3d k3, k2, k1;
};

SplineCoefficients DeriveSpline(const CVector3d& start, const CVector3d& end, const CVector3d& centre, double radius) {
  const CVector3d s = start - centre, e = end - centre;
  const CVector3d n = CrossProduct(s, e);
  CVector3d d(-n.y, n.x, 0.0);
  double length = std::sqrt(d.Dot(d));
  if (length == 0.0) length = 1.0;
  d = d / length;
  const double hS = s.Dot(d), vS = s.z, hE = e.Dot(d), vE = e.z;
  // The point at t = k is put on the circle; the literal is what stored post-processor output was made with.
  const double k = 0.33333333;
  const double x0 = hE + (3.0 * (hS - hE) + 2.0 * (hE - hS) * k) * k * k;
  const double z0 = vE + (3.0 * (vS - vE) + 2.0 * (vE - vS) * k) * k * k;
  const double y0 = vE * k - (2.0 * vE + vS) * k * k + (vS + vE) * k * k * k;
  const double w0 = -hE * k + (2.0 * hE + hS) * k * k - (hE + hS) * k * k * k;
  const double p = x0 * y0 + z0 * w0, q = y0 * y0 + w0 * w0;
  const double lambda = (SafeSqrt(p * p - q * (x0 * x0 + z0 * z0 - radius * radius)) - p) / q;
  const CVector3d up(0.0, 0.0, 1.0);
  SplineCoefficients spline;
  spline.k1 = d * (lambda * vE) + up * (-lambda * hE);
  spline.k2 = d * (3.0 * (hS - hE) - lambda * (2.0 * vE + vS)) + up * (3.0 * (vS - vE) + lambda * (2.0 * hE + hS));
  spline.k3 = d * (2.0 * (hE - hS) + lambda * (vS + vE)) + up * (2.0 * (vE - vS) - lambda * (hE + hS));
  return spline;
}

}  // namespace

void Native_GetXPosition(CMacroProgram& program, CMacroList* result) { GetCoordinate(program, result, 0); }
void Native_GetYPosition(CMacroProgram& program, CMacroList* result) { GetCoordinate(program, result, 1); }
void Native_GetZPosition(CMacroProgram& program, CMacroList* result) { GetCoordinate(program, result, 2); }
void Native_SetXPosition(CMacroProgram& program, CMacroList*) { SetCoordinate(program, 0); }
void Native_SetYPosition(CMacroProgram& program, CMacroList*) { SetCoordinate(program, 1); }
void Native_SetZPosition(CMacroProgram& program, CMacroList*) { SetCoordinate(program, 2); }

void Native_GetMaxToolHolderDiameter(CMacroProgram& program, CMacroList* result) {
  const std::vector<double>& values = ListArgument(program, 0, CMacroType::Real).Reals();
  double largest = 0.0;
  for (std::size_t i = 0; i < values.size(); i += 2) largest = std::max(largest, values[i]);
  SetResult(result, largest);
}

void Native_Distance(CMacroProgram& program, CMacroList* result) {
  const CVector3d delta = ReadPoint(program, 0) - ReadPoint(program, 1);
  SetResult(result, std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z));
}

void Native_Offset(CMacroProgram& program, CMacroList* result) {
  const CVector3d point = ReadPoint(program, 0);
  const double distance = RealArgument(program, 1);
  SetPointResult(result, point + CVector3d(distance, distance, distance));
}

void Native_DotProd(CMacroProgram& program, CMacroList* result) {
  const CVector3d a = ReadPoint(program, 0), b = ReadPoint(program, 1);
  SetResult(result, a.x * b.x + a.y * b.y + a.z * b.z);
}

// Declared as real, but macros use its three components as a list of reals.
void Native_CrossProd(CMacroProgram& program, CMacroList* result) {
  const CVector3d a = ReadPoint(program, 0), b = ReadPoint(program, 1);
  SetRealsResult(result, {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
}

void Native_DeriveVArcSpline(CMacroProgram& program, CMacroList*) {
  const CVector3d start = ReadPoint(program, 0), end = ReadPoint(program, 1), centre = ReadPoint(program, 2);
  const double radius = RealArgument(program, 3);
  BoolArgument(program, 4);
  const SplineCoefficients spline = DeriveSpline(start, end, centre, radius);
  // Out-parameters hold only the new coefficients, whatever the variables held before.
  SetPointOut(program, 5, spline.k3);
  SetPointOut(program, 6, spline.k2);
  SetPointOut(program, 7, spline.k1);
}

void Native_CalcSplineError(CMacroProgram& program, CMacroList* result) {
  const CVector3d k3 = ReadPoint(program, 0), k2 = ReadPoint(program, 1), k1 = ReadPoint(program, 2);
  ReadPoint(program, 3);
  const CVector3d end = ReadPoint(program, 4), centre = ReadPoint(program, 5);
  const double radius = RealArgument(program, 6);
  const int iterations = IntArgument(program, 7);
  const bool linearise = BoolArgument(program, 8);
  const CMacroFunctionHandle goTo = linearise ? program.FindFunction(u"ppGoto") : CMacroFunctionHandle();
  double largest = 0.0;
  // No steps means only the end point: dividing by zero would give no point at all.
  for (int i = iterations; i >= 0; --i) {
    const double t = iterations == 0 ? 0.0 : static_cast<double>(i) / iterations;
    const CVector3d point = ((k3 * t + k2) * t + k1) * t + end;
    const CVector3d fromCentre = point - centre;
    largest = std::max(largest, std::sqrt(fromCentre.Dot(fromCentre)) - radius);
    if (goTo) {
      CMacroList argument(CMacroType::Point, false);
      argument.AddPoint(point.x, point.y, point.z);
      CMacroList* arguments[] = {&argument};
      // A refused call has logged why; the distance is measured all the same.
      static_cast<void>(program.CallFunctionHandle(goTo, nullptr, arguments));
    }
  }
  SetResult(result, largest);
}
