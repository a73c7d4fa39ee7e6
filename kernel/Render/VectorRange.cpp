/*
 * Tests boxes against a slab by projecting them on its direction, which SetRotation turns by the
 * given angles.
 */
#include "Render/VectorRange.h"

#include "Geometry/Quaternion.h"

CVector3f TurnedDirection(const CVector3f& base, float a, float b, float c) {
  if (a == 0.0f && b == 0.0f && c == 0.0f) return base;
  return CQuaternion(CRotationAngles(a, b, c)).InverseRotate(base);
}

CVectorRange::CVectorRange(const CVector3f& d, const float interval[2])
    : baseDirection(d), direction(d), minimum(interval[0]), maximum(interval[1]), octant(Octant(d)) {}

int CVectorRange::SetRotation(float a, float b, float c) {
  if (a != angleA || b != angleB || c != angleC) {
    // Turned from the base each time, so successive rotations do not add up.
    direction = TurnedDirection(baseDirection, a, b, c);
    angleA = a;
    angleB = b;
    angleC = c;
  }
  octant = Octant(direction);
  return octant;
}

bool CVectorRange::IsBoxVisible(const CBox3f& box) const {
  // The default interval has its minimum above its maximum and would hide ordinary boxes without
  // this test.
  if (octant == -1 || box.IsEmpty()) return true;
  const CIntervalF along = box.ProjectOnAxis(direction);
  return !(maximum < along.lo || along.hi < minimum);
}
