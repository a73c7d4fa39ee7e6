/*
 * Computes an angle substitute without trigonometry, and unit vectors, for float and double types.
 */
#include "Geometry/Coordinates.h"

namespace {

template <typename T>
T DiamondAngleOf(T x, T y) {
  // The zero vector has no direction; returning 0 avoids 0/0.
  if (x == T(0) && y == T(0)) return T(0);
  if (y >= T(0)) {
    if (x >= T(0)) return y / (x + y);
    return T(1) - x / (y - x);
  }
  if (x < T(0)) return T(2) - y / (-x - y);
  const T angle = T(3) + x / (x - y);
  // A tiny negative y can round the last quadrant up to a full turn.
  return angle == T(4) ? T(0) : angle;
}

}  // namespace

double CVector2d::DiamondAngle() const { return DiamondAngleOf(x, y); }
float CVector2f::DiamondAngle() const { return DiamondAngleOf(x, y); }

CVector2d UnitVector2d(const CVector2d& v) {
  double length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0.0) length = 1.0;
  return v / length;
}

CVector2f UnitVector2f(const CVector2f& v) {
  // Squared in double, where large float components cannot overflow.
  double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
  if (length == 0.0) length = 1.0;
  return v / length;
}

CVector3d UnitVector3d(const CVector3d& v) {
  double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0) length = 1.0;
  return v / length;
}
