#pragma once
// A slab of space: a fixed interval along a direction that collections may turn by their rotation angles.
// The draw context keeps two across the picture and skips whatever lies wholly outside either.

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"

class CVectorRange {
public:
  // Empty: every box is visible.
  CVectorRange() = default;
  CVectorRange(const CVector3f& direction, const float interval[2]);

  // Turns the base direction by the angles; the same angles again only recompute the octant.
  int SetRotation(float a, float b, float c);
  // False exactly when the box's projection lies wholly beside the interval; touching counts as visible.
  bool IsBoxVisible(const CBox3f& box) const;

  CVector3f baseDirection;
  CVector3f direction;
  float minimum = 99999.99f;
  float maximum = -8.88888e28f;
  int octant = -1;
  float angleA = 0.0f, angleB = 0.0f, angleC = 0.0f;
};

// The base direction turned by rotation angles A, B, C (the identity when all are zero).
CVector3f TurnedDirection(const CVector3f& base, float a, float b, float c);
