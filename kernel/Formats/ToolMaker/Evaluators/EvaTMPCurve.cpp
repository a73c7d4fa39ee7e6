/*
 * Evaluates curves given as (u, v) polylines on a surface, and assembles trimmed surfaces from a
 * base surface and such curves. A curve finds its segment from t, interpolates there and maps the
 * result through its surface evaluator. A trimmed surface creates its base surface first and hands
 * that one evaluator to each boundary, so they share it instead of building their own.
 */
#include "Formats/ToolMaker/Evaluators/EvaTMPCurve.h"

#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Formats/ToolMaker/Entities/TMBoundary.h"
#include "Formats/ToolMaker/Entities/TMPCurve.h"
#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"
#include "Formats/ToolMaker/Evaluators/AxisRotation.h"
#include "Formats/ToolMaker/Evaluators/EvaTMCurves.h"

EvaTMPCurve::EvaTMPCurve(const CGeometryEvaluatorArgs& args)
    : EvaPCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      curve_(dynamic_cast<const TMPCurve*>(Entity())) {
  constexpr const char* kSource = "toolmaker\\EvaTMPCurve";
  if (!curve_) ThrowAtSourceLocation(kSource, 23, MessageId::EntityWrongTypeInEvaluator);
  if (curve_->uvPoints.size() < 2) ThrowAtSourceLocation(kSource, 28, MessageId::BadInputData);
  if (curve_->surface.IsNull()) ThrowAtSourceLocation(kSource, 32, MessageId::BadInputData);
  // A surface handed in by the caller is reused only when it evaluates the very entity this curve
  // names. Otherwise the (u, v) points would be read in the parameters of another surface.
  if (args.surface && *args.surface) {
    const CEntityBase* surfaceEntity = (*args.surface)->Entity();
    if (!surfaceEntity || surfaceEntity->Key() != curve_->surface)
      ThrowAtSourceLocation(kSource, 42, MessageId::EntityWrongTypeInEvaluator);
    surface_ = *args.surface;
  } else {
    // With no surface given, the curve creates one itself, under the same work plane and depth.
    // The empty holder fills the surface argument, which a surface has no use for here.
    EvaluatorHolder<EvaSurface> none;
    surface_.Assign(CreateGeometryEvaluator(args.database, curve_->surface, args.workPlane, args.depth, args.reserved,
                                            none, -1, CEntityKey()));
  }
  representation_ = PCurveRepresentation::ParameterSpace;
  // Each segment takes one unit of t, so 5 points give the range 0 to 4.
  range_ = {0.0, static_cast<double>(curve_->uvPoints.size() - 1)};
}

int EvaTMPCurve::GetBreakPoints(std::vector<double>& breaks) { return TMIntegerBreaks(breaks, range_); }

CVector3d EvaTMPCurve::ParameterPointAt(double t) {
  const auto& points = curve_->uvPoints;
  // The last segment starts at the last point but one. With 3 points, t = 2 is evaluated on
  // segment 1 with h = 1, which is its far end.
  const int last = static_cast<int>(points.size()) - 2;
  const int j = TMSpanIndex(t, last);
  const CVector2d& a = points[static_cast<std::size_t>(j)];
  const CVector2d& b = points[static_cast<std::size_t>(j) + 1];
  // Parameters at or below zero, and NaN, give the first point instead of extending the first
  // segment backwards.
  if (!(t > 0.0)) return {a.x, a.y, 0.0};
  const double h = t - j;
  if (a.x != b.x || a.y != b.y) return {a.x + (b.x - a.x) * h, a.y + (b.y - a.y) * h, 0.0};
  return {a.x, a.y, 0.0};
}

// The derivative is the plain difference of the segment's ends, because t grows by one along it.
// It jumps at the points: at t = 1, side -1 uses segment 0 and side 1 uses segment 1. At the end
// of the curve both sides use the last segment.
CVector3d EvaTMPCurve::ParameterDerivativeAt(double t, int side) const {
  const auto& points = curve_->uvPoints;
  const int last = static_cast<int>(points.size()) - 2;
  int j = TMSpanIndex(t, static_cast<int>(points.size()));
  if (t == static_cast<double>(j) && side == -1 && j > 0) --j;
  if (j > last) j = last;
  const CVector2d& a = points[static_cast<std::size_t>(j)];
  const CVector2d& b = points[static_cast<std::size_t>(j) + 1];
  return {b.x - a.x, b.y - a.y, 0.0};
}

CVector3d EvaTMPCurve::PointAt(double t) { return ApplyTransformToPoint(SurfacePointAt(t)); }

// Applies the chain rule: the surface's u and v derivatives are weighted by the rates at which the
// curve moves in u and v. The parameters are clamped first, so a point slightly off the surface's
// range is evaluated on its border. Where singular parameters cannot be avoided, a default vector
// is returned.
CVector3d EvaTMPCurve::DerivativeAt(double t, int side) {
  const CVector3d uv = ParameterPointAt(t);
  const CVector3d d = ParameterDerivativeAt(t, side);
  double u = surface_->URange().Clamp(uv.x), v = surface_->VRange().Clamp(uv.y);
  if (!surface_->AvoidSingularParameters(u, v)) return {};
  return ApplyTransformToVector(surface_->DerivativeU(u, v) * d.x + surface_->DerivativeV(u, v) * d.y);
}

EvaTMTrimmedSurface::EvaTMTrimmedSurface(const CGeometryEvaluatorArgs& args)
    : EvaTrimmedSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* trimmed = dynamic_cast<const TMTrimmedSurface*>(Entity());
  if (!trimmed) ThrowAtSourceLocation("toolmaker\\EvaTMTrimmedSurface", 22, MessageId::EntityWrongTypeInEvaluator);
  EvaluatorHolder<EvaSurface> none;
  // This must precede the boundaries, since the lambda below passes the base surface to each of
  // them.
  baseSurface_.Assign(CreateGeometryEvaluator(args.database, trimmed->surface, args.workPlane, args.depth,
                                              args.reserved, none, -1, CEntityKey()));
  const auto boundary = [&](CEntityKey key) {
    EvaluatorHolder<EvaPCurve> curve;
    curve.Assign(CreateGeometryEvaluator(args.database, key, args.workPlane, args.depth, args.reserved, baseSurface_,
                                         args.representation, CEntityKey()));
    return curve;
  };
  // The boundary key may name a single curve directly, which is then the outer boundary with no
  // inner ones.
  if (args.database->GetEntityTypeNumber(trimmed->boundary) == TMPCurve::kTypeNumber) {
    outerBoundaryGiven_ = 1;
    outerBoundary_ = boundary(trimmed->boundary);
    return;
  }
  std::vector<CEntityKey> members;
  {
    // The keys are copied out so that the boundary entity is released before any evaluator is
    // created.
    CTypedDtbObjectPtrR<TMBoundary> held(args.database, trimmed->boundary, true);
    members = held->members;
  }
  if (members.empty()) return;
  outerBoundaryGiven_ = 1;
  // The first member is the outer boundary and the others are inner: 3 members give one outer and
  // 2 inner.
  outerBoundary_ = boundary(members.front());
  innerBoundaryCount_ = static_cast<int>(members.size()) - 1;
  for (std::size_t i = 1; i < members.size(); ++i) innerBoundaries_.push_back(boundary(members[i]));
}
