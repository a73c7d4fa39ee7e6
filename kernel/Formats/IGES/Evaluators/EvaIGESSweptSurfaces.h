#pragma once
// Evaluates the IGES surfaces swept from curves from evaluators of their curves: the ruled surface (118)
// joining equal relative parameters of its rails over [0, 1] x [0, 1] (equal relative lengths once the
// tessellation plans have handed a form-0 surface its rails by arc length), the surface of revolution (120) with u
// the generatrix's parameter and v the angle in radians, and the tabulated cylinder (122) with u the
// directrix's parameter and v in [0, 1] along the generatrix.

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Evaluator/LengthRailSurface.h"

class EvaIGESLine;
class IGESRuledSurface;
class IGESSurfaceofRevolution;

class EvaIGESRuledSurface : public EvaSurface, public CLengthRailSurface {
public:
  explicit EvaIGESRuledSurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;

  // A caller may put other evaluators of the rails in their place (arc-length ones, say).
  EvaluatorHolder<EvaCurve> first, second;

  // Form 0 joins equal fractions of the rails' lengths, form 1 equal fractions of their parameters.
  bool WantsLengthRails() const override;
  CEntityKey RailKey(int index) const override;
  const EvaluatorHolder<EvaCurve>& Rail(int index) const override { return index == 0 ? first : second; }
  // The arc-length rails' derivatives, those of the underlying parameter, are taken as unit tangents.
  void TakeLengthRails(const EvaluatorHolder<EvaCurve>& firstByLength,
                       const EvaluatorHolder<EvaCurve>& secondByLength) override;

private:
  double FirstParameter(double u) const;
  double SecondParameter(double u) const;
  CVector3d RailTangent(EvaCurve& rail, double t) const;
  const IGESRuledSurface* entity_ = nullptr;
  bool breaksFromFirst_ = true;
  bool lengthRails_ = false;
};

class EvaIGESSurfaceofRevolution : public EvaSurface {
public:
  explicit EvaIGESSurfaceofRevolution(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  // A straight generatrix parallel to the axis is a cylinder, one meeting it a cone; partial below a full turn.
  int RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result) override;

private:
  // Checks the angles of the loops of the entity it is evaluated for against [SA, TA] (a warning) and, for an
  // arc generatrix, shifts its parameter by a turn when their u lie a turn below the arc's range.
  void FitToTrimming(const CGeometryEvaluatorArgs& args);
  const IGESSurfaceofRevolution* entity_ = nullptr;
  EvaluatorHolder<EvaCurve> generatrix_;
  EvaluatorHolder<EvaIGESLine> axis_;
  double shift_ = 0.0;
};

class EvaIGESTabulatedCylinder : public EvaSurface {
public:
  explicit EvaIGESTabulatedCylinder(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double) override;
  CVector3d DerivativeV(double, double) override;

private:
  EvaluatorHolder<EvaCurve> directrix_;
  CVector3d generatrix_;
};
