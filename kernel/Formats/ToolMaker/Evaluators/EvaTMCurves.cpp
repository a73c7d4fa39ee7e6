/*
 * Builds evaluators for the line, circle, point and NURB curve entities. Each constructor casts
 * its entity to the type it expects, throws when the type or the contents do not fit, and copies
 * what evaluation needs into its own members or its base class. The circle computes points and
 * tangents here by rotation, while the other three leave evaluation to their base classes.
 */
#include "Formats/ToolMaker/Evaluators/EvaTMCurves.h"

#include <cmath>

#include "Geometry/SortedLists.h"
#include "Formats/ToolMaker/Evaluators/EvaTMAnalyticSurfaces.h"
#include "Runtime/Exceptions.h"
#include "Formats/ToolMaker/Entities/TMAxisEntities.h"
#include "Formats/ToolMaker/Entities/TMNurbs.h"
#include "Formats/ToolMaker/Entities/TMPoint.h"

int TMIntegerBreaks(std::vector<double>& breaks, const CInterval& range) {
  // A range no file of real patches gives (a damaged word): its integers would fill the memory, or never end.
  constexpr double kMaxBreaks = 100000.0;
  // A reversed range is measured by its absolute width, and a width of exactly 100000 still
  // passes.
  if (!(std::isfinite(range.lo) && std::isfinite(range.hi) && std::abs(range.hi - range.lo) <= kMaxBreaks))
    ThrowAtSourceLocation("toolmaker\\EvaTMCurves", 12, MessageId::BadInputData);
  // Clearing waits until the range is accepted, so a throw leaves the caller's list as it was.
  breaks.clear();
  return IntegerBreaks(breaks, range);
}

EvaTMLine::EvaTMLine(const CGeometryEvaluatorArgs& args) : EvaStraightLine(args) {
  constexpr const char* kSource = "toolmaker\\EvaTMLine";
  const auto* line = dynamic_cast<const TMLine*>(Entity());
  if (!line) ThrowAtSourceLocation(kSource, 21, MessageId::EntityWrongTypeInEvaluator);
  // Equal ends leave no stretch of line to evaluate.
  if (line->uRange.min == line->uRange.max) ThrowAtSourceLocation(kSource, 26, MessageId::BadInputData);
  if (line->point0 == line->point1 && line->point0 == line->point2)
    ThrowAtSourceLocation(kSource, 30, MessageId::BadInputData);
  base_ = line->point0;
  // The step keeps its length, because t counts steps: from (0, 0, 0) to (10, 0, 0), t = 0.5 lies
  // at x = 5.
  step_ = line->point1 - line->point0;
  range_ = {line->uRange.min, line->uRange.max};
}

EvaTMCircle::EvaTMCircle(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  constexpr const char* kSource = "toolmaker\\EvaTMCircle";
  const auto* circle = dynamic_cast<const TMCircle*>(Entity());
  if (!circle) ThrowAtSourceLocation(kSource, 22, MessageId::EntityWrongTypeInEvaluator);
  if (circle->vRange.min == circle->vRange.max) ThrowAtSourceLocation(kSource, 27, MessageId::BadInputData);
  rotation_.Set(circle->point0, circle->direction);
  centre_ = circle->point0;
  radial_ = circle->point2 - circle->point1;
  lift_ = circle->point1 - circle->point0;
  // A range given across the zero angle runs on by one full turn.
  range_ = {circle->vRange.min, circle->vRange.max < circle->vRange.min ? circle->vRange.max + 4.0 : circle->vRange.max};
}

// The parameter counts quarter turns, so breaks fall on them. A stored range of 3 to 1 has become
// 3 to 5 and gives 3, 4 and 5.
int EvaTMCircle::GetBreakPoints(std::vector<double>& breaks) { return TMIntegerBreaks(breaks, range_); }

CVector3d EvaTMCircle::PointAt(double t) { return ApplyTransformToPoint(rotation_.RotateVector(t, centre_, radial_)); }

// The second argument is ignored, since a circle has the same tangent from both sides. The call
// works on a local copy of the lift, which leaves the member unchanged for later calls.
CVector3d EvaTMCircle::DerivativeAt(double t, int) {
  CVector3d lift = lift_;
  return ApplyTransformToVector(rotation_.EvaluateFromFoot(t, centre_, radial_, false, lift).dt);
}

EvaTMPoint::EvaTMPoint(const CGeometryEvaluatorArgs& args)
    : EvaPoint(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* point = dynamic_cast<const TMPoint*>(Entity());
  if (!point) ThrowAtSourceLocation("toolmaker\\EvaTMPoint", 20, MessageId::EntityWrongTypeInEvaluator);
  SetPosition(point->position);
}

EvaTMNurbCurve::EvaTMNurbCurve(const CGeometryEvaluatorArgs& args)
    : EvaRationalBSplineCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  constexpr const char* kSource = "toolmaker\\EvaTMNurbCurve";
  const auto* curve = dynamic_cast<const TMNurbCurve*>(Entity());
  if (!curve) ThrowAtSourceLocation(kSource, __LINE__, MessageId::EntityWrongTypeInEvaluator);
  const int n = curve->lastIndex, p = curve->degree;
  const auto points = static_cast<std::size_t>(n) + 1;
  // One knot fewer than a full vector is expected: n = 3 and p = 3 mean 4 points and 7 knots. The
  // sign tests come first, so a negative n or p throws before any size is compared.
  if (n < 0 || p < 0 || curve->knots.size() != points + static_cast<std::size_t>(p) ||
      curve->weights.size() != points || curve->x.size() != points || curve->y.size() != points ||
      curve->z.size() != points)
    ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);
  RequireNonDecreasingKnots(curve->knots, curve->Key().Value(), kSource);
  SetSizes(n, p, n - p + 1);
  SetControlPoints(curve->x, curve->y, curve->z);
  std::vector<double> knots = curve->knots;
  // Repeating the last knot keeps the order just checked and brings the count to n + p + 2, or 8
  // in the case of 4 cubic points.
  knots.push_back(knots.empty() ? 0.0 : knots.back());
  SetKnots(CKnotVector(std::move(knots), -p));
  SetWeights(curve->polynomial == 1, curve->weights);
  // The range is taken from the knots, so they must be set before this call.
  SetFullParameterRange();
}
