#pragma once
// The extent of a set of points along one direction: the least and greatest projection and how many points
// were fed. The direction may be turned by a collection's rotation angles, and every point raised by its z
// offset; arcs add the points where they reach furthest along the direction.

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"

class CMeasureVectorRange {
public:
  explicit CMeasureVectorRange(const CVector3f& direction);
  virtual ~CMeasureVectorRange() = default;

  virtual void AddVertex(const CVector3f& point, int colour);
  // Turns the base direction by the angles; the same angles again only recompute the octant.
  virtual int SetRotation(float a, float b, float c);
  void AddPoint(const CVector3f& point) { AddVertex(point, 0); }
  void SetZOffset(float z) { zOffset_ = z; }

  void DrawEdge(const CVector3f& start, const CVector3f& end, bool continues, int colour);
  void DrawArcXY(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                 bool continues, int colour);
  void DrawArc3D(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                 bool continues, int colour);
  // Whether the box, raised by the z offset, reaches beyond what has been measured.
  bool BoxMayExtendRange(const CBox3f& box) const;

  const CVector3f& Direction() const { return direction_; }
  const CVector3f& BaseDirection() const { return baseDirection_; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  int Count() const { return count_; }
  int Octant() const { return octant_; }

private:
  float minimum_ = 99999.99f;
  float maximum_ = -8.88888e28f;
  CVector3f baseDirection_;
  int octant_ = 0;
  float zOffset_ = 0.0f;
  float angleA_ = 0.0f, angleB_ = 0.0f, angleC_ = 0.0f;
  CVector3f direction_;
  int count_ = 0;
};
