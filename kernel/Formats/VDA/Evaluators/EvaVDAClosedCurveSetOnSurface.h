#pragma once
// Evaluates one boundary loop of a FACE as a single curve whose parameter runs along its chained pieces,
// in parameter space when any segment is, else in model space. Every segment must be a curve on surface.

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/VDA/Evaluators/EvaVDACurveOnSurface.h"
#include "Formats/VDA/Entities/VDAPolynomial.h"

class VDAClosedCurveSetOnSurface;

class EvaVDAClosedCurveSetOnSurface : public EvaPCurve {
public:
  explicit EvaVDAClosedCurveSetOnSurface(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int n) override;
  CVector3d ParameterPointAt(double t) override;
  CVector3d ParameterDerivativeAt(double t) override;

  std::size_t SegmentCount() const { return segments_.size(); }
  const std::vector<double>& Starts() const { return starts_; }
  const std::vector<double>& Ends() const { return ends_; }
  const std::vector<double>& Cumulative() const { return cumulative_; }

private:
  // The segment of loop parameter T and the parameter t on it.
  struct SegmentPoint {
    std::size_t index;
    double t;
  };
  SegmentPoint MapToSegment(double T);
  bool Backwards(std::size_t i) const { return starts_[i] > ends_[i]; }
  CVector3d ToLoopPoint(const EvaVDACurveOnSurface& segment, const CVector3d& p) const;
  CVector3d ToLoopVector(const EvaVDACurveOnSurface& segment, const CVector3d& v) const;
  void CheckRanges(const VDAClosedCurveSetOnSurface& loop, CEntityDatabase* database);

  std::vector<EvaluatorHolder<EvaVDACurveOnSurface>> segments_;
  std::vector<double> starts_, ends_, cumulative_;
  CSegmentCache cache_;
};
