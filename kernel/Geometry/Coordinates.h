/*
 * Defines two- and three-dimensional value types in double and float, with the arithmetic and
 * conversions the geometry code shares. No type converts implicitly to another, so a change of
 * precision or dimension is visible at the call. Operators return new values and leave their
 * operands alone, and a default-constructed vector is zero. Only the diamond angles and unit
 * vectors are defined out of line.
 */
#pragma once
// The kernel's points and vectors: doubles for computing, floats for storing. Plain values; float arithmetic is
// done in double and rounded only when a float result is stored.

#include <cmath>

struct CVector2d {
  double x = 0.0;
  double y = 0.0;

  constexpr CVector2d() = default;
  constexpr CVector2d(double x_, double y_) : x(x_), y(y_) {}

  constexpr CVector2d operator+(const CVector2d& o) const { return {x + o.x, y + o.y}; }
  constexpr CVector2d operator-(const CVector2d& o) const { return {x - o.x, y - o.y}; }
  constexpr CVector2d operator-() const { return {-x, -y}; }
  constexpr CVector2d operator*(double s) const { return {x * s, y * s}; }
  // The divisor is not tested, so a caller deals with zero first, as UnitVector2d does by
  // replacing a zero length with 1.
  constexpr CVector2d operator/(double s) const { return {x / s, y / s}; }
  // Exact, without tolerance: 0.0 equals -0.0, and a vector with a not-a-number component is
  // unequal even to itself.
  constexpr bool operator==(const CVector2d& o) const { return x == o.x && y == o.y; }
  constexpr double Dot(const CVector2d& o) const { return x * o.x + y * o.y; }
  // Monotonic in the counter-clockwise polar angle: 0 on +x, 1 on +y, 2 on -x, 3 on -y; in [0, 4).
  double DiamondAngle() const;
};

struct CVector2f {
  float x = 0.0f;
  float y = 0.0f;

  constexpr CVector2f() = default;
  constexpr CVector2f(float x_, float y_) : x(x_), y(y_) {}

  // Each operator rounds its own result, so a + b + c rounds twice; convert with ToVector2d first
  // where a longer expression must round once.
  constexpr CVector2f operator+(const CVector2f& o) const {
    return {static_cast<float>(double(x) + double(o.x)), static_cast<float>(double(y) + double(o.y))};
  }
  constexpr CVector2f operator-(const CVector2f& o) const {
    return {static_cast<float>(double(x) - double(o.x)), static_cast<float>(double(y) - double(o.y))};
  }
  constexpr CVector2f operator*(double s) const {
    return {static_cast<float>(x * s), static_cast<float>(y * s)};
  }
  constexpr CVector2f operator/(double s) const {
    return {static_cast<float>(x / s), static_cast<float>(y / s)};
  }
  constexpr bool operator==(const CVector2f& o) const { return x == o.x && y == o.y; }
  // Not rounded to float: squared lengths of large stored points stay finite.
  constexpr double Dot(const CVector2f& o) const { return double(x) * o.x + double(y) * o.y; }
  // Evaluated in float, so for (2, 1) its 1/3 differs from that of CVector2d; compare it with
  // other float angles.
  float DiamondAngle() const;
};

struct CVector3d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr CVector3d() = default;
  constexpr CVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  // Lifts a plan vector to height z.
  constexpr CVector3d(const CVector2d& v, double z_) : x(v.x), y(v.y), z(z_) {}

  constexpr CVector3d operator+(const CVector3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
  // p1 - p0 points from p0 to p1.
  constexpr CVector3d operator-(const CVector3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr CVector3d operator-() const { return {-x, -y, -z}; }
  constexpr CVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr CVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
  constexpr bool operator==(const CVector3d& o) const { return x == o.x && y == o.y && z == o.z; }
  // v.Dot(v) is the squared length; there is no separate length function.
  constexpr double Dot(const CVector3d& o) const { return x * o.x + y * o.y + z * o.z; }
};

struct CVector3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr CVector3f() = default;
  constexpr CVector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr CVector3f operator+(const CVector3f& o) const {
    return {static_cast<float>(double(x) + double(o.x)), static_cast<float>(double(y) + double(o.y)),
            static_cast<float>(double(z) + double(o.z))};
  }
  constexpr CVector3f operator-(const CVector3f& o) const {
    return {static_cast<float>(double(x) - double(o.x)), static_cast<float>(double(y) - double(o.y)),
            static_cast<float>(double(z) - double(o.z))};
  }
  constexpr CVector3f operator*(double s) const {
    return {static_cast<float>(x * s), static_cast<float>(y * s), static_cast<float>(z * s)};
  }
  constexpr CVector3f operator/(double s) const {
    return {static_cast<float>(x / s), static_cast<float>(y / s), static_cast<float>(z / s)};
  }
  constexpr bool operator==(const CVector3f& o) const { return x == o.x && y == o.y && z == o.z; }
  // A component of 1e30 contributes 1e60, beyond float but well within double.
  constexpr double Dot(const CVector3f& o) const {
    return double(x) * o.x + double(y) * o.y + double(z) * o.z;
  }
};

constexpr CVector3d MakeVector3d(const CVector2d& v, double z) { return {v.x, v.y, z}; }
constexpr CVector3f MakeVector3f(const CVector2f& v, float z) { return {v.x, v.y, z}; }
// Rounds each component; the values must lie within the range of float.
constexpr CVector2f ToVector2f(const CVector2d& v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
constexpr CVector2d ToVector2d(const CVector2f& v) { return {v.x, v.y}; }
constexpr CVector3f ToVector3f(const CVector3d& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
// Exact, since double holds every float value, so ToVector3f gives the same vector back.
constexpr CVector3d ToVector3d(const CVector3f& v) { return {v.x, v.y, v.z}; }

// Right-handed: (1,0,0) x (0,1,0) = (0,0,1), and swapping the operands flips the sign. Float
// vectors have to be widened with ToVector3d first.
constexpr CVector3d CrossProduct(const CVector3d& a, const CVector3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A quarter turn counter-clockwise that keeps the length: (1, 0) becomes (0, 1).
constexpr CVector2d PerpLeft(const CVector2d& v) { return {-v.y, v.x}; }
constexpr CVector2f PerpLeft(const CVector2f& v) { return {-v.y, v.x}; }
// The clockwise quarter turn: (1, 0) becomes (0, -1), the negative of PerpLeft.
constexpr CVector2d PerpRight(const CVector2d& v) { return {v.y, -v.x}; }
constexpr CVector2f PerpRight(const CVector2f& v) { return {v.y, -v.x}; }

// v scaled to length 1; the zero vector comes back unchanged (no threshold, tiny vectors are scaled up).
CVector2d UnitVector2d(const CVector2d& v);
// The length is taken in double and each component is rounded once, so the result has length 1
// only up to float rounding.
CVector2f UnitVector2f(const CVector2f& v);
CVector3d UnitVector3d(const CVector3d& v);
