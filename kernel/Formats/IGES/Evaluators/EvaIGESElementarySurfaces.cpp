/*
 * Computes points, derivatives and, for a point on the surface, its u and v for the elementary
 * IGES surfaces; the plain sphere and the plane only fill the fields of their base classes. The
 * constructors with a location point read it through a point evaluator, build a perpendicular
 * frame and fit the ranges to the curves or set full turns. The frame has to be there for the
 * final fit, because ParameterU and ParameterV measure against it. Evaluate and the derivatives
 * apply the evaluator's transformation last, while those two inverse methods work on coordinates
 * before it.
 */
#include "Formats/IGES/Evaluators/EvaIGESElementarySurfaces.h"

#include <cmath>

#include "Formats/IGES/Entities/Structure/IGESDirection.h"
#include "Formats/IGES/Entities/Surfaces/IGESElementarySurfaces.h"
#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// Cosine of about 18 degrees. When a unit axis is closer to Z than that, X replaces Z as the
// helper direction, so at least about 0.31 of the helper's length survives the projection off the
// axis and can be normalised.
constexpr double kSteepAxis = 0.949999988079071;

// A zero vector comes back unchanged instead of being divided into NaNs, so a caller that needs
// unit length must rule out zero itself.
CVector3d Normalised(const CVector3d& v) {
  const double length = std::sqrt(v.Dot(v));
  return length == 0.0 ? v : v / length;
}

template <class T>
const T& EntityAs(const EvaBase& evaluator, const char* file, int line) {
  const auto* entity = dynamic_cast<const T*>(evaluator.Entity());
  if (!entity) ThrowAtSourceLocation(file, line, MessageId::EntityWrongTypeInEvaluator);
  return *entity;
}

// A direction entity's components as stored; zero for no entity.
CVector3d DirectionOf(CEntityDatabase* database, CEntityKey key) {
  if (key.IsNull()) return {};
  const CTypedDtbObjectPtrR<IGESDirection> direction(database, key, true);
  return direction->direction;
}

// The location point's evaluator at parameter 0: the point's own transformation applies.
CVector3d LocationOf(const CGeometryEvaluatorArgs& args, CEntityKey key, EvaluatorHolder<EvaCurve>& holder) {
  EvaluatorHolder<EvaSurface> none;
  holder.Assign(CreateGeometryEvaluator(args.database, key, CEntityKey(), args.depth, 0, none, -1, CEntityKey()));
  // A null result fails this cast too, so a location that yields no evaluator, or a curve other
  // than a point, throws before PointAt is called.
  if (!dynamic_cast<EvaPoint*>(holder.get()))
    ThrowAtSourceLocation("IGES Geometry\\EvaIGESElementarySurfaces", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  return holder->PointAt(0.0);
}

// U from the reference direction (given in form 1, chosen otherwise) made perpendicular to the unit axis, and
// W = axis x U.
void Frame(const CVector3d& axis, bool given, const CVector3d& reference, CVector3d& u, CVector3d& w) {
  const CVector3d ref = given ? reference : (std::fabs(axis.z) > kSteepAxis ? CVector3d{1, 0, 0} : CVector3d{0, 0, 1});
  // Only the part of the reference square to the axis survives: axis (0,0,1) with a given (1,0,5)
  // yields u (1,0,0) and w (0,1,0). The order u, w, axis is right-handed.
  u = Normalised(ref - axis * axis.Dot(ref));
  w = Normalised(CrossProduct(axis, u));
}

int RangeEnds(const CInterval& r, std::vector<double>& breaks) {
  breaks = {r.lo, r.hi};
  return 2;
}

// The angle in [0, 360) degrees of a local point.
double Degrees(const CVector2d& p) {
  double a = std::atan2(p.y, p.x);
  if (a < 0.0) a += 2.0 * kPi;
  // A tiny negative angle plus a full turn can round to exactly 2 pi; this brings it back to 0 and
  // keeps the range half-open.
  if (a >= 2.0 * kPi) a -= 2.0 * kPi;
  return a * 180.0 / kPi;
}

// The part of d along the axis drops out, so an angle taken from the result does not depend on
// height.
CVector2d Local(const CVector3d& d, const CVector3d& x, const CVector3d& y) { return {d.Dot(x), d.Dot(y)}; }

}  // namespace

double UnwrapAngleDegrees(const CVector2d& p0, double& k, const CVector2d& p1) {
  const double a0 = Degrees(p0), a1 = Degrees(p1);
  // The sign of the cross product tells the shorter way round from p0 to p1; an exact half turn
  // counts as counterclockwise.
  const bool counterClockwise = p0.x * p1.y - p0.y * p1.x >= 0.0;
  const double delta = a1 - a0;
  const auto cost = [&](double candidate) {
    const double c = std::fabs(candidate);
    // Moving in the sense of the cross product costs half, which settles half turns: from 0 to 180
    // degrees the candidates -180, 180 and 540 cost 180, 90 and 270.
    return (candidate > 0.0) == counterClockwise ? 0.5 * c : c;
  };
  // From 350 to 10 degrees with k 0, the candidates -700, -340 and 20 cost 700, 340 and 10, so k
  // becomes 1 and the result is 370.
  const double less = cost(delta - 360.0), same = cost(delta), more = cost(delta + 360.0);
  int choice = 0;
  if (less >= more)
    choice = same >= more ? 1 : 0;
  else
    choice = same >= less ? -1 : 0;
  // k is both read and written: the caller has to carry it from point to point along one curve, or
  // the angle jumps by whole turns.
  k += choice;
  return a1 + 360.0 * k;
}

EvaIGESSphere::EvaIGESSphere(const CGeometryEvaluatorArgs& args)
    : EvaSphere(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto& sphere = EntityAs<IGESSphere>(*this, "IGES Geometry\\EvaIGESSphere", __LINE__);
  centre_ = {sphere.x, sphere.y, sphere.z};
  radius_ = sphere.radius;
}

EvaIGESPlaneSurface::EvaIGESPlaneSurface(const CGeometryEvaluatorArgs& args)
    : EvaPlaneCommon(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto& plane = EntityAs<IGESPlaneSurface>(*this, "IGES Geometry\\EvaIGESPlaneSurface", __LINE__);
  origin_ = LocationOf(args, plane.location, location_);
  normal_ = Normalised(DirectionOf(args.database, plane.axis));
  // Only form 1 takes its U axis from the stored reference; for other forms Frame picks X or Z.
  const bool given = plane.GetFormNumber() == 1;
  reference_ = DirectionOf(args.database, plane.reference);
  Frame(normal_, given, reference_, uAxis_, vAxis_);
  SetRangesFromTrimmingCurves(false, false);
}

EvaRightConicalSurfaceCommon::EvaRightConicalSurfaceCommon(const CGeometryEvaluatorArgs& args)
    : EvaUnParametricAxialSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  surface_ = &EntityAs<IGESElementarySurface>(*this, "IGES Geometry\\EvaRightConicalSurfaceCommon", __LINE__);
  origin_ = LocationOf(args, surface_->location, location_);
  axis_ = Normalised(DirectionOf(args.database, surface_->axis));
  radius_ = surface_->radius;
  const bool given = surface_->GetFormNumber() == 1;
  Frame(axis_, given, DirectionOf(args.database, surface_->reference), u_, w_);
  // The fit runs in form 1 as well, since v has no natural limits, though u is then set to the
  // full turn. Virtual calls made from here reach this class's ParameterU and ParameterV; they
  // must not depend on slope_, which the cone sets only after this constructor returns.
  const bool found = SetRangesFromTrimmingCurves(true, false);
  if (given || !found) SetURange({0.0, 360.0});
}

int EvaRightConicalSurfaceCommon::GetUBreakPoints(std::vector<double>& breaks) { return RangeEnds(uRange_, breaks); }
int EvaRightConicalSurfaceCommon::GetVBreakPoints(std::vector<double>& breaks) { return RangeEnds(vRange_, breaks); }

CVector3d EvaRightConicalSurfaceCommon::Evaluate(double u, double v) {
  const double a = DegreesToRadians(u);
  // With radius 10 and slope 1, v 5 gives a circle of radius 15 and v -10 the apex.
  return ApplyTransformToPoint(origin_ + axis_ * v + (u_ * std::cos(a) + w_ * std::sin(a)) * (radius_ + v * slope_));
}

CVector3d EvaRightConicalSurfaceCommon::DerivativeU(double u, double v) {
  const double a = DegreesToRadians(u);
  // No degree factor is applied: a cylinder of radius 10 gives length 10, the change per radian,
  // although u is in degrees. At a cone's apex the vector is zero.
  return ApplyTransformToVector((w_ * std::cos(a) - u_ * std::sin(a)) * (radius_ + v * slope_));
}

CVector3d EvaRightConicalSurfaceCommon::DerivativeV(double u, double) {
  const double a = DegreesToRadians(u);
  // Since v runs along the axis and not along the ruling, the length before the transformation is
  // sqrt(1 + slope * slope), which is 1 only for a cylinder.
  return ApplyTransformToVector((u_ * std::cos(a) + w_ * std::sin(a)) * slope_ + axis_);
}

double EvaRightConicalSurfaceCommon::ParameterU(const CVector3d& previous, double& turns, const CVector3d& p) {
  // Both points must be in the coordinates of origin_, before ApplyTransformToPoint.
  return UnwrapAngleDegrees(Local(previous - origin_, u_, w_), turns, Local(p - origin_, u_, w_));
}

double EvaRightConicalSurfaceCommon::ParameterV(const CVector3d&, double&, const CVector3d& p) {
  // The radial part is perpendicular to the axis, so the projection gives v for a cone as well as
  // a cylinder. Nothing wraps, hence the unused arguments.
  return (p - origin_).Dot(axis_);
}

int EvaRightConicalSurfaceCommon::RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result) {
  result.rulingAlongU = false;
  // Both samples lie 2.5 inside the ends of v: a range of 0 to 20 is sampled at 2.5 and 17.5.
  const CVector3d first = PointAt(uRange_.lo, vRange_.lo + 2.5), second = PointAt(uRange_.lo, vRange_.hi - 2.5);
  // The axis in model space: the location point and the axis through the evaluator's transformations.
  const CVector3d base = ToModelCoordinates(ApplyTransformToPoint(origin_));
  // Normalised again because a transformation may scale, and the projection below needs a unit
  // direction.
  const CVector3d direction = Normalised(ToModelVector(ApplyTransformToVector(axis_)));
  const auto project = [&](const CVector3d& p) { return base + direction * (p - base).Dot(direction); };
  result.axis = CSegment3d(project(first), project(second));
  int kind = CylinderConeKind::Cylinder;
  result.diameter1 = result.diameter2 = 2.0 * radius_;
  // The test against zero matters when the tolerance is 0, which a cylinder would otherwise pass
  // as a cone.
  if (std::fabs(slope_) >= query.angleTolerance && slope_ != 0.0) {
    result.diameter2 = std::sqrt(result.axis.lengthSquared) * slope_;
    kind = CylinderConeKind::Cone;
  }
  // A range of 0 to 180 is partial and 0 to 360 full; the tolerance lets a range just short of a
  // turn count as full.
  if (DegreesToRadians(uRange_.hi - uRange_.lo) < 2.0 * kPi - query.angleTolerance)
    kind = kind == CylinderConeKind::Cylinder ? CylinderConeKind::PartialCylinder : CylinderConeKind::PartialCone;
  return kind;
}

EvaIGESRightCircularCylindricalSurface::EvaIGESRightCircularCylindricalSurface(const CGeometryEvaluatorArgs& args)
    : EvaRightConicalSurfaceCommon(args) {
  // The base constructor accepts any elementary surface, so the exact kind is checked here; slope_
  // stays 0.
  if (!dynamic_cast<const IGESRightCircularCylindricalSurface*>(surface_))
    ThrowAtSourceLocation("IGES Geometry\\EvaIGESRightCircularCylindricalSurface", __LINE__,
                          MessageId::EntityWrongTypeInEvaluator);
}

EvaIGESRightCircularConicalSurface::EvaIGESRightCircularConicalSurface(const CGeometryEvaluatorArgs& args)
    : EvaRightConicalSurfaceCommon(args) {
  if (!dynamic_cast<const IGESRightCircularConicalSurface*>(surface_))
    ThrowAtSourceLocation("IGES Geometry\\EvaIGESRightCircularConicalSurface", __LINE__,
                          MessageId::EntityWrongTypeInEvaluator);
  // The stored angle lies between axis and ruling, in degrees: 45 gives slope 1, a radius that
  // grows as fast as v.
  slope_ = std::tan(DegreesToRadians(surface_->second));
}

EvaIGESSphericalSurface::EvaIGESSphericalSurface(const CGeometryEvaluatorArgs& args)
    : EvaUnParametricAxialSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto& sphere = EntityAs<IGESSphericalSurface>(*this, "IGES Geometry\\EvaIGESSphericalSurface", __LINE__);
  centre_ = LocationOf(args, sphere.location, location_);
  radius_ = sphere.radius;
  const bool formOne = sphere.GetFormNumber() == 1;
  bool found = false;
  if (formOne) {
    axis_ = Normalised(DirectionOf(args.database, sphere.axis));
    Frame(axis_, true, DirectionOf(args.database, sphere.reference), u_, w_);
  } else {
    // The axis perpendicular to the direction of the curves' mean, so that they lie near the equator.
    CVector3d mean;
    // This first pass is for the mean alone: the frame is not set yet, so the result is ignored
    // and the pass after Frame decides.
    SetRangesFromTrimmingCurves(true, true, &mean);
    const CVector3d p = Normalised(mean - centre_);
    const CVector3d q = std::fabs(p.z) > kSteepAxis ? CVector3d{1, 0, 0} : CVector3d{0, 0, 1};
    // Removing the part along p puts the mean's direction at latitude 0: a mean towards +X gives
    // the axis Z. A mean at the centre leaves p zero, and the axis is Z again.
    axis_ = Normalised(q - p * q.Dot(p));
    Frame(axis_, false, {}, u_, w_);
    found = SetRangesFromTrimmingCurves(true, true);
  }
  if (formOne || !found) SetParameterRanges({0.0, 360.0}, {-90.0, 90.0});
}

int EvaIGESSphericalSurface::GetUBreakPoints(std::vector<double>& breaks) { return RangeEnds(uRange_, breaks); }
int EvaIGESSphericalSurface::GetVBreakPoints(std::vector<double>& breaks) { return RangeEnds(vRange_, breaks); }

CVector3d EvaIGESSphericalSurface::Evaluate(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  return ApplyTransformToPoint(centre_ + axis_ * (radius_ * std::sin(b)) +
                               (u_ * std::cos(a) + w_ * std::sin(a)) * (radius_ * std::cos(b)));
}

CVector3d EvaIGESSphericalSurface::DerivativeU(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  // Towards v 90 or -90 the cosine goes to zero: all u meet in the pole and this derivative
  // vanishes.
  return ApplyTransformToVector((w_ * std::cos(a) - u_ * std::sin(a)) * (radius_ * std::cos(b)));
}

CVector3d EvaIGESSphericalSurface::DerivativeV(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  return ApplyTransformToVector(axis_ * (radius_ * std::cos(b)) -
                                (u_ * std::cos(a) + w_ * std::sin(a)) * (radius_ * std::sin(b)));
}

double EvaIGESSphericalSurface::ParameterU(const CVector3d& previous, double& turns, const CVector3d& p) {
  return UnwrapAngleDegrees(Local(previous - centre_, u_, w_), turns, Local(p - centre_, u_, w_));
}

double EvaIGESSphericalSurface::ParameterV(const CVector3d&, double&, const CVector3d& p) {
  const CVector3d d = p - centre_;
  const double along = d.Dot(axis_);
  const CVector3d across = d - axis_ * along;
  double latitude = Degrees({std::sqrt(across.Dot(across)), along});
  // The first component given to Degrees is not negative, so the angle is in 0 to 90 or 270 to
  // 360; the upper band becomes the negative latitudes, 300 turning into -60.
  if (latitude > 180.0) latitude -= 360.0;
  return latitude;
}

EvaIGESToroidalSurface::EvaIGESToroidalSurface(const CGeometryEvaluatorArgs& args)
    : EvaUnParametricAxialSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto& torus = EntityAs<IGESToroidalSurface>(*this, "IGES Geometry\\EvaIGESToroidalSurface", __LINE__);
  centre_ = LocationOf(args, torus.location, location_);
  axis_ = Normalised(DirectionOf(args.database, torus.axis));
  major_ = torus.radius;
  minor_ = torus.second;
  const bool formOne = torus.GetFormNumber() == 1;
  Frame(axis_, formOne, DirectionOf(args.database, torus.reference), u_, w_);
  // Form 1 skips the fit altogether: unlike the cylinder's v, both parameters here have a full
  // turn to fall back on.
  const bool found = !formOne && SetRangesFromTrimmingCurves(true, true);
  if (formOne || !found) SetParameterRanges({0.0, 360.0}, {0.0, 360.0});
}

int EvaIGESToroidalSurface::GetUBreakPoints(std::vector<double>& breaks) { return RangeEnds(uRange_, breaks); }
int EvaIGESToroidalSurface::GetVBreakPoints(std::vector<double>& breaks) { return RangeEnds(vRange_, breaks); }

CVector3d EvaIGESToroidalSurface::Evaluate(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  // With major radius 10 and minor 2, u 0 lies 12 from the axis, u 180 lies 8 from it, and u 90
  // lies 2 above the centre plane.
  return ApplyTransformToPoint(centre_ + (u_ * std::cos(b) + w_ * std::sin(b)) * (major_ + minor_ * std::cos(a)) +
                               axis_ * (minor_ * std::sin(a)));
}

CVector3d EvaIGESToroidalSurface::DerivativeU(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  return ApplyTransformToVector(axis_ * (minor_ * std::cos(a)) -
                                (u_ * std::cos(b) + w_ * std::sin(b)) * (minor_ * std::sin(a)));
}

CVector3d EvaIGESToroidalSurface::DerivativeV(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  return ApplyTransformToVector((w_ * std::cos(b) - u_ * std::sin(b)) * (major_ + minor_ * std::cos(a)));
}

double EvaIGESToroidalSurface::ParameterU(const CVector3d& previous, double& turns, const CVector3d& p) {
  const auto tube = [&](const CVector3d& point) {
    const CVector3d d = point - centre_;
    const double along = d.Dot(axis_);
    const CVector3d across = d - axis_ * along;
    // The tube's cross-section laid flat: with major radius 10, a point 10 from the axis and 2 up
    // becomes (0, 2), so u is 90 degrees.
    return CVector2d{std::sqrt(across.Dot(across)) - major_, along};
  };
  return UnwrapAngleDegrees(tube(previous), turns, tube(p));
}

double EvaIGESToroidalSurface::ParameterV(const CVector3d& previous, double& turns, const CVector3d& p) {
  // Both u and v wrap on a torus, so each needs its own running turn count.
  return UnwrapAngleDegrees(Local(previous - centre_, u_, w_), turns, Local(p - centre_, u_, w_));
}
