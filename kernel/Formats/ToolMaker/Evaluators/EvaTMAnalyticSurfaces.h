#pragma once
// ToolMaker planes, cylinders, cones and spheres from their three points: origin, axis step Point1 - Point0
// and radius vector Point2 - Point1. Cylinder, cone and sphere turn about Direction through Point0 with v in
// quarter turns; the sphere's u runs from the pole (0) over the equator (1) to the other pole (2).

#include "Evaluator/Nurbs/EvaRationalBSplineSurface.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/ToolMaker/Evaluators/AxisRotation.h"

class TMAxisEntity;

// What the four share: the vectors and the checks.
class EvaTMAxisSurface : public EvaSurface {
public:
  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;

protected:
  // The checks of the kinds that turn (8017 at `rangeLine` for an empty range).
  EvaTMAxisSurface(const CGeometryEvaluatorArgs& args, std::int32_t type, const char* source, int typeLine,
                   int rangeLine);
  CVector3d Foot(double u) const { return origin_ + axisStep_ * u; }

  CVector3d origin_;
  CVector3d axisStep_;
  CVector3d radial_;
  AxisRotation rotation_;
  bool turns_ = true;
  bool integerUBreaks_ = false;
};

class EvaTMPlane : public EvaTMAxisSurface {
public:
  explicit EvaTMPlane(const CGeometryEvaluatorArgs& args);
  CVector3d DerivativeU(double, double) override { return ApplyTransformToVector(axisStep_); }
  CVector3d DerivativeV(double, double) override { return ApplyTransformToVector(radial_); }
  CVector3d Evaluate(double u, double v) override {
    return ApplyTransformToPoint(origin_ + axisStep_ * u + radial_ * v);
  }
};

class EvaTMCylinder : public EvaTMAxisSurface {
public:
  explicit EvaTMCylinder(const CGeometryEvaluatorArgs& args);
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  CVector3d Evaluate(double u, double v) override;
};

class EvaTMCone : public EvaTMAxisSurface {
public:
  explicit EvaTMCone(const CGeometryEvaluatorArgs& args);
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  CVector3d Evaluate(double u, double v) override;
};

class EvaTMSphere : public EvaTMAxisSurface {
public:
  explicit EvaTMSphere(const CGeometryEvaluatorArgs& args);
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  CVector3d Evaluate(double u, double v) override;

private:
  // The turned meridian derivative (du) and the point's angle derivative.
  AxisPoint Derivatives(double u, double v, CVector3d& du);
};

class EvaTMNurbSurface : public EvaRationalBSplineSurface {
public:
  explicit EvaTMNurbSurface(const CGeometryEvaluatorArgs& args);
};

// Logs 5060 and refuses (8017) a knot sequence that decreases anywhere, rather than mending it.
void RequireNonDecreasingKnots(const std::vector<double>& knots, int record, const char* source);
