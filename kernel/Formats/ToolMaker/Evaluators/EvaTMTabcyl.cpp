/*
 * Evaluates one row of nodes as a chain of cubic Hermite spans. The constructor checks the entity
 * and precomputes unit tangents and the two tangent magnitudes of each span. PointAt and
 * DerivativeAt both go through PointAndTangent, keep one of its results and then transform it.
 */
#include "Formats/ToolMaker/Evaluators/EvaTMTabcyl.h"

#include <cmath>

#include "Runtime/Exceptions.h"
#include "Formats/ToolMaker/Entities/TMPolysurf.h"
#include "Formats/ToolMaker/Evaluators/AxisRotation.h"
#include "Formats/ToolMaker/Evaluators/EvaTMCurves.h"
#include "Formats/ToolMaker/Evaluators/Hermite.h"

namespace {
double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }
}  // namespace

EvaTMTabcyl::EvaTMTabcyl(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      curve_(dynamic_cast<const TMTabcyl*>(Entity())) {
  constexpr const char* kSource = "toolmaker\\EvaTMTabcyl";
  if (!curve_) ThrowAtSourceLocation(kSource, 22, MessageId::EntityWrongTypeInEvaluator);
  if (curve_->uRange.min == curve_->uRange.max) ThrowAtSourceLocation(kSource, 27, MessageId::BadInputData);
  // The count is of spans, so zero is accepted and leaves a single node.
  if (curve_->nu < 0 || curve_->nv < 0) ThrowAtSourceLocation(kSource, 31, MessageId::BadInputData);
  if (!curve_->IsComplete()) ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);
  nu_ = curve_->nu;
  const auto n = static_cast<std::size_t>(nu_) + 1;
  uh_.resize(n);
  for (std::size_t i = 0; i < n; ++i) uh_[i] = UnitVector3d(curve_->tangentsU[i]);
  a_.assign(n, 0.0);
  b_.assign(n, 0.0);
  const auto& P = curve_->points;
  const auto& U = curve_->tangentsU;
  // Slot i serves the span from node i to i + 1, with a_ for its start and b_ for its end. The
  // last slot stays zero because no span starts there.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double c = Length(P[i] - P[i + 1]);
    a_[i] = c * Length(U[i]) * curve_->outFactorU[i];
    b_[i] = c * Length(U[i + 1]) * curve_->inFactorU[i + 1];
  }
  range_ = {curve_->uRange.min, curve_->uRange.max};
}

int EvaTMTabcyl::GetBreakPoints(std::vector<double>& breaks) { return TMIntegerBreaks(breaks, range_); }

void EvaTMTabcyl::PointAndTangent(double t, CVector3d& point, CVector3d& tangent) const {
  const int i = TMSpanIndex(t, nu_);
  const auto& P = curve_->points;
  const auto at = static_cast<std::size_t>(i);
  // No span starts at the last node, so its position is returned with the unit direction as
  // tangent.
  if (i == nu_) {
    point = P[at];
    tangent = uh_[at];
    return;
  }
  // Parameters below zero are held at the first node.
  const double s = t > 0.0 ? t - i : 0.0;
  const HermiteBasis h(s);
  point = P[at] * h.h0 + P[at + 1] * h.h1 + uh_[at] * (h.h2 * a_[at]) + uh_[at + 1] * (h.h3 * b_[at]);
  // The chord part is kept in either case; only the tangent terms below can be replaced by the
  // fallback.
  tangent = P[at] * h.d0 + P[at + 1] * h.d1;
  // Both terms must be small. At s = 0.25 the fallback is 0.02 times the blend of 0.75 of the
  // first direction and 0.25 of the second.
  if (std::fabs(a_[at] * h.d2) < kTMTangentThreshold && std::fabs(b_[at] * h.d3) < kTMTangentThreshold)
    tangent = tangent + (uh_[at] * (1.0 - s) + uh_[at + 1] * s) * kTMTangentFallback;
  else
    tangent = tangent + uh_[at] * (h.d2 * a_[at]) + uh_[at + 1] * (h.d3 * b_[at]);
}

CVector3d EvaTMTabcyl::PointAt(double t) {
  CVector3d point, tangent;
  PointAndTangent(t, point, tangent);
  return ApplyTransformToPoint(point);
}

// The second argument has no effect on the result.
CVector3d EvaTMTabcyl::DerivativeAt(double t, int) {
  CVector3d point, tangent;
  PointAndTangent(t, point, tangent);
  return ApplyTransformToVector(tangent);
}
