#pragma once
// A ToolMaker curve on a surface: straight segments between its (u, v) points, one per unit of t, mapped onto
// the surface; and the trimmed surface that binds a surface and its boundary pcurves.

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class TMPCurve;

class EvaTMPCurve : public EvaPCurve {
public:
  explicit EvaTMPCurve(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  // side -1 asks, at a point, for the segment that ends there.
  CVector3d DerivativeAt(double t, int side) override;
  CVector3d ParameterPointAt(double t) override;
  CVector3d ParameterDerivativeAt(double t) override { return ParameterDerivativeAt(t, 1); }
  CVector3d ParameterDerivativeAt(double t, int side) const;

private:
  const TMPCurve* curve_;
};

class EvaTMTrimmedSurface : public EvaTrimmedSurface {
public:
  explicit EvaTMTrimmedSurface(const CGeometryEvaluatorArgs& args);
};
