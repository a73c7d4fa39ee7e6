// The simple IGES curve evaluators: line, circular arc, conic arc, copious data, point.
#include "Formats/IGES/Evaluators/EvaIGESCurve.h"

#include <algorithm>
#include <cmath>

#include "Evaluator/EvaluatorLog.h"
#include "Formats/IGES/IGESBase.h"
#include "Formats/IGES/Entities/Curves/IGESCircularArc.h"
#include "Formats/IGES/Entities/Curves/IGESConicArc.h"
#include "Formats/IGES/Entities/Curves/IGESCopiousData.h"
#include "Formats/IGES/Entities/Curves/IGESLine.h"
#include "Formats/IGES/Entities/Curves/IGESPoint.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// An absolute difference in the entity's own units, not a fraction of the radius. The float
// literal widens to slightly less than 0.02.
constexpr double kArcRadiusTolerance = static_cast<double>(0.02f);

// Throws on a wrong entity type, so the constructors can use the result without a null check. It
// reads the evaluator's entity, so the evaluator base must be constructed first, as it is in the
// member initialisers.
template <typename T>
const T* EntityAs(const EvaBase& evaluator, const char* source, int line) {
  const T* entity = dynamic_cast<const T*>(evaluator.Entity());
  if (!entity) ThrowAtSourceLocation(source, line, MessageId::EntityWrongTypeInEvaluator);
  return entity;
}

[[noreturn]] void RefuseInput(const char* source, int line) {
  ThrowAtSourceLocation(source, line, MessageId::BadInputData);
}

// Shifts by one turn at most, which is enough for the results of atan2. The second test also
// catches a tiny negative angle: -1e-20 plus a turn rounds to a full turn and becomes 0.
double NormalisedAngle(double angle) {
  if (angle < 0.0) angle += kTwoPi;
  if (angle >= kTwoPi) angle -= kTwoPi;
  return angle;
}

double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }

}  // namespace

IGESSendingSystem SendingSystemOf(const EvaGeometryBase& evaluator) {
  return {evaluator.SendingSystemText(), evaluator.SendingSystemVersionText()};
}

// Line.

EvaIGESLine::EvaIGESLine(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                         int reserved, const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey),
      line_(EntityAs<IGESLine>(*this, "IGES Geometry\\EvaIGESLine", 20)) {
  range_ = {0.0, 1.0};
}

int EvaIGESLine::GetBreakPoints(std::vector<double>& breaks) {
  breaks = {0.0, 1.0};
  return 2;
}

// There is no clamping, so t outside 0 to 1 continues along the line.
CVector3d EvaIGESLine::PointAt(double t) {
  return ApplyTransformToPoint(line_->start * (1.0 - t) + line_->end * t);
}

CVector3d EvaIGESLine::DerivativeAt(double, int) { return ApplyTransformToVector(line_->end - line_->start); }

// The direction has unit length, except that a line of no length gives a zero vector and still
// returns true.
bool EvaIGESLine::GetLine(CVector3d& origin, CVector3d& direction) {
  origin = ToModelCoordinates(PointAt(0.0));
  const CVector3d chord = ToModelCoordinates(PointAt(1.0)) - origin;
  const double length = Length(chord);
  direction = chord / (length == 0.0 ? 1.0 : length);
  return true;
}

// The initial members already hold the cosine and sine of 0, so the early return is right on a
// first call with 0 too.
void EvaIGESLine::CacheAngle(double angle) {
  if (angle == angle_) return;
  angle_ = angle;
  cosine_ = std::cos(angle);
  sine_ = std::sin(angle);
}

// Sets cosine_ and sine_ as well, so the rotation methods must call it before they read them. The
// line needs a length, since d.Dot(d) is a divisor. For an axis from (0, 0, 0) to (0, 0, 2) and p
// = (3, 0, 1), the foot is (0, 0, 1), radial (3, 0, 0) and normal (0, 3, 0).
EvaIGESLine::AxisFrame EvaIGESLine::FrameAbout(const CVector3d& p, double angle) {
  CacheAngle(angle);
  const CVector3d a = PointAt(0.0);
  const CVector3d d = PointAt(1.0) - a;
  AxisFrame frame;
  frame.foot = a + d * ((p - a).Dot(d) / d.Dot(d));
  frame.radial = p - frame.foot;
  frame.normal = CrossProduct(d, frame.radial) / Length(d);
  return frame;
}

// Radial and normal are perpendicular and equally long, so their cosine and sine mix keeps p's
// distance from the axis. In the example at FrameAbout a quarter turn gives (0, 3, 1).
CVector3d EvaIGESLine::RotateAboutAxis(const CVector3d& p, double angle) {
  const AxisFrame f = FrameAbout(p, angle);
  return f.foot + f.radial * cosine_ + f.normal * sine_;
}

// The derivative by angle; the foot does not move with the angle and drops out.
CVector3d EvaIGESLine::RotationDerivative(const CVector3d& p, double angle) {
  const AxisFrame f = FrameAbout(p, angle);
  return f.normal * cosine_ - f.radial * sine_;
}

// Circular arc.

EvaIGESCircularArc::EvaIGESCircularArc(CEntityDatabase* database, const CEntityKey& key,
                                       const CEntityKey& workPlaneKey, int depth, int reserved,
                                       const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey),
      arc_(EntityAs<IGESCircularArc>(*this, "IGES Geometry\\EvaIGESCircularArc", 25)) {
  const IGESCircularArc& arc = *arc_;
  // The start point alone sets the radius, and the end point has only to agree within the
  // tolerance: 10 against 10.01 passes, 10 against 10.03 is refused.
  radius_ = std::hypot(arc.startX - arc.centreX, arc.startY - arc.centreY);
  const double endRadius = std::hypot(arc.endX - arc.centreX, arc.endY - arc.centreY);
  if (std::fabs(endRadius - radius_) > kArcRadiusTolerance) {
    LogEvaluatorMessage(
        EvaluatorLogSeverity::Error,
        FormatResourceString(MessageId::RadiusMismatch, arc.GetDirectorySequenceNumber(), radius_, endRadius));
    RefuseInput("IGES Geometry\\EvaIGESCircularArc", 41);
  }
  if (radius_ == 0.0) {
    LogEvaluatorMessage(EvaluatorLogSeverity::Error,
                        FormatResourceString(MessageId::ZeroRadius, arc.GetDirectorySequenceNumber()));
    RefuseInput("IGES Geometry\\EvaIGESCircularArc", 47);
  }
  startAngle_ = NormalisedAngle(std::atan2(arc.startY - arc.centreY, arc.startX - arc.centreX));
  endAngle_ = NormalisedAngle(std::atan2(arc.endY - arc.centreY, arc.endX - arc.centreX));
  // The arc runs counterclockwise, so the end angle must exceed the start. From 1.5 pi to 0.5 pi
  // the end becomes 2.5 pi, a sweep of pi; equal angles become a full circle.
  if (startAngle_ >= endAngle_) endAngle_ += kTwoPi;
  // Both choices trace the same points. The offset turns a parameter that starts at 0 back into
  // the true angle.
  if (ArcZeroStartTest(SendingSystemOf(*this))) {
    range_ = {0.0, endAngle_ - startAngle_};
    angleOffset_ = startAngle_;
  } else {
    range_ = {startAngle_, endAngle_};
    angleOffset_ = 0.0;
  }
}

int EvaIGESCircularArc::GetBreakPoints(std::vector<double>& breaks) {
  breaks = {range_.lo, range_.hi};
  return 2;
}

CVector3d EvaIGESCircularArc::PointAt(double t) {
  const IGESCircularArc& arc = *arc_;
  // The ends return the stored coordinates, because the end point may lie off the computed circle
  // by up to the tolerance and the cosine and sine round.
  if (t == range_.lo) return ApplyTransformToPoint({arc.startX, arc.startY, arc.zt});
  if (t == range_.hi) return ApplyTransformToPoint({arc.endX, arc.endY, arc.zt});
  const double phi = t + angleOffset_;
  return ApplyTransformToPoint({arc.centreX + radius_ * std::cos(phi), arc.centreY + radius_ * std::sin(phi), arc.zt});
}

CVector3d EvaIGESCircularArc::DerivativeAt(double t, int) {
  const double phi = t + angleOffset_;
  return ApplyTransformToVector({-radius_ * std::sin(phi), radius_ * std::cos(phi), 0.0});
}

// Conic arc.

EvaIGESConicArc::EvaIGESConicArc(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                                 int depth, int reserved, const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey),
      conic_(EntityAs<IGESConicArc>(*this, "IGES Geometry\\EvaIGESConicArc", 30)) {
  const IGESConicArc& c = *conic_;
  degenerate_ = ClassifyConic(c.a, c.b, c.c, c.d, c.e, c.f).degenerate;
  form_ = c.GetFormNumber();
  double t1 = 0.0, t2 = 0.0;
  if (form_ == 1) {
    // Both quotients under the roots below must be positive for an ellipse about the origin. With
    // a = 1, c = 4, f = -4 the semi-axes are 2 and 1.
    if (!(c.f * c.a < 0.0 && c.f * c.c < 0.0)) degenerate_ = true;
    if (!degenerate_) {
      a_ = std::sqrt(-c.f / c.a);
      b_ = std::sqrt(-c.f / c.c);
      // Dividing by the semi-axes gives the parameter that Local feeds to cosine and sine, which
      // is not the polar angle unless the axes are equal.
      t1 = NormalisedAngle(std::atan2(c.startY / b_, c.startX / a_));
      t2 = NormalisedAngle(std::atan2(c.endY / b_, c.endX / a_));
      if (t2 <= t1) t2 += kTwoPi;
      range_ = {t1, t2};
    }
  } else if (form_ == 2) {
    // The signs tell which axis the hyperbola crosses. With a = 1, c = -1, f = -4 it crosses x, a_
    // and b_ are both 2, and the parameter comes from y = b_ tan(u).
    if (c.f * c.a < 0.0 && c.f * c.c > 0.0) {
      axisX_ = true;
      a_ = std::sqrt(-c.f / c.a);
      b_ = std::sqrt(c.f / c.c);
      t1 = std::atan(c.startY / b_);
      t2 = std::atan(c.endY / b_);
    } else if (c.f * c.a > 0.0 && c.f * c.c < 0.0) {
      axisX_ = false;
      a_ = std::sqrt(c.f / c.a);
      b_ = std::sqrt(-c.f / c.c);
      t1 = std::atan(c.startX / a_);
      t2 = std::atan(c.endX / a_);
    } else {
      degenerate_ = true;
    }
    if (t1 == t2) degenerate_ = true;
    if (!degenerate_) {
      sense_ = 1.0;
      // The range must ascend, so a falling sweep is negated: 0.5 to -0.3 is stored as -0.5 to
      // 0.3, and Local multiplies by sense_ to get the angle back.
      if (t1 > t2) {
        sense_ = -1.0;
        LogEvaluatorMessage(EvaluatorLogSeverity::Warning,
                            CString(u"Reversed hyperbola in conic arc ") + Format(u"%d", c.GetDirectorySequenceNumber()));
      }
      range_ = {sense_ * t1, sense_ * t2};
    }
  } else if (form_ == 3) {
    double from = 0.0, to = 0.0;
    // Solving a x^2 + e y = 0 for y gives p_, with x as the parameter; a = 1 and e = -4 give y =
    // 0.25 x^2. The next case swaps the axes.
    if (c.a != 0.0 && c.e != 0.0) {
      axisX_ = true;
      p_ = -c.a / c.e;
      from = c.startX;
      to = c.endX;
    } else if (c.c != 0.0 && c.d != 0.0) {
      axisX_ = false;
      p_ = -c.c / c.d;
      from = c.startY;
      to = c.endY;
    } else {
      degenerate_ = true;
    }
    if (!degenerate_) {
      if (from < to) {
        sense_ = 1.0;
        range_ = {from, to};
      } else if (to < from) {
        sense_ = -1.0;
        // Running from 3 down to 1 is stored as -3 to -1. The squared term is the same for either
        // sign, so sense_ enters the linear coordinate alone.
        range_ = {-from, -to};
      } else {
        degenerate_ = true;
      }
    }
  } else {
    degenerate_ = true;
  }
  // A degenerate conic is not refused; it becomes the straight chord from start to end. This comes
  // last so that it overrides a range set above.
  if (degenerate_) range_ = {0.0, 1.0};
}

int EvaIGESConicArc::GetBreakPoints(std::vector<double>& breaks) {
  breaks = {range_.lo, range_.hi};
  return 2;
}

CVector3d EvaIGESConicArc::Local(double t) const {
  const IGESConicArc& c = *conic_;
  if (degenerate_) {
    // Blending two equal values could round away from them, so a shared coordinate is returned as
    // it is.
    const double x = c.startX == c.endX ? c.startX : (1.0 - t) * c.startX + t * c.endX;
    const double y = c.startY == c.endY ? c.startY : (1.0 - t) * c.startY + t * c.endY;
    return {x, y, c.zt};
  }
  if (form_ == 1) return {a_ * std::cos(t), b_ * std::sin(t), c.zt};
  if (form_ == 2) {
    const double u = sense_ * t;
    if (axisX_) return {a_ / std::cos(u), b_ * std::tan(u), c.zt};
    return {a_ * std::tan(u), b_ / std::cos(u), c.zt};
  }
  if (axisX_) return {sense_ * t, p_ * t * t, c.zt};
  return {p_ * t * t, sense_ * t, c.zt};
}

// The hyperbola's angle is sense_ times t, so the chain rule brings in one more factor of sense_.
CVector3d EvaIGESConicArc::LocalDerivative(double t) const {
  const IGESConicArc& c = *conic_;
  if (degenerate_) return {c.endX - c.startX, c.endY - c.startY, 0.0};
  if (form_ == 1) return {-a_ * std::sin(t), b_ * std::cos(t), 0.0};
  if (form_ == 2) {
    const double u = sense_ * t;
    const double tangent = std::tan(u);
    if (axisX_) return CVector3d{a_ * tangent / std::cos(u), b_ * (1.0 + tangent * tangent), 0.0} * sense_;
    return CVector3d{a_ * (1.0 + tangent * tangent), b_ * tangent / std::cos(u), 0.0} * sense_;
  }
  if (axisX_) return {sense_, 2.0 * p_ * t, 0.0};
  return {2.0 * p_ * t, sense_, 0.0};
}

CVector3d EvaIGESConicArc::PointAt(double t) {
  const IGESConicArc& c = *conic_;
  // The stored end points are returned exactly, even where the coefficients put the curve slightly
  // off them.
  if (t == range_.lo) return ApplyTransformToPoint({c.startX, c.startY, c.zt});
  if (t == range_.hi) return ApplyTransformToPoint({c.endX, c.endY, c.zt});
  return ApplyTransformToPoint(Local(t));
}

CVector3d EvaIGESConicArc::DerivativeAt(double t, int) { return ApplyTransformToVector(LocalDerivative(t)); }

// Copious data.

EvaIGESCopiousData::EvaIGESCopiousData(CEntityDatabase* database, const CEntityKey& key,
                                       const CEntityKey& workPlaneKey, int depth, int reserved,
                                       const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey),
      data_(EntityAs<IGESCopiousData>(*this, "IGES Geometry\\EvaIGESCopiousData", 35)) {
  const IGESCopiousData& data = *data_;
  // The shortest coordinate list sets the count, so Point cannot index past any list it reads.
  // With ip 1 the z list is not read and does not count.
  count_ = std::min(data.x.size(), data.y.size());
  if (data.ip != 1) count_ = std::min(count_, data.z.size());
  // A polyline needs two points; a record that gave fewer (an invalid IP leaves none) has nothing to evaluate.
  if (count_ < 2) RefuseInput("IGES Geometry\\EvaIGESCopiousData", 44);
  // The parameter is the point index: five points give 0 to 4, with a vertex at each whole number.
  range_ = {0.0, static_cast<double>(count_ - 1)};
}

CVector3d EvaIGESCopiousData::Point(std::size_t i) const {
  const IGESCopiousData& data = *data_;
  return {data.x[i], data.y[i], data.ip == 1 ? data.zt : data.z[i]};
}

int EvaIGESCopiousData::GetBreakPoints(std::vector<double>& breaks) {
  breaks.clear();
  for (std::size_t i = 0; i < count_; ++i) breaks.push_back(static_cast<double>(i));
  return static_cast<int>(count_);
}

CVector3d EvaIGESCopiousData::PointAt(double t) {
  const double clamped = std::clamp(t, 0.0, static_cast<double>(count_ - 1));
  std::size_t i = static_cast<std::size_t>(clamped);
  // The last vertex has no segment after it, so it is reached as the end of the previous one: with
  // five points, t = 4 gives i = 3 and f = 1. The minimum of two points keeps count_ - 2 from
  // wrapping.
  if (i >= count_ - 1) i = count_ - 2;
  const double f = clamped - static_cast<double>(i);
  return ApplyTransformToPoint(Point(i) * (1.0 - f) + Point(i + 1) * f);
}

CVector3d EvaIGESCopiousData::DerivativeAt(double t, int side) {
  const double clamped = std::clamp(t, 0.0, static_cast<double>(count_ - 1));
  std::size_t i = static_cast<std::size_t>(clamped);
  // At a vertex the left side means the segment before it: t = 2 uses points 1 and 2 for side -1,
  // and points 2 and 3 otherwise.
  if (side == -1 && clamped == static_cast<double>(i) && i > 0) --i;
  if (i >= count_ - 1) i = count_ - 2;
  CVector3d d = Point(i + 1) - Point(i);
  if (data_->ip == 1) d.z = 0.0;
  return ApplyTransformToVector(d);
}

// Point.

EvaIGESPoint::EvaIGESPoint(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                           int depth, int reserved, const CEntityKey& parentKey)
    : EvaPoint(database, key, workPlaneKey, depth, reserved, parentKey) {
  // The position is set once, here; a wrong entity type throws before that.
  SetPosition(EntityAs<IGESPoint>(*this, "IGES Geometry\\EvaIGESPoint", 50)->point);
}

