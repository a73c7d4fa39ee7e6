#pragma once
// Unit quaternions: the kernel's one representation of a 3D rotation. Rotate applies the transpose of the
// quaternion's matrix (its rows are the images of the unit axes), InverseRotate the matrix itself. Nothing
// renormalises: every operation assumes a unit quaternion.

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"

// Rotation angles in radians about X, Y and Z (A, B, C).
struct CRotationAngles {
  double a = 0.0, b = 0.0, c = 0.0;

  constexpr CRotationAngles() = default;
  constexpr CRotationAngles(double a_, double b_, double c_) : a(a_), b(b_), c(c_) {}
  constexpr bool operator==(const CRotationAngles& o) const { return a == o.a && b == o.b && c == o.c; }
};

// An axis, taken as given (not normalised), and an angle in radians.
struct CAxisAngle {
  CVector3d axis;
  double angle = 0.0;

  constexpr CAxisAngle() = default;
  constexpr CAxisAngle(const CVector3d& axis_, double angle_) : axis(axis_), angle(angle_) {}
};

// Three angles about a first axis, a second axis and the first axis again. With the flag clear the angles
// turn in order about fixed axes; with it set they turn about axes that move with the body.
struct CTwoAxisAngles {
  bool bodyAxes = false;
  CVector3d firstAxis, secondAxis;
  double angle1 = 0.0, angle2 = 0.0, angle3 = 0.0;
};

class CQuaternion {
public:
  double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

  constexpr CQuaternion() = default;
  constexpr CQuaternion(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Rotate turns by -angle about the axis, InverseRotate by +angle.
  CQuaternion(const CVector3d& axis, double angle);
  // Rotate turns by a about X, then b about Y, then c about Z, all about the fixed axes.
  explicit CQuaternion(const CRotationAngles& angles);
  // A rotation whose InverseRotate takes unit vector a to unit vector b.
  CQuaternion(const CVector3d& a, const CVector3d& b);

  static CQuaternion FromAxisAngle(const CAxisAngle& axisAngle) { return {axisAngle.axis, axisAngle.angle}; }
  // Rotate turns by c about Z first, then b about Y, then a about X (fixed axes).
  static CQuaternion FromReversedAngles(const CRotationAngles& angles);
  // One of the ten standard view orientations; the identity for any other number.
  static CQuaternion StandardView(int view);
  // The rotation of a frame after orthonormalising it with its z axis kept in direction.
  static CQuaternion FromFrame(const CVector3d& xAxis, const CVector3d& yAxis, const CVector3d& zAxis);
  static CQuaternion FromTwoAxisAngles(const CTwoAxisAngles& record);

  // p * q rotates by q first, then by p.
  CQuaternion operator*(const CQuaternion& q) const;
  CQuaternion Conjugate() const { return {-x, -y, -z, w}; }
  // Only w is looked at: (0, 0, 0, -1) is the identity rotation but not the identity quaternion.
  bool IsIdentity() const { return w == 1.0; }
  bool IsNearlyEqual(const CQuaternion& other) const { return Distance(other) < 0.00001; }
  // q and -q are the same rotation, so the distance to either counts.
  double Distance(const CQuaternion& other) const;
  CAxisAngle ToAxisAngle() const;

  CVector3d AxisX() const;
  CVector3d AxisY() const;
  CVector3d AxisZ() const;
  CVector3d InverseAxisX() const;
  CVector3d InverseAxisY() const;
  CVector3d InverseAxisZ() const;
  CVector3d Rotate(const CVector3d& v) const;
  CVector3f Rotate(const CVector3f& v) const;
  CVector3d InverseRotate(const CVector3d& v) const;
  CVector3f InverseRotate(const CVector3f& v) const;
  // The box of the eight rotated corners; an empty box stays as it is.
  CBox3f RotateBox(const CBox3f& box) const;

  // The angles whose CRotationAngles constructor rebuilds this rotation, chosen by the preferred rotary model
  // (see ChooseAngleCandidate); (0, 0, 0) when no candidate exists.
  CRotationAngles ToRotationAngles(int model) const;
  // The same for FromReversedAngles.
  CRotationAngles ToRotationAnglesReversed(int model) const;
};
