#pragma once
// Evaluates the parametric spline surface (IGES type 114) patch by patch, the end patches' polynomials
// extended outside its box, and the offset surface (140) as its base surface moved along the base's unit
// normal, turned to the side the indicator gives at the centre of the box.

#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class IGESOffsetSurface;
class IGESParametricSplineSurface;

class EvaIGESParametricSplineSurface : public EvaSurface {
public:
  explicit EvaIGESParametricSplineSurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;

private:
  // The patch of (u, v), the search starting from the last one; s and t measured from its corner.
  std::size_t Patch(double u, double v, double& s, double& t);
  // The three polynomials of the patch of (u, v), or their derivatives of order du in u and dv in v (0 or 1).
  CVector3d Polynomials(double u, double v, int du, int dv);
  const IGESParametricSplineSurface* entity_ = nullptr;
  int uLo_ = 0, uHi_ = 0, vLo_ = 0, vHi_ = 0;
};

class EvaIGESOffsetSurface : public EvaSurface {
public:
  explicit EvaIGESOffsetSurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override { return base_->GetUBreakPoints(breaks); }
  int GetVBreakPoints(std::vector<double>& breaks) override { return base_->GetVBreakPoints(breaks); }
  CVector3d Evaluate(double u, double v) override;
  // The base surface's: the turning of the normal is left out.
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  // A cylinder under the offset keeps its axis, its diameter grown by twice the offset; a cone is not kept.
  int RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result) override;

private:
  EvaluatorHolder<EvaSurface> base_;
  double distance_ = 0.0;
};
