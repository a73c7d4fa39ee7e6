#pragma once
// Evaluators of the toolkit's surfaces other than B-splines and faces: planes (ranged by the faces that use
// them), spheres, surfaces of revolution, offset surfaces, rectangular trimmed surfaces and parametric
// surfaces made of power-basis patches, each patch covering one unit square.

#include <vector>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class CGAXOParametricPatch;

class EvaGAXOElementarySurface : public EvaSurface {
public:
  // The placement frame; a position of 0 gives the model axes.
  explicit EvaGAXOElementarySurface(const CGeometryEvaluatorArgs& args);

protected:
  CVector3d origin_;
  CVector3d xAxis_{1, 0, 0};
  CVector3d yAxis_{0, 1, 0};
};

class EvaGAXOPlane : public EvaGAXOElementarySurface {
public:
  // The ranges span the boundaries of every face on the plane, 10 wider at each end ([0, 1] without one).
  explicit EvaGAXOPlane(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double, double) override { return ApplyTransformToVector(xAxis_); }
  CVector3d DerivativeV(double, double) override { return ApplyTransformToVector(yAxis_); }
};

// Centred on its placement's location with its poles along the model z axis; u and v in degrees.
class EvaGAXOSphericalSurface : public EvaSphere {
public:
  explicit EvaGAXOSphericalSurface(const CGeometryEvaluatorArgs& args);
};

class EvaGAXOSurfaceOfRevolution : public EvaSurface {
public:
  // u is the swept curve's parameter, v the angle in radians: over the face it was reached from (the y
  // extent of that face's boundary segments), else [0, 2pi].
  explicit EvaGAXOSurfaceOfRevolution(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override { return curve_->GetBreakPoints(breaks); }
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;

private:
  CVector3d Rotate(const CVector3d& q, double angle) const;

  EvaluatorHolder<EvaCurve> curve_;
  CVector3d location_;
  CVector3d axis_;
};

class EvaGAXOOffsetSurface : public EvaSurface {
public:
  explicit EvaGAXOOffsetSurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override { return basis_->GetUBreakPoints(breaks); }
  int GetVBreakPoints(std::vector<double>& breaks) override { return basis_->GetVBreakPoints(breaks); }
  // The basis point moved by the distance along the basis's unit normal.
  CVector3d Evaluate(double u, double v) override;
  // The basis's, without an offset term.
  CVector3d DerivativeU(double u, double v) override { return ApplyTransformToVector(basis_->DerivativeU(u, v)); }
  CVector3d DerivativeV(double u, double v) override { return ApplyTransformToVector(basis_->DerivativeV(u, v)); }

private:
  EvaluatorHolder<EvaSurface> basis_;
  double distance_;
};

class EvaGAXORectangularTrimmedSurface : public EvaSurface {
public:
  // u1 >= u2 or v1 >= v2 is bad input; over a surface of revolution v2 is cut to the basis's v maximum.
  explicit EvaGAXORectangularTrimmedSurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override { return basis_->Evaluate(u, v); }
  CVector3d DerivativeU(double u, double v) override { return basis_->DerivativeU(u, v); }
  CVector3d DerivativeV(double u, double v) override { return basis_->DerivativeV(u, v); }

private:
  EvaluatorHolder<EvaSurface> basis_;
};

// Sum of C[j][i] u^j v^i over [0, 1] x [0, 1].
class EvaGAXOParametricPatch : public EvaSurface {
public:
  explicit EvaGAXOParametricPatch(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;

private:
  // du, dv: 0 for the value, 1 for the first derivative in that direction.
  CVector3d Sum(double u, double v, int du, int dv) const;

  const CGAXOParametricPatch* patch_;
};

class EvaGAXOParametricSurface : public EvaSurface {
public:
  // The patch grid must hold the patch counts in both directions.
  explicit EvaGAXOParametricSurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;

private:
  // The patch of (u, v) with the parameters made local to it.
  EvaGAXOParametricPatch& Patch(double& u, double& v);

  std::vector<std::vector<EvaluatorHolder<EvaGAXOParametricPatch>>> patches_;
  int uPatches_;
  int vPatches_;
};
