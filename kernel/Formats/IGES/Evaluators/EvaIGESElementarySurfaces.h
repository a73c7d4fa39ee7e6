#pragma once
// Evaluates the IGES sphere (158) and the elementary surfaces 190-198. Except for the sphere, these have no
// parameterisation in the file: each evaluator builds a frame (U, W, A) from the axis and the reference
// direction, measures angles in degrees (derivatives per radian) and fits its ranges to the curves on it.

#include "Evaluator/EvaPoint.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class IGESElementarySurface;

// The continuous angle in degrees of local point p1 after p0 on one curve: the turn count k goes up or down a
// turn where the curve crosses the seam, cheaper in the sense the points turn.
double UnwrapAngleDegrees(const CVector2d& p0, double& k, const CVector2d& p1);

class EvaIGESSphere : public EvaSphere {
public:
  explicit EvaIGESSphere(const CGeometryEvaluatorArgs& args);
};

class EvaIGESPlaneSurface : public EvaPlaneCommon {
public:
  explicit EvaIGESPlaneSurface(const CGeometryEvaluatorArgs& args);

private:
  EvaluatorHolder<EvaCurve> location_;
};

// Cylinder and cone: u the angle about the axis from U in degrees, v the distance along the axis; the radius
// grows by the slope t (0 for the cylinder) per unit of v.
class EvaRightConicalSurfaceCommon : public EvaUnParametricAxialSurface {
public:
  explicit EvaRightConicalSurfaceCommon(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  double ParameterU(const CVector3d& previous, double& turns, const CVector3d& p) override;
  double ParameterV(const CVector3d& previous, double& turns, const CVector3d& p) override;
  // Its own axis and radii: a full or partial cylinder, or a cone when its slope is at least the tolerance.
  int RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result) override;

  const CVector3d& UAxis() const { return u_; }
  const CVector3d& WAxis() const { return w_; }

protected:
  const IGESElementarySurface* surface_ = nullptr;
  EvaluatorHolder<EvaCurve> location_;
  CVector3d origin_, axis_, u_, w_;
  double radius_ = 0.0, slope_ = 0.0;
};

class EvaIGESRightCircularCylindricalSurface : public EvaRightConicalSurfaceCommon {
public:
  explicit EvaIGESRightCircularCylindricalSurface(const CGeometryEvaluatorArgs& args);
};

class EvaIGESRightCircularConicalSurface : public EvaRightConicalSurfaceCommon {
public:
  explicit EvaIGESRightCircularConicalSurface(const CGeometryEvaluatorArgs& args);
};

// u the longitude about the axis from U, v the latitude, in degrees. Form 0 chooses its axis so that the
// curves on it lie near its equator.
class EvaIGESSphericalSurface : public EvaUnParametricAxialSurface {
public:
  explicit EvaIGESSphericalSurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  double ParameterU(const CVector3d& previous, double& turns, const CVector3d& p) override;
  double ParameterV(const CVector3d& previous, double& turns, const CVector3d& p) override;

  const CVector3d& Axis() const { return axis_; }

private:
  EvaluatorHolder<EvaCurve> location_;
  CVector3d centre_, axis_, u_, w_;
  double radius_ = 0.0;
};

// u the angle round the tube (the minor circle), v the angle about the axis (the major circle), in degrees.
class EvaIGESToroidalSurface : public EvaUnParametricAxialSurface {
public:
  explicit EvaIGESToroidalSurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  double ParameterU(const CVector3d& previous, double& turns, const CVector3d& p) override;
  double ParameterV(const CVector3d& previous, double& turns, const CVector3d& p) override;

private:
  EvaluatorHolder<EvaCurve> location_;
  CVector3d centre_, axis_, u_, w_;
  double major_ = 0.0, minor_ = 0.0;
};
