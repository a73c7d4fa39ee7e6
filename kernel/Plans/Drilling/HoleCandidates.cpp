#include "Plans/Drilling/HoleCandidates.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShortest = 2.220446e-15;

// The at-least form: 1 when x comes first (y - x at least t), 0 when y does (the values t apart or more), -1
// when they tie within t.
int AtLeast(double x, double y, double t) {
  if (y - x >= t) return 1;
  if (std::fabs(x - y) >= t) return 0;
  return -1;
}

// The more-than form: x first when below y by more than t; y first when the values are more than t apart.
int MoreThan(double x, double y, double t) {
  if (x - y < -t) return 1;
  if (std::fabs(x - y) > t) return 0;
  return -1;
}

// θz, then θx, then the foot, as the cylinder and cone pieces compare them.
bool AxisOrder(const HoleCandidate& x, const HoleCandidate& y) {
  const double tp = x.PointTolerance(), ta = x.AngleTolerance();
  const double dz = x.thetaZ - y.thetaZ, dx = x.thetaX - y.thetaX;
  if (dz < -ta) return true;
  if (std::fabs(dz) <= ta && dx < -ta) return true;
  if (std::fabs(dz) > ta) return false;
  return std::fabs(dx) <= ta && PointLessWithin(x.foot, y.foot, tp);
}

double Acos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

}  // namespace

CVector3d CanonicalDirection(const CVector3d& u, double angleTolerance) {
  if (std::fabs(u.z) >= angleTolerance) return u.z >= 0 ? u : -u;
  const CVector3d flat = u.y >= 0 ? CVector3d(u.x, u.y, 0) : CVector3d(-u.x, -u.y, 0);
  const double length = std::sqrt(flat.Dot(flat));
  return flat / (length == 0.0 ? 1.0 : length);
}

HoleCandidate BuildHoleCandidate(const HoleTolerances* tolerances, const CEntityKey& surface, bool angleInV,
                                 const CVector3d& a, const CVector3d& b, double d0, double d1) {
  HoleCandidate h;
  h.tolerances = tolerances;
  h.surface = surface;
  h.angleInV = angleInV;
  h.a = a;
  h.b = b;
  h.d0 = d0;
  h.d1 = d1;
  const CVector3d along = a - b;
  h.length = std::sqrt(along.Dot(along));
  h.direction = h.length > kShortest ? along / h.length : along;
  const CVector3d c = CanonicalDirection(h.direction, h.AngleTolerance());
  h.foot = a - c * c.Dot(a);
  // The canonical direction is a unit vector up to rounding: acos is kept inside its domain.
  h.thetaX = Acos(c.x);
  h.thetaZ = Acos(c.z);
  return h;
}

CVector3d UnitOrZero(const CVector3d& v) {
  const double length = std::sqrt(v.Dot(v));
  return v / (length == 0.0 ? 1.0 : length);
}

bool PointLessWithin(const CVector3d& p, const CVector3d& q, double tolerance) {
  for (const auto& [u, v] : {std::pair{p.x, q.x}, std::pair{p.y, q.y}}) {
    const int order = AtLeast(u, v, tolerance);
    if (order >= 0) return order == 1;
  }
  return q.z - p.z >= tolerance;
}

bool AxisLineLess::operator()(const HoleCandidate& x, const HoleCandidate& y) const {
  const double tp = x.PointTolerance(), ta = x.AngleTolerance();
  const struct {
    double u, v, t;
  } steps[] = {{x.thetaZ, y.thetaZ, ta}, {x.thetaX, y.thetaX, ta}, {x.foot.x, y.foot.x, tp}, {x.foot.y, y.foot.y, tp}};
  for (const auto& s : steps) {
    const int order = AtLeast(s.u, s.v, s.t);
    if (order >= 0) return order == 1;
  }
  return y.foot.z - x.foot.z >= tp;
}

bool CylinderPieceLess::operator()(const HoleCandidate& x, const HoleCandidate& y) const {
  const int order = MoreThan(x.d1, y.d1, x.PointTolerance());
  if (order >= 0) return order == 1;
  return AxisOrder(x, y);
}

bool ConePieceLess::operator()(const ConeCandidate& x, const ConeCandidate& y) const {
  const int order = MoreThan(x.apexAngle, y.apexAngle, x.AngleTolerance());
  if (order >= 0) return order == 1;
  const double tp = x.PointTolerance();
  if (PointLessWithin(x.apex, y.apex, tp)) return true;
  if (PointLessWithin(y.apex, x.apex, tp)) return false;
  return AxisOrder(x, y);
}
