/*
 * Evaluates a curve made of polynomial segments. The constructor refuses an entity of another
 * class or one whose lists disagree, so the other methods index the lists without further checks.
 * A point or derivative is computed by finding the segment for t, evaluating x, y and z at the
 * segment's local parameter, and passing the result through the inherited transformation.
 */
#include "Formats/VDA/Evaluators/EvaVDACurve.h"

#include "Formats/VDA/Entities/VDACurve.h"

namespace {

bool IsComplete(const VDACurve& curve) {
  const auto n = static_cast<std::size_t>(curve.segmentCount);
  // n + 1 parameters bound n segments: orders 4 and 6 need three parameters, and lists of 4 and 6
  // coefficients per coordinate. A negative count would wrap in the cast, but the count is tested
  // before n is used.
  if (curve.segmentCount < 1 || curve.parameters.size() != n + 1 || curve.orders.size() != n) return false;
  for (const auto* list : {&curve.x, &curve.y, &curve.z}) {
    if (list->size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (curve.orders[i] < 0 || (*list)[i].size() != static_cast<std::size_t>(curve.orders[i])) return false;
  }
  return true;
}

}  // namespace

EvaVDACurve::EvaVDACurve(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      curve_(dynamic_cast<const VDACurve*>(Entity())) {
  if (!curve_) ThrowAtSourceLocation("VDA Geometry\\VDACurve", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  if (!IsComplete(*curve_)) ThrowAtSourceLocation("VDA Geometry\\VDACurve", __LINE__, MessageId::BadInputData);
  // front() and back() need a non-empty list, and the check above has ensured at least two
  // parameters.
  range_ = {curve_->parameters.front(), curve_->parameters.back()};
}

int EvaVDACurve::GetBreakPoints(std::vector<double>& breaks) {
  breaks = curve_->parameters;
  return static_cast<int>(breaks.size());
}

CVector3d EvaVDACurve::PointAt(double t) {
  const CSegmentLocation at =
      FindSegment(curve_->parameters, static_cast<std::size_t>(curve_->segmentCount), cache_, t);
  const auto value = [&](const std::vector<std::vector<double>>& c) {
    return EvaluatePolynomial(c[at.index].data(), c[at.index].size(), at.local);
  };
  return ApplyTransformToPoint({value(curve_->x), value(curve_->y), value(curve_->z)});
}

CVector3d EvaVDACurve::DerivativeAt(double t, int) {
  const CSegmentLocation at =
      FindSegment(curve_->parameters, static_cast<std::size_t>(curve_->segmentCount), cache_, t);
  // d/dt of a polynomial in (t - p) / L is its local derivative over L.
  const auto value = [&](const std::vector<std::vector<double>>& c) {
    return EvaluatePolynomialDerivative(c[at.index].data(), c[at.index].size(), at.local) / at.length;
  };
  return ApplyTransformToVector({value(curve_->x), value(curve_->y), value(curve_->z)});
}
