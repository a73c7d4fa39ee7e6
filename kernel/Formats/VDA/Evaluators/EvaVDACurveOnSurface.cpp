/*
 * Evaluates a curve lying on a surface, either through its own (u, v) polynomials or through a
 * separate model curve. The constructor settles the mode once: it takes over or creates the
 * surface evaluator, creates the model curve's evaluator if that mode is chosen, and fixes the
 * range. Later calls branch on that mode. In model space t becomes a fraction of the range and
 * then a parameter of the model curve; in parameter space it leads to (u, v) and on to the
 * surface. Both paths end in the same step, which adds this curve's own transformation only where
 * needed.
 */
#include "Formats/VDA/Evaluators/EvaVDACurveOnSurface.h"

#include <algorithm>

#include "Database/GeometryBase.h"
#include "Formats/VDA/Entities/VDACurveOnSurface.h"

namespace {

constexpr const char* kSource = "VDA Geometry\\VDACurveOnSurface";

bool IsComplete(const VDACurveOnSurface& c) {
  const auto n = static_cast<std::size_t>(c.segmentCount);
  if (c.segmentCount < 1 || c.parameters.size() != n + 1 || c.orders.size() != n) return false;
  for (const auto* list : {&c.u, &c.v}) {
    if (list->size() != n) return false;
    // An order of 0 passes when its coefficient list is empty; a negative order is refused before
    // the cast could turn it into a huge size.
    for (std::size_t i = 0; i < n; ++i)
      if (c.orders[i] < 0 || (*list)[i].size() != static_cast<std::size_t>(c.orders[i])) return false;
  }
  return true;
}

}  // namespace

CEntityKey OwnTransformationKey(const EvaBase& evaluator) {
  // The cast gives null both for an absent entity and for one that is not geometry, so either case
  // yields the default key.
  const auto* geometry = dynamic_cast<const CGeometryBase*>(evaluator.Entity());
  return geometry ? geometry->GetSecondReference() : CEntityKey();
}

CEntityKey EvaluatedKey(const EvaBase& evaluator) {
  return evaluator.Entity() ? evaluator.Entity()->Key() : CEntityKey();
}

EvaVDACurveOnSurface::EvaVDACurveOnSurface(const CGeometryEvaluatorArgs& args)
    : EvaPCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      cons_(dynamic_cast<const VDACurveOnSurface*>(Entity())) {
  if (!cons_) ThrowAtSourceLocation(kSource, __LINE__, MessageId::EntityWrongTypeInEvaluator);
  if (cons_->segmentCount == 0 || !IsComplete(*cons_)) ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);

  if (args.surface && *args.surface) {
    // A shared evaluator is accepted only if it evaluates the very surface this curve refers to;
    // (u, v) values belong to that surface and would give unrelated points on another.
    if (EvaluatedKey(**args.surface) != cons_->surface)
      ThrowAtSourceLocation(kSource, __LINE__, MessageId::EntityWrongTypeInEvaluator);
    surface_ = *args.surface;
  } else {
    EvaluatorHolder<EvaSurface> none;
    surface_.Assign(CreateGeometryEvaluator(args.database, cons_->surface, args.workPlane, args.depth, args.reserved,
                                            none, -1, CEntityKey()));
  }

  const double p0 = cons_->parameters.front(), pn = cons_->parameters.back();
  const int preference = args.representation;
  // Without a model curve, a preference of 2 still ends in parameter space, where the range is
  // that of the polynomials.
  if (preference != 0 && preference != 1 && !cons_->curve.IsNull()) {
    EvaluatorHolder<EvaSurface> none;
    modelCurve_.Assign(CreateGeometryEvaluator(args.database, cons_->curve, args.workPlane, args.depth, args.reserved,
                                               none, -1, CEntityKey()));
    representation_ = PCurveRepresentation::ModelSpace;
    // The range is kept ascending and the direction in a flag: s1 = 5 and s2 = 2 give the range
    // [2, 5] with reversed_ set. If the polynomials cover [0, 4], rangeExceeded_ is set too,
    // because 5 lies beyond 4.
    reversed_ = cons_->s1 > cons_->s2;
    const double lo = std::min(cons_->s1, cons_->s2), hi = std::max(cons_->s1, cons_->s2);
    rangeExceeded_ = !(p0 <= lo && hi <= pn);
    range_ = {lo, hi};
  } else {
    representation_ = PCurveRepresentation::ParameterSpace;
    range_ = {p0, pn};
  }
  // This must come after the mode and the inner evaluators are set, since InnerTransformationKey
  // reads them. Equal keys, including two null ones, mean that there is nothing to add.
  ownChainAdds_ = OwnTransformationKey(*this) != InnerTransformationKey();
}

CEntityKey EvaVDACurveOnSurface::InnerTransformationKey() const {
  if (representation_ == PCurveRepresentation::ModelSpace) return OwnTransformationKey(*modelCurve_);
  return OwnTransformationKey(*surface_);
}

CVector3d EvaVDACurveOnSurface::ToCurvePoint(const CVector3d& surfacePoint) const {
  return ownChainAdds_ ? ApplyTransformToPoint(surfacePoint) : surfacePoint;
}

CVector3d EvaVDACurveOnSurface::ToCurveVector(const CVector3d& surfaceVector) const {
  return ownChainAdds_ ? ApplyTransformToVector(surfaceVector) : surfaceVector;
}

CSegmentLocation EvaVDACurveOnSurface::Locate(double t) {
  return FindSegment(cons_->parameters, static_cast<std::size_t>(cons_->segmentCount), cache_, t);
}

CVector3d EvaVDACurveOnSurface::ParameterPointAt(double t) {
  const CSegmentLocation at = Locate(t);
  const auto& u = cons_->u[at.index];
  const auto& v = cons_->v[at.index];
  // The third component has no meaning for a parameter pair and is fixed at 0.
  return {EvaluatePolynomial(u.data(), u.size(), at.local), EvaluatePolynomial(v.data(), v.size(), at.local), 0.0};
}

CVector3d EvaVDACurveOnSurface::ParameterDerivativeAt(double t) {
  const CSegmentLocation at = Locate(t);
  const auto& u = cons_->u[at.index];
  const auto& v = cons_->v[at.index];
  return {EvaluatePolynomialDerivative(u.data(), u.size(), at.local) / at.length,
          EvaluatePolynomialDerivative(v.data(), v.size(), at.local) / at.length, 0.0};
}

double EvaVDACurveOnSurface::ModelFraction(double t) const {
  const double span = range_.hi - range_.lo;
  // On the range [2, 5], t = 3 gives 1/3, or 2/3 when reversed. A range of zero length would
  // divide by zero, so it counts as its start.
  const double x = span != 0.0 ? (t - range_.lo) / span : 0.0;
  return reversed_ ? 1.0 - x : x;
}

double EvaVDACurveOnSurface::ModelParameter(double x) const {
  const CInterval& c = modelCurve_->ParameterRange();
  // The weighted form gives c.lo at x = 0 and c.hi at x = 1 without rounding, which c.lo + x *
  // (c.hi - c.lo) does not ensure.
  return c.lo != c.hi ? c.lo * (1.0 - x) + c.hi * x : c.lo;
}

CVector3d EvaVDACurveOnSurface::PointAt(double t) {
  if (representation_ == PCurveRepresentation::ModelSpace)
    return ToCurvePoint(modelCurve_->PointAt(ModelParameter(ModelFraction(t))));
  return ToCurvePoint(SurfacePointAt(t));
}

CVector3d EvaVDACurveOnSurface::DerivativeAt(double t, int n) {
  if (representation_ == PCurveRepresentation::ModelSpace) {
    const CInterval& c = modelCurve_->ParameterRange();
    const double span = range_.hi - range_.lo;
    // Chain rule for the linear map from t to the model curve's parameter: a range [2, 5] mapped
    // onto [0, 6] gives the factor 2, or -2 when reversed. The 1.0 only avoids a division by zero.
    double q = (c.hi - c.lo) / (span != 0.0 ? span : 1.0);
    if (reversed_) q = -q;
    return ToCurveVector(modelCurve_->DerivativeAt(ModelParameter(ModelFraction(t)), n) * q);
  }
  const CVector3d uv = ParameterPointAt(t);
  const CVector3d d = ParameterDerivativeAt(t);
  // The polynomials can leave the surface's ranges slightly or by extrapolation, so u and v are
  // clamped before the surface derivatives are taken.
  double u = surface_->URange().Clamp(uv.x), v = surface_->VRange().Clamp(uv.y);
  if (!surface_->AvoidSingularParameters(u, v)) return {};
  // Chain rule over both parameters: the surface's u and v derivatives weighted with du/dt and
  // dv/dt.
  return ToCurveVector(surface_->DerivativeV(u, v) * d.y + surface_->DerivativeU(u, v) * d.x);
}

int EvaVDACurveOnSurface::GetBreakPoints(std::vector<double>& breaks) {
  if (representation_ != PCurveRepresentation::ModelSpace) {
    breaks = cons_->parameters;
    return static_cast<int>(breaks.size());
  }
  std::vector<double> b;
  modelCurve_->GetBreakPoints(b);
  const double start = range_.lo, end = range_.hi;
  if (b.size() < 2) {
    breaks = {start, end};
    return 2;
  }
  if (b.front() == start && b.back() == end) {
    breaks = b;
    return static_cast<int>(breaks.size());
  }
  const CInterval& c = modelCurve_->ParameterRange();
  const double divisor = c.hi != c.lo ? c.hi - c.lo : 1.0;
  std::vector<double> inner;
  for (std::size_t i = 1; i + 1 < b.size(); ++i) {
    double x = (b[i] - c.lo) / divisor;
    if (reversed_) x = 1.0 - x;
    // Inner breaks go through the inverse of the map used for evaluation. With c = [0, 6] and the
    // range [2, 5], the break 4 gives x = 2/3 and lands on 4; when reversed, x = 1/3 and it lands
    // on 3.
    inner.push_back(start == end ? start : start * (1.0 - x) + end * x);
  }
  // Mirroring turned the ascending breaks into descending ones; this restores the order. The two
  // ends are added unmapped, so they equal the range exactly.
  if (reversed_) std::reverse(inner.begin(), inner.end());
  breaks.clear();
  breaks.push_back(start);
  breaks.insert(breaks.end(), inner.begin(), inner.end());
  breaks.push_back(end);
  return static_cast<int>(breaks.size());
}
