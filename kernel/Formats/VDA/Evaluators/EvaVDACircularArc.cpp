/*
 * Evaluates a circular arc with the angle itself as the curve parameter, reading centre, radius
 * and axes from the entity on each call and applying the evaluator's transformation last.
 */
#include "Formats/VDA/Evaluators/EvaVDACircularArc.h"

#include <cmath>

#include "Formats/VDA/Entities/VDACircularArc.h"

EvaVDACircularArc::EvaVDACircularArc(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      arc_(dynamic_cast<const VDACircularArc*>(Entity())) {
  if (!arc_) ThrowAtSourceLocation("VDA Geometry\\VDACircularArc", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  range_ = {arc_->StartAngle(), arc_->EndAngle()};
}

int EvaVDACircularArc::GetBreakPoints(std::vector<double>& breaks) {
  // The arc is one smooth piece, so its two ends are the only breaks.
  breaks = {arc_->StartAngle(), arc_->EndAngle()};
  return 2;
}

CVector3d EvaVDACircularArc::PointAt(double t) {
  const double r = arc_->Radius();
  return ApplyTransformToPoint(arc_->Centre() + (arc_->FirstAxis() * std::cos(t) + arc_->SecondAxis() * std::sin(t)) * r);
}

CVector3d EvaVDACircularArc::DerivativeAt(double t, int) {
  const double r = arc_->Radius();
  // The centre drops out of the derivative, so the result goes through the vector transform and
  // not the point one. At t = 0 it is the radius times the second axis.
  return ApplyTransformToVector((arc_->FirstAxis() * -std::sin(t) + arc_->SecondAxis() * std::cos(t)) * r);
}
