/*
 * Builds rotation quaternions from axes, angles, vector pairs and standard views, and applies them
 * to vectors and boxes. Rotate turns by the negative of the axis-angle constructor's angle: a
 * quarter turn built about Z takes X to -Y. The builders that take angle triples therefore negate
 * their angles. operator* swaps the Hamilton factors to match, so (a * b).Rotate(v) equals
 * a.Rotate(b.Rotate(v)) and the right-hand factor acts first. The axis formulas need a unit
 * quaternion, and nothing here renormalises one.
 */
#include "Geometry/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Geometry/Tolerances.h"

namespace {

// Hamilton product a (x) b.
CQuaternion Hamilton(const CQuaternion& a, const CQuaternion& b) {
  return {a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
          a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z)};
}

// The quarter-turn rotation about Z built the same way as the axis-angle constructor.
CQuaternion AboutZ(double angle) {
  const double s = std::sin(angle / 2.0);
  // At a half turn s is 1 and w is set to exactly 0, as cos(pi/2) would leave a tiny remainder.
  return {0.0, 0.0, s, s == 1.0 ? 0.0 : std::cos(angle / 2.0)};
}

}  // namespace

// The axis must have unit length; it is used as given.
CQuaternion::CQuaternion(const CVector3d& axis, double angle) {
  const double s = std::sin(angle / 2.0);
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
  // A half turn about a positive unit axis: keep w exactly 0 rather than cos(pi/2).
  w = (x == 1.0 || y == 1.0 || z == 1.0) ? 0.0 : std::cos(angle / 2.0);
}

CQuaternion::CQuaternion(const CRotationAngles& angles) {
  // With the angles negated, Rotate turns counterclockwise by a about X, then by b about Y, then
  // by c about Z, all of them fixed axes.
  const CQuaternion qa(CVector3d(1, 0, 0), -angles.a);
  const CQuaternion qb(CVector3d(0, 1, 0), -angles.b);
  const CQuaternion qc = AboutZ(-angles.c);
  *this = (qc * qb) * qa;
}

CQuaternion CQuaternion::FromReversedAngles(const CRotationAngles& angles) {
  const CQuaternion qa(CVector3d(1, 0, 0), -angles.a);
  const CQuaternion qb(CVector3d(0, 1, 0), -angles.b);
  const CQuaternion qc = AboutZ(-angles.c);
  // Here c acts first and a last.
  return qa * (qb * qc);
}

CQuaternion::CQuaternion(const CVector3d& a, const CVector3d& b) {
  CVector3d h = a + b;
  const double hh = h.Dot(h);
  if (hh >= kSquaredTolerance) {
    // For unit a and b, h points halfway between them, so a x h and a.h carry the sine and cosine
    // of half their angle. InverseRotate then takes a to b, and Rotate takes b to a.
    h = h / std::sqrt(hh);
    const CVector3d v = CrossProduct(a, h);
    *this = CQuaternion(v.x, v.y, v.z, a.Dot(h));
    return;
  }
  // Opposite vectors: a half turn about any axis perpendicular to a.
  if (a == CVector3d(0, 0, 0)) {
    *this = CQuaternion();
    return;
  }
  // Perpendicular to a, but it vanishes when a lies along Z, so another perpendicular is used
  // there: a = (0, 0, 1) gives (-1, 0, 0).
  CVector3d p(a.y, -a.x, 0.0);
  if (p.Dot(p) < 1e-12) p = CVector3d(-a.z, 0.0, a.x);
  *this = CQuaternion(UnitVector3d(p), kPi);
}

CQuaternion CQuaternion::StandardView(int view) {
  const CVector3d xAxis(1, 0, 0), yAxis(0, 1, 0), zAxis(0, 0, 1), minusX(-1, 0, 0);
  const double third = kTwoPi * (1.0 / 6.0);
  // Rotate by this 60 degree tilt takes Z to (0, -0.866, 0.5). In views 6 to 9 it acts first, and
  // the turn about Z follows.
  const CQuaternion tilt(minusX, third);
  switch (view) {
    case 0: return CQuaternion(xAxis, -kHalfPi) * CQuaternion(yAxis, kHalfPi);
    case 1: return CQuaternion(xAxis, -kHalfPi) * CQuaternion(yAxis, -kHalfPi);
    case 2: return CQuaternion(xAxis, -kHalfPi);
    case 3: return CQuaternion(xAxis, -kHalfPi) * CQuaternion(yAxis, kPi);
    case 4: return CQuaternion(zAxis, 0.0);
    case 5: return CQuaternion(xAxis, kPi);
    case 6: return CQuaternion(zAxis, kPi * 0.25) * tilt;
    case 7: return CQuaternion(zAxis, kPi * -0.25) * tilt;
    case 8: return CQuaternion(zAxis, kPi * -0.75) * tilt;
    // -225 degrees is the same rotation as 135 degrees, with all four components negated.
    case 9: return CQuaternion(zAxis, kPi * -1.25) * tilt;
    default: return CQuaternion();
  }
}

CQuaternion CQuaternion::FromTwoAxisAngles(const CTwoAxisAngles& r) {
  auto q = [](const CVector3d& n, double t) { return CQuaternion(n, -t); };
  // About fixed axes angle1 acts first and angle3 last. For body axes the order is turned round,
  // because turns about axes that move along compose the other way.
  if (!r.bodyAxes) return q(r.firstAxis, r.angle3) * (q(r.secondAxis, r.angle2) * q(r.firstAxis, r.angle1));
  return q(r.firstAxis, r.angle1) * (q(r.secondAxis, r.angle2) * q(r.firstAxis, r.angle3));
}

CQuaternion CQuaternion::operator*(const CQuaternion& q) const { return Hamilton(q, *this); }

double CQuaternion::Distance(const CQuaternion& o) const {
  const double difference =
      std::max({std::fabs(x - o.x), std::fabs(y - o.y), std::fabs(z - o.z), std::fabs(w - o.w)});
  const double sum = std::max({std::fabs(x + o.x), std::fabs(y + o.y), std::fabs(z + o.z), std::fabs(w + o.w)});
  // q and -q are the same rotation, so the nearer of the two signs counts and the distance between
  // q and -q is 0.
  return std::min(difference, sum);
}

CAxisAngle CQuaternion::ToAxisAngle() const {
  // Rounding can leave |w| a hair above 1, where acos has no value.
  const double angle = 2.0 * std::acos(std::clamp(w, -1.0, 1.0));
  const double s = std::sin(angle / 2.0);
  // Without a turn x, y and z are all zero and there is no axis to recover, so Z stands in.
  if (s == 0.0) return {CVector3d(0, 0, 1), angle};
  return {UnitVector3d(CVector3d(x, y, z) / s), angle};
}

// AxisX, AxisY and AxisZ are the images of the unit axes under Rotate. The inverse versions flip
// the sign of the w terms, which transposes the matrix, so InverseRotate undoes Rotate.
CVector3d CQuaternion::AxisX() const { return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)}; }
CVector3d CQuaternion::AxisY() const { return {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)}; }
CVector3d CQuaternion::AxisZ() const { return {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}; }
CVector3d CQuaternion::InverseAxisX() const {
  return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
}
CVector3d CQuaternion::InverseAxisY() const {
  return {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
}
CVector3d CQuaternion::InverseAxisZ() const {
  return {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
}

CVector3d CQuaternion::Rotate(const CVector3d& v) const { return AxisX() * v.x + AxisY() * v.y + AxisZ() * v.z; }
// The float overloads compute in double and narrow only the result.
CVector3f CQuaternion::Rotate(const CVector3f& v) const { return ToVector3f(Rotate(ToVector3d(v))); }
CVector3d CQuaternion::InverseRotate(const CVector3d& v) const {
  return InverseAxisX() * v.x + InverseAxisY() * v.y + InverseAxisZ() * v.z;
}
CVector3f CQuaternion::InverseRotate(const CVector3f& v) const { return ToVector3f(InverseRotate(ToVector3d(v))); }

CBox3f CQuaternion::RotateBox(const CBox3f& box) const {
  // An empty box has no corners to turn and is returned unchanged.
  if (box.count == 0) return box;
  CBox3f rotated;
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of `corner` choose max or min per axis: 5 is xmax, ymin, zmax. The result encloses
    // the turned box and can be larger: a unit square turned by 45 degrees about Z needs sides of
    // 1.414.
    const CVector3f p(corner & 4 ? box.xmax : box.xmin, corner & 2 ? box.ymax : box.ymin,
                      corner & 1 ? box.zmax : box.zmin);
    rotated.AddPoint(Rotate(p));
  }
  return rotated;
}
