/*
 * Turns stored B-spline curves and surfaces into evaluators by checking their data and loading it
 * into the rational B-spline bases. The general constructors load sizes, control points, uniform
 * knots and unit weights; the derived constructors then replace the knots and, for rational kinds,
 * the weights. The parameter range is set again after each change of knots. Data that does not fit
 * its counts ends in an exception from the constructor, so no half-loaded evaluator is left
 * behind. The surface also remembers its last differentiated point.
 */
#include "Formats/GAXO/Evaluators/EvaGAXOBSplines.h"

#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/Evaluators/GAXOEvaluatorSupport.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr const char* kCurveSource = "gaxo geometry\\EvaGAXOBSplineCurve";
constexpr const char* kSurfaceSource = "gaxo geometry\\EvaGAXOBSplineSurface";

[[noreturn]] void Refuse(const char* source, int line) {
  ThrowAtSourceLocation(source, line, MessageId::EntityWrongTypeInEvaluator);
}

// Requires exactly the given shape, row by row. A negative count becomes a huge size in the cast
// and so fails the comparison.
bool GridFits(const GAXOGrid& grid, std::int32_t rows, std::int32_t columns) {
  if (grid.size() != static_cast<std::size_t>(rows)) return false;
  for (const auto& row : grid)
    if (row.size() != static_cast<std::size_t>(columns)) return false;
  return true;
}

}  // namespace

EvaGAXOBSplineCurve::EvaGAXOBSplineCurve(const CGeometryEvaluatorArgs& args)
    : EvaRationalBSplineCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      curve_(RequireEntity<CGAXOBSplineCurve>(Entity(), kCurveSource, 22)) {
  const CGAXOBSplineCurve& c = *curve_;
  SetRecordNumber(static_cast<int>(c.Key().Value()));
  // Passes the last control point index, the degree and the number of spans: 7 points of degree 3
  // give 6, 3 and 4.
  SetSizes(c.controlPointCount - 1, c.degree, c.controlPointCount - c.degree);
  const auto n = static_cast<std::size_t>(c.controlPointCount);
  // The three coordinates are separate arrays, so each must match the count before they are
  // combined into points.
  if (c.x.size() != n || c.y.size() != n || c.z.size() != n) Refuse(kCurveSource, __LINE__);
  SetControlPoints(c.x, c.y, c.z);
  SetUniformKnots();
  // Only the value 1 marks the curve as closed; anything else counts as not closed.
  SetPlanarity(false, CVector3d(), c.closed == 1);
  SetUnitWeights();
  SetFullParameterRange();
}

void EvaGAXOBSplineCurve::TakeKnots(const GAXOKnots& knots, const std::vector<double>* weights, const char* source) {
  // KnotFault returns text, and an empty one means the knots suit the degree and the point count.
  if (*KnotFault(knots, curve_->degree, curve_->controlPointCount) != '\0') Refuse(source, __LINE__);
  SetKnots(CKnotVector(ExpandKnots(knots), -curve_->degree));
  // A null pointer leaves the unit weights of the general constructor in place, which is how the
  // non-rational kind uses this method.
  if (weights) {
    if (weights->size() != static_cast<std::size_t>(curve_->controlPointCount) || !WeightsPositive(*weights))
      Refuse(source, __LINE__);
    SetWeights(false, *weights);
  }
  SetFullParameterRange();
}

// The general constructor has already set uniform knots; these replace them, so the range must be
// set once more.
EvaGAXOBezierCurve::EvaGAXOBezierCurve(const CGeometryEvaluatorArgs& args) : EvaGAXOBSplineCurve(args) {
  SetBezierKnots();
  SetFullParameterRange();
}

EvaGAXOQuasiUniformCurve::EvaGAXOQuasiUniformCurve(const CGeometryEvaluatorArgs& args) : EvaGAXOBSplineCurve(args) {
  SetClampedUniformKnots();
  SetFullParameterRange();
}

EvaGAXOBSplineCurveWithKnots::EvaGAXOBSplineCurveWithKnots(const CGeometryEvaluatorArgs& args)
    : EvaGAXOBSplineCurve(args) {
  constexpr const char* kSource = "gaxo geometry\\EvaGAXOBSplineCurveWithKnots";
  // The general constructor accepted any B-spline curve. This second check demands the kind that
  // has knots, and a failure is reported under this class's own source name.
  TakeKnots(RequireEntity<CGAXOBSplineCurveWithKnots>(&Curve(), kSource, 21)->knots, nullptr, kSource);
}

EvaGAXORationalBSplineCurveWithKnots::EvaGAXORationalBSplineCurveWithKnots(const CGeometryEvaluatorArgs& args)
    : EvaGAXOBSplineCurve(args) {
  constexpr const char* kSource = "gaxo geometry\\EvaGAXORationalBSplineCurveWithKnots";
  const auto* curve = RequireEntity<CGAXORationalBSplineCurveWithKnots>(&Curve(), kSource, 23);
  TakeKnots(curve->knots, &curve->weights, kSource);
}

EvaGAXOBSplineSurface::EvaGAXOBSplineSurface(const CGeometryEvaluatorArgs& args)
    : EvaRationalBSplineSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      surface_(RequireEntity<CGAXOBSplineSurface>(Entity(), kSurfaceSource, 23)) {
  const CGAXOBSplineSurface& s = *surface_;
  SetRecordNumber(static_cast<int>(s.Key().Value()));
  // Same three sizes per direction, u first: 5 by 4 points with degrees 3 and 2 give 4, 3, 2 and
  // 3, 2, 2.
  SetSizes(s.uCount - 1, s.uDegree, s.uCount - s.uDegree, s.vCount - 1, s.vDegree, s.vCount - s.vDegree);
  // Rows run along u and columns along v, in all three coordinate grids alike.
  for (const GAXOGrid* grid : {&s.x, &s.y, &s.z})
    if (!GridFits(*grid, s.uCount, s.vCount)) Refuse(kSurfaceSource, __LINE__);
  SetControlPointGrid(s.x, s.y, s.z);
  SetUniformKnots();
  SetUnitWeights();
  SetFullParameterRanges();
}

// One evaluation yields the point and both derivatives, so asking for the U and then the V
// derivative at the same parameters computes once. The match is exact, without tolerance. The
// results are kept untransformed, and the transform is applied on each return.
void EvaGAXOBSplineSurface::Differentiate(double u, double v) {
  if (u == cachedU_ && v == cachedV_) return;
  spline_.EvaluateWithDerivatives(u, v, point_, du_, dv_);
  cachedU_ = u;
  cachedV_ = v;
}

CVector3d EvaGAXOBSplineSurface::Evaluate(double u, double v) {
  if (u == cachedU_ && v == cachedV_) return ApplyTransformToPoint(point_);
  // A miss does not fill the cache: a point asked for after its derivatives comes free, while one
  // asked for before them is computed twice.
  return EvaRationalBSplineSurface::Evaluate(u, v);
}

CVector3d EvaGAXOBSplineSurface::DerivativeU(double u, double v) {
  Differentiate(u, v);
  return ApplyTransformToVector(du_);
}

CVector3d EvaGAXOBSplineSurface::DerivativeV(double u, double v) {
  Differentiate(u, v);
  // Derivatives go through the vector transform, not the point transform used for positions.
  return ApplyTransformToVector(dv_);
}

void EvaGAXOBSplineSurface::TakeKnots(const GAXOSurfaceKnots& knots, const GAXOGrid* weights, const char* source) {
  const CGAXOBSplineSurface& s = *surface_;
  // A fault in either direction refuses the whole surface before any knots are replaced.
  if (*KnotFault(knots.u, s.uDegree, s.uCount) != '\0' || *KnotFault(knots.v, s.vDegree, s.vCount) != '\0')
    Refuse(source, __LINE__);
  SetKnots(CKnotVector(ExpandKnots(knots.u), -s.uDegree), CKnotVector(ExpandKnots(knots.v), -s.vDegree));
  if (weights) {
    // Weights need the same u by v shape as the control points, one for each, and must pass the
    // positivity check.
    if (!GridFits(*weights, s.uCount, s.vCount) || !WeightsPositive(*weights)) Refuse(source, __LINE__);
    SetWeightGrid(false, *weights);
  }
  SetFullParameterRanges();
}

EvaGAXOBSplineSurfaceWithKnots::EvaGAXOBSplineSurfaceWithKnots(const CGeometryEvaluatorArgs& args)
    : EvaGAXOBSplineSurface(args) {
  constexpr const char* kSource = "GAXO Geometry\\EvaGAXOBSplineSurfaceWithKnots";
  TakeKnots(RequireEntity<CGAXOBSplineSurfaceWithKnots>(&Surface(), kSource, 25)->knots, nullptr, kSource);
}

EvaGAXORationalBSplineSurfaceWithKnots::EvaGAXORationalBSplineSurfaceWithKnots(const CGeometryEvaluatorArgs& args)
    : EvaGAXOBSplineSurface(args) {
  constexpr const char* kSource = "gaxo geometry\\EvaGAXORationalBSplineSurfaceWithKnots";
  const auto* surface = RequireEntity<CGAXORationalBSplineSurfaceWithKnots>(&Surface(), kSource, 25);
  // Both pointers refer to members of the entity, so knots and weights are read from it directly
  // without a copy being made here.
  TakeKnots(surface->knots, &surface->weights, kSource);
}
