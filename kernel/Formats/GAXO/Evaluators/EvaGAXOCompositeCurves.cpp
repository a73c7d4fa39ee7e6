/*
 * Evaluates curves made of other curves by mapping an outer parameter to a nested evaluator's
 * parameter and applying the entity's own transformation to the result. Constructors make the
 * nested evaluators and set range_, which the later calls rely on. The composite forms share
 * GAXOSegmentChain: Build has to run before Locate, GetBreakPoints or Range, and Locate remembers
 * the last span it found, so evaluating a curve changes its state. The on-surface form adds a
 * second step, in which the chain's result serves as u and v for a surface evaluator.
 */
#include "Formats/GAXO/Evaluators/EvaGAXOCompositeCurves.h"

#include "Formats/GAXO/Entities/GAXOCurves.h"
#include "Formats/GAXO/Evaluators/GAXOEvaluatorSupport.h"
#include "Geometry/SortedLists.h"
#include "Runtime/Exceptions.h"

namespace {

double Length(const CInterval& range) { return range.hi - range.lo; }

}  // namespace

EvaGAXOTrimmedCurve::EvaGAXOTrimmedCurve(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* trimmed = RequireEntity<CGAXOTrimmedCurve>(Entity(), "gaxo geometry\\EvaGAXOTrimmedCurve", 21);
  basis_ = NestedEvaluator<EvaCurve>(args.database, trimmed->basisCurve, args.depth);
  // A trim stored as a point is turned into a parameter by the basis, so basis_ must exist before
  // either trim is read.
  const auto parameter = [this](const GAXOTrim& trim) {
    return trim.isPoint ? basis_->ParameterOf(trim.point) : trim.parameter;
  };
  const double t1 = parameter(trimmed->trim1);
  double t2 = parameter(trimmed->trim2);
  // A second trim at or before the first means the run passes through the end of the basis. On an
  // ellipse of range 0 to 360, trims 270 and 90 give 270 to 450, and equal trims give one full
  // turn.
  if (t2 <= t1) t2 += Length(basis_->ParameterRange());
  range_ = {t1, t2};
}

int EvaGAXOTrimmedCurve::GetBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, range_); }

double EvaGAXOTrimmedCurve::BasisParameter(double t) const {
  const CInterval& basis = basis_->ParameterRange();
  // Undoes the lengthening done in the constructor: 450 on a 0 to 360 basis becomes 90. One length
  // at most is taken off, and a parameter exactly at the end stays there.
  return t > basis.hi ? t - Length(basis) : t;
}

CVector3d EvaGAXOTrimmedCurve::PointAt(double t) { return ApplyTransformToPoint(basis_->PointAt(BasisParameter(t))); }

CVector3d EvaGAXOTrimmedCurve::DerivativeAt(double t, int side) {
  // The parameter map is a plain shift, so the basis derivative needs no chain-rule factor.
  return ApplyTransformToVector(basis_->DerivativeAt(BasisParameter(t), side));
}

EvaGAXOCompositeCurveSegment::EvaGAXOCompositeCurveSegment(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* segment = RequireEntity<CGAXOCompositeCurveSegment>(Entity(), "gaxo geometry\\EvaGAXOCompositeCurveSegment", 22);
  parent_ = NestedEvaluator<EvaCurve>(args.database, segment->parentCurve, args.depth);
  range_ = parent_->ParameterRange();
}

void GAXOSegmentChain::Build(CEntityDatabase* database, const std::vector<CEntityKey>& keys, std::int32_t count,
                             int depth, const char* source, int line) {
  // A negative count turns into a huge unsigned number in the cast and so fails the comparison
  // too.
  if (count == 0 || static_cast<std::size_t>(count) != keys.size())
    ThrowAtSourceLocation(source, line, MessageId::BadInputData);
  // Entry i is where segment i starts and the last entry is the total, so range lengths 2, 1 and 3
  // give 0, 2, 3, 6. segments_ is not emptied here, so a chain is built once.
  table_.assign(1, 0.0);
  for (const CEntityKey key : keys) {
    segments_.push_back(NestedEvaluator<EvaCurve>(database, key, depth));
    table_.push_back(table_.back() + Length(segments_.back()->ParameterRange()));
  }
}

EvaCurve& GAXOSegmentChain::Locate(double t, int side, double& s) {
  const int n = static_cast<int>(segments_.size());
  const auto c = [this](int i) { return table_[static_cast<std::size_t>(i)]; };
  // Neighbouring parameters usually fall in the same span, so the last one is tried first. Before
  // the first search lo_ and hi_ are both 0, which makes this test true for any number.
  if (t < c(lo_) || t >= c(hi_)) {
    lo_ = 0;
    hi_ = n;
    // Halves the span until lo_ and hi_ are neighbours. With the table 0, 2, 3, 6 and t = 2.5, mid
    // 1 raises lo_ to 1 and mid 2 lowers hi_ to 2, so segment 1 is used at 0.5 past its start.
    while (hi_ >= lo_ + 2) {
      const int mid = (lo_ + hi_) / 2;
      if (t >= c(mid))
        lo_ = mid;
      else
        hi_ = mid;
    }
  }
  int d = lo_;
  // The search gives a joint to the segment that starts there; side -1 steps back one, unless it
  // is the start of the whole chain.
  if (t == c(d) && side == -1 && d > 0) --d;
  EvaCurve& segment = *segments_[static_cast<std::size_t>(d)];
  const CInterval& range = segment.ParameterRange();
  s = t - c(d) + range.lo;
  // Rounding in the table, or a t beyond the total, could put s past the segment's end.
  if (s > range.hi) s = range.hi;
  // Sets the end exactly, since the subtraction above may land just short of it.
  if (t == c(n) && side != -1) s = range.hi;
  return segment;
}

int GAXOSegmentChain::GetBreakPoints(std::vector<double>& breaks) {
  std::vector<std::vector<double>> lists(segments_.size());
  std::size_t total = 1;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    segments_[i]->GetBreakPoints(lists[i]);
    // Gives an empty list one entry, so that size() - 1 does not wrap around and the [0] read
    // below is valid.
    if (lists[i].empty()) lists[i].push_back(segments_[i]->ParameterRange().lo);
    total += lists[i].size() - 1;
  }
  breaks.assign(total, 0.0);
  std::size_t index = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // Each list is rebased from its own first break to the segment's start in the table. The index
    // advances by one less than the list size, so a segment's first break overwrites the last one
    // of the segment before: lists of 3 and 2 breaks fill 4 places.
    for (std::size_t j = 0; j < lists[i].size(); ++j) breaks[index + j] = lists[i][j] - lists[i][0] + table_[i];
    index += lists[i].size() - 1;
  }
  return static_cast<int>(total);
}

EvaGAXOCompositeCurve::EvaGAXOCompositeCurve(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  constexpr const char* kSource = "gaxo geometry\\EvaGAXOCompositeCurve";
  const auto* composite = RequireEntity<CGAXOCompositeCurve>(Entity(), kSource, 23);
  chain_.Build(args.database, composite->segments, composite->segmentCount, args.depth, kSource, 28);
  range_ = chain_.Range();
}

CVector3d EvaGAXOCompositeCurve::PointAt(double t) {
  double s = 0.0;
  EvaCurve& segment = chain_.Locate(t, 0, s);
  return ApplyTransformToPoint(segment.PointAt(s));
}

CVector3d EvaGAXOCompositeCurve::DerivativeAt(double t, int side) {
  double s = 0.0;
  EvaCurve& segment = chain_.Locate(t, side, s);
  return ApplyTransformToVector(segment.DerivativeAt(s, side));
}

EvaGAXOCompositeCurveOnSurface::EvaGAXOCompositeCurveOnSurface(const CGeometryEvaluatorArgs& args)
    : EvaPCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  constexpr const char* kSource = "gaxo geometry\\EvaGAXOCompositeCurveOnSurface";
  const auto* composite = RequireEntity<CGAXOCompositeCurveOnSurface>(Entity(), kSource, 24);
  chain_.Build(args.database, composite->segments, composite->segmentCount, args.depth, kSource, 29);
  range_ = chain_.Range();
  representation_ = PCurveRepresentation::ParameterSpace;
  if (*args.surface) {
    // A surface passed in must be the one the entity names; an entity that names none accepts the
    // one passed.
    if (!composite->surface.IsNull() && composite->surface != (*args.surface)->Entity()->Key())
      ThrowAtSourceLocation(kSource, 69, MessageId::EntityWrongTypeInEvaluator);
    surface_ = *args.surface;
  } else if (!composite->surface.IsNull()) {
    surface_ = NestedEvaluator<EvaSurface>(args.database, composite->surface, args.depth);
  } else {
    // Parameter-space segments mean nothing without their surface.
    ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);
  }
}

CVector3d EvaGAXOCompositeCurveOnSurface::ParameterPointAt(double t) {
  double s = 0.0;
  EvaCurve& segment = chain_.Locate(t, 0, s);
  return segment.PointAt(s);
}

CVector3d EvaGAXOCompositeCurveOnSurface::ParameterDerivative(double t, int side) {
  double s = 0.0;
  EvaCurve& segment = chain_.Locate(t, side, s);
  return segment.DerivativeAt(s, side);
}

CVector3d EvaGAXOCompositeCurveOnSurface::PointAt(double t) {
  if (representation_ == PCurveRepresentation::ModelSpace) return ApplyTransformToPoint(ParameterPointAt(t));
  return ApplyTransformToPoint(SurfacePointAt(t));
}

CVector3d EvaGAXOCompositeCurveOnSurface::DerivativeAt(double t, int side) {
  if (representation_ == PCurveRepresentation::ModelSpace) return ApplyTransformToVector(ParameterDerivative(t, side));
  const CVector3d uv = ParameterPointAt(t);
  const CVector3d d = ParameterDerivative(t, side);
  // Chain rule: the surface's u and v derivatives are weighted by the parameter curve's du/dt and
  // dv/dt. The point is clamped first, so the surface is not differentiated outside its ranges.
  double u = surface_->URange().Clamp(uv.x), v = surface_->VRange().Clamp(uv.y);
  if (!surface_->AvoidSingularParameters(u, v)) return {};
  return ApplyTransformToVector(surface_->DerivativeU(u, v) * d.x + surface_->DerivativeV(u, v) * d.y);
}

EvaGAXOBoundaryCurve::EvaGAXOBoundaryCurve(const CGeometryEvaluatorArgs& args) : EvaGAXOCompositeCurveOnSurface(args) {
  // The base constructor has accepted the entity as a composite curve on a surface; this narrows
  // it to a boundary curve, and only the check matters, not the returned pointer.
  RequireEntity<CGAXOBoundaryCurve>(Entity(), "gaxo geometry\\EvaGAXOBoundaryCurve", 22);
}
