#pragma once
// The evaluator behind every rational B-spline surface of the readers, fed through the setters like the
// curve's.

#include "Evaluator/EvaSurface.h"
#include "Evaluator/Nurbs/NurbsSurface.h"

class EvaRationalBSplineSurface : public EvaSurface {
public:
  EvaRationalBSplineSurface(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                            int depth, int reserved, const CEntityKey& parentKey);

  int GetUBreakPoints(std::vector<double>& breaks) override { return spline_.GetUBreakPoints(breaks); }
  int GetVBreakPoints(std::vector<double>& breaks) override { return spline_.GetVBreakPoints(breaks); }
  CVector3d DerivativeU(double u, double v) override { return ApplyTransformToVector(spline_.DerivativeU(u, v)); }
  CVector3d DerivativeV(double u, double v) override { return ApplyTransformToVector(spline_.DerivativeV(u, v)); }
  CVector3d Evaluate(double u, double v) override { return ApplyTransformToPoint(spline_.Evaluate(u, v)); }

  const CNurbsSurface& Spline() const { return spline_; }

protected:
  void SetRecordNumber(int record) { spline_.SetRecordNumber(record); }
  void SetSizes(int K1, int M1, int N1, int K2, int M2, int N2) { spline_.SetSizes(K1, M1, N1, K2, M2, N2); }
  void SetControlPoints(std::span<const double> x, std::span<const double> y, std::span<const double> z) {
    spline_.SetControlPoints(x, y, z);
  }
  void SetControlPointGrid(std::span<const std::vector<double>> x, std::span<const std::vector<double>> y,
                           std::span<const std::vector<double>> z) {
    spline_.SetControlPointGrid(x, y, z);
  }
  void SetKnots(const CKnotVector& u, const CKnotVector& v) { spline_.SetKnots(u, v); }
  void SetUniformKnots() { spline_.SetUniformKnots(); }
  void SetWeights(bool polynomial, std::span<const double> weights);
  void SetWeightGrid(bool polynomial, std::span<const std::vector<double>> weights);
  void SetUnitWeights() { spline_.SetUnitWeights(); }
  using EvaSurface::SetParameterRanges;
  void SetParameterRanges(double u0, double u1, double v0, double v1);
  void SetFullParameterRanges();
  void MakeDegeneratePoint();

  CNurbsSurface spline_;

private:
  bool PolynomialFlagTrusted(bool polynomial) const;
  void TakeRanges() { EvaSurface::SetParameterRanges(spline_.URange(), spline_.VRange()); }
};
