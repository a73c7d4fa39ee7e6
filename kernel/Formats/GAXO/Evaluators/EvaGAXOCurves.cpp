/*
 * Evaluates analytic curves from closed formulas and polylines by interpolating between vertices.
 * The conics share a base that loads an origin and two axes; each derived class adds its sizes and
 * range, combines the axes with two functions of t, and applies the entity's transformation last.
 * Derivatives use the same terms without the origin. ParameterOf works straight against the frame,
 * so it expects a point from before that transformation. The line only fills in the fields of its
 * straight-line base, which does the evaluating.
 */
#include "Formats/GAXO/Evaluators/EvaGAXOCurves.h"

#include <cmath>

#include "Formats/GAXO/Entities/GAXOCurves.h"
#include "Formats/GAXO/Evaluators/GAXOEvaluatorSupport.h"
#include "Geometry/SortedLists.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Dividing by this turns degrees into radians: 90 gives pi / 2.
constexpr double kDegreesPerRadian = 360.0 / kTwoPi;

// Brings an angle into [start, end) by whole periods of `end`.
double Normalise(double t, const CInterval& range) {
  while (t < range.lo) t += range.hi;
  while (t >= range.hi) t -= range.hi;
  // Both callers pass a range that starts at 0, so its end is the period: in degrees, -90 comes
  // back as 270 and 360 as 0.
  return t;
}

}  // namespace

EvaGAXOConic::EvaGAXOConic(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* conic = RequireEntity<CGAXOConic>(Entity(), "gaxo geometry\\EvaGAXOConic", 22);
  if (conic->position.IsNull()) return;
  const CTypedDtbObjectPtrR<CGAXOAxisPlacement3D> placement(args.database, conic->position, true);
  placement->GetFrame(&origin_, &xAxis_, &yAxis_, nullptr);
}

EvaGAXOCircle::EvaGAXOCircle(const CGeometryEvaluatorArgs& args)
    : EvaGAXOConic(args),
      circle_(RequireEntity<CGAXOCircle>(Entity(), "gaxo geometry\\EvaGAXOCircle", 21)) {
  range_ = {0.0, kTwoPi};
}

int EvaGAXOCircle::GetBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, range_); }

CVector3d EvaGAXOCircle::PointAt(double t) {
  const double r = circle_->radius;
  return ApplyTransformToPoint(origin_ + (xAxis_ * std::cos(t) + yAxis_ * std::sin(t)) * r);
}

CVector3d EvaGAXOCircle::DerivativeAt(double t, int) {
  return ApplyTransformToVector((yAxis_ * std::cos(t) - xAxis_ * std::sin(t)) * circle_->radius);
}

double EvaGAXOCircle::ParameterOf(const CVector3d& p) {
  const CVector3d d = p - origin_;
  // Only the direction from the centre counts, so a point off the circle gets the parameter of the
  // circle point in that direction. atan2 answers from -pi to pi, hence the normalising.
  return Normalise(std::atan2(d.Dot(yAxis_), d.Dot(xAxis_)), range_);
}

EvaGAXOEllipse::EvaGAXOEllipse(const CGeometryEvaluatorArgs& args)
    : EvaGAXOConic(args) {
  const auto* ellipse = RequireEntity<CGAXOEllipse>(Entity(), "gaxo geometry\\EvaGAXOEllipse", 20);
  a_ = ellipse->semiAxis1;
  b_ = ellipse->semiAxis2;
  range_ = {0.0, 360.0};
}

int EvaGAXOEllipse::GetBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, range_); }

CVector3d EvaGAXOEllipse::PointAt(double t) {
  const double s = t / kDegreesPerRadian;
  return ApplyTransformToPoint(origin_ + xAxis_ * (a_ * std::cos(s)) + yAxis_ * (b_ * std::sin(s)));
}

CVector3d EvaGAXOEllipse::DerivativeAt(double t, int) {
  const double s = t / kDegreesPerRadian;
  // The last division is the chain rule: t is in degrees, so the change per unit of t is that much
  // smaller than per radian.
  return ApplyTransformToVector((yAxis_ * (b_ * std::cos(s)) - xAxis_ * (a_ * std::sin(s))) / kDegreesPerRadian);
}

double EvaGAXOEllipse::ParameterOf(const CVector3d& p) {
  const CVector3d d = p - origin_;
  // A point on the ellipse has components a cos s and b sin s. Multiplying them crosswise by b and
  // a gives both the factor ab, so atan2 returns s itself and not the point's polar angle, with no
  // division by a semi-axis.
  return Normalise(std::atan2(d.Dot(yAxis_ * a_), d.Dot(xAxis_ * b_)) * kDegreesPerRadian, range_);
}

EvaGAXOHyperbola::EvaGAXOHyperbola(const CGeometryEvaluatorArgs& args)
    : EvaGAXOConic(args) {
  const auto* hyperbola = RequireEntity<CGAXOHyperbola>(Entity(), "gaxo geometry\\EvaGAXOHyperbola", 21);
  a_ = hyperbola->semiAxis;
  b_ = hyperbola->imaginarySemiAxis;
  range_ = {0.0, 1.0};
}

int EvaGAXOHyperbola::GetBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, range_); }

CVector3d EvaGAXOHyperbola::PointAt(double t) {
  // cosh is at least 1, so one branch is traced, and t = 0 is its vertex at distance a_ along the
  // x axis.
  return ApplyTransformToPoint(origin_ + xAxis_ * (a_ * std::cosh(t)) + yAxis_ * (b_ * std::sinh(t)));
}

CVector3d EvaGAXOHyperbola::DerivativeAt(double t, int) {
  return ApplyTransformToVector(xAxis_ * (a_ * std::sinh(t)) + yAxis_ * (b_ * std::cosh(t)));
}

EvaGAXOParabola::EvaGAXOParabola(const CGeometryEvaluatorArgs& args)
    : EvaGAXOConic(args) {
  focal_ = RequireEntity<CGAXOParabola>(Entity(), "gaxo geometry\\EvaGAXOParabola", 20)->focalDistance;
  range_ = {0.0, 1.0};
}

int EvaGAXOParabola::GetBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, range_); }

CVector3d EvaGAXOParabola::PointAt(double t) {
  // With focal distance 3 and t = 2 the local point is (12, 12), which satisfies y * y = 4 * 3 *
  // x.
  return ApplyTransformToPoint(origin_ + (xAxis_ * (t * t) + yAxis_ * (2.0 * t)) * focal_);
}

CVector3d EvaGAXOParabola::DerivativeAt(double t, int) {
  return ApplyTransformToVector((xAxis_ * t + yAxis_) * (2.0 * focal_));
}

// The y component alone is 2 * focal_ * t, so it determines t with its sign: 12 / (2 * 3) gives 2.
double EvaGAXOParabola::ParameterOf(const CVector3d& p) { return (p - origin_).Dot(yAxis_) / (2.0 * focal_); }

EvaGAXOLine::EvaGAXOLine(const CGeometryEvaluatorArgs& args) : EvaStraightLine(args) {
  const auto* line = RequireEntity<CGAXOLine>(Entity(), "gaxo geometry\\EvaGAXOLine", 20);
  base_ = line->point;
  step_ = line->ratios;
  range_ = {0.0, line->magnitude};
}

EvaGAXOPolyline::EvaGAXOPolyline(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      polyline_(RequireEntity<CGAXOPolyline>(Entity(), "gaxo geometry\\EvaGAXOPolyline", 20)),
      count_(polyline_->pointCount) {
  const auto n = static_cast<std::size_t>(count_);
  // A negative count makes n huge, but the first test stops it. Lists longer than the count are
  // accepted and their surplus is not used.
  if (count_ < 2 || polyline_->x.size() < n || polyline_->y.size() < n || polyline_->z.size() < n)
    ThrowAtSourceLocation("gaxo geometry\\EvaGAXOPolyline", __LINE__, MessageId::BadInputData);
  range_ = {0.0, static_cast<double>(count_ - 1)};
}

int EvaGAXOPolyline::GetBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, range_); }

CVector3d EvaGAXOPolyline::Vertex(int i) const {
  const auto k = static_cast<std::size_t>(i);
  return {polyline_->x[k], polyline_->y[k], polyline_->z[k]};
}

int EvaGAXOPolyline::Segment(double t) const {
  const double truncated = std::trunc(t);
  // Written as a negation so that NaN and values too large for an int are caught before the cast.
  // The end itself belongs to the last segment: with 5 points, t = 4 gives segment 3, and PointAt
  // then interpolates with factor 1.
  if (!(truncated < count_ - 1)) return count_ - 2;
  return truncated < 0.0 ? 0 : static_cast<int>(truncated);
}

CVector3d EvaGAXOPolyline::PointAt(double t) {
  const int i = Segment(t);
  const CVector3d a = Vertex(i);
  return ApplyTransformToPoint(a + (Vertex(i + 1) - a) * (t - i));
}

CVector3d EvaGAXOPolyline::DerivativeAt(double t, int side) {
  int c = Segment(t);
  if (side == -1 && c > 0 && t == c) --c;
  // A segment spans one unit of parameter, so the vertex difference is the derivative without any
  // division.
  return ApplyTransformToVector(Vertex(c + 1) - Vertex(c));
}
