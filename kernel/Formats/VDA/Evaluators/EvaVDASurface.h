#pragma once
// Evaluates a SURF: the patch polynomials in the local parameters of the patch, extrapolated beyond the
// ends. Derivatives are with respect to the surface's own u and v.

#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/VDA/Entities/VDAPolynomial.h"

class VDASurface;

class EvaVDASurface : public EvaSurface {
public:
  // Besides the class (8015), the lists must agree with the patch counts and each range must be proper
  // (8017).
  explicit EvaVDASurface(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  CVector3d Evaluate(double u, double v) override;

private:
  struct PatchPoint {
    std::size_t patch;
    CSegmentLocation u, v;
  };
  PatchPoint Locate(double u, double v);
  // Sum over i, j of a(j mu + i) du^i dv^j with the powers differentiated `uOrder` and `vOrder` times (0 or 1).
  double Sum(const std::vector<double>& a, std::size_t mu, std::size_t mv, const PatchPoint& at, int uOrder,
             int vOrder) const;
  CVector3d Polynomial(const PatchPoint& at, int uOrder, int vOrder) const;

  const VDASurface* surface_;
  CSegmentCache uCache_, vCache_;
};
