#pragma once
// The extent of a set of points along one direction: the least and greatest projection and how many points
// were fed.

#include "Geometry/Coordinates.h"

class CMeasureVectorRange {
public:
  explicit CMeasureVectorRange(const CVector3f& direction) : direction_(direction) {}

  void AddPoint(const CVector3f& point) {
    const float along = point.x * direction_.x + point.y * direction_.y + point.z * direction_.z;
    if (count_ == 0) {
      minimum_ = maximum_ = along;
    } else {
      if (along < minimum_) minimum_ = along;
      if (along > maximum_) maximum_ = along;
    }
    ++count_;
  }

  const CVector3f& Direction() const { return direction_; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  int Count() const { return count_; }

private:
  CVector3f direction_;
  float minimum_ = 99999.99f;
  float maximum_ = -8.88888e28f;
  int count_ = 0;
};
