#include "Formats/IGES/Evaluators/EvaIGESRationalBSplineSurface.h"

#include "Formats/IGES/Entities/Surfaces/IGESRationalBSplineSurface.h"
#include "Runtime/Exceptions.h"

EvaIGESRationalBSplineSurface::EvaIGESRationalBSplineSurface(const CGeometryEvaluatorArgs& args)
    : EvaRationalBSplineSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* spline = dynamic_cast<const IGESRationalBSplineSurface*>(Entity());
  if (!spline)
    ThrowAtSourceLocation("IGES Geometry\\EvaIGESRationalBSplineSurface", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  // An entity whose parameters were never read has all counts 0: the empty surface.
  if (spline->k1 == 0 && spline->k2 == 0 && spline->m1 == 0 && spline->m2 == 0 && !(spline->n1 == 1 && spline->n2 == 1)) {
    MakeDegeneratePoint();
    return;
  }
  SetSizes(spline->k1, spline->m1, spline->n1, spline->k2, spline->m2, spline->n2);
  SetControlPoints(spline->x, spline->y, spline->z);
  SetKnots(spline->uKnots, spline->vKnots);
  // Non-positive weights of a rational surface are reported and refuse the evaluator (8017).
  SetWeights(spline->prop3 == 1, spline->weights);
  SetParameterRanges(spline->u0, spline->u1, spline->v0, spline->v1);
}
