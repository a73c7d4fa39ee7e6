#pragma once
// Evaluators of the toolkit's B-spline curves and surfaces on the kernel's rational B-spline evaluators.
// The class decides the knots: uniform (-p .. m + p) for the plain forms, piecewise Bezier, clamped uniform
// for the quasi-uniform form, or the stored distinct knots expanded by their multiplicities. Knots or
// weights no spline can use, and coordinate lists that do not match the control point counts, are refused
// with "Entity wrong type in evaluator."; a spline with no span is the base's "Bad input data.".

#include <limits>

#include "Evaluator/Nurbs/EvaRationalBSplineCurve.h"
#include "Evaluator/Nurbs/EvaRationalBSplineSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

struct GAXOKnots;
struct GAXOSurfaceKnots;
class CGAXOBSplineCurve;
class CGAXOBSplineSurface;

class EvaGAXOBSplineCurve : public EvaRationalBSplineCurve {
public:
  // Uniform knots, unit weights; the entity's closed flag 1 closes the curve.
  explicit EvaGAXOBSplineCurve(const CGeometryEvaluatorArgs& args);


protected:
  const CGAXOBSplineCurve& Curve() const { return *curve_; }
  // Replaces the uniform knots (and the unit weights when given) and takes the range from the knots.
  void TakeKnots(const GAXOKnots& knots, const std::vector<double>* weights, const char* source);

private:
  const CGAXOBSplineCurve* curve_;
};

class EvaGAXOBezierCurve : public EvaGAXOBSplineCurve {
public:
  explicit EvaGAXOBezierCurve(const CGeometryEvaluatorArgs& args);
};

class EvaGAXOQuasiUniformCurve : public EvaGAXOBSplineCurve {
public:
  explicit EvaGAXOQuasiUniformCurve(const CGeometryEvaluatorArgs& args);
};

class EvaGAXOBSplineCurveWithKnots : public EvaGAXOBSplineCurve {
public:
  explicit EvaGAXOBSplineCurveWithKnots(const CGeometryEvaluatorArgs& args);
};

class EvaGAXORationalBSplineCurveWithKnots : public EvaGAXOBSplineCurve {
public:
  explicit EvaGAXORationalBSplineCurveWithKnots(const CGeometryEvaluatorArgs& args);
};

class EvaGAXOBSplineSurface : public EvaRationalBSplineSurface {
public:
  // Uniform knots in both directions, unit weights.
  explicit EvaGAXOBSplineSurface(const CGeometryEvaluatorArgs& args);

  // Both derivatives, and a point asked at the same parameters, come from one basis evaluation: a normal
  // costs one spline evaluation, not two.
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;

protected:
  const CGAXOBSplineSurface& Surface() const { return *surface_; }
  void TakeKnots(const GAXOSurfaceKnots& knots, const std::vector<std::vector<double>>* weights,
                 const char* source);

private:
  void Differentiate(double u, double v);

  const CGAXOBSplineSurface* surface_;
  double cachedU_ = std::numeric_limits<double>::quiet_NaN();
  double cachedV_ = std::numeric_limits<double>::quiet_NaN();
  CVector3d point_, du_, dv_;
};

class EvaGAXOUniformSurface : public EvaGAXOBSplineSurface {
public:
  using EvaGAXOBSplineSurface::EvaGAXOBSplineSurface;
};

class EvaGAXOBSplineSurfaceWithKnots : public EvaGAXOBSplineSurface {
public:
  explicit EvaGAXOBSplineSurfaceWithKnots(const CGeometryEvaluatorArgs& args);
};

class EvaGAXORationalBSplineSurfaceWithKnots : public EvaGAXOBSplineSurface {
public:
  explicit EvaGAXORationalBSplineSurfaceWithKnots(const CGeometryEvaluatorArgs& args);
};
