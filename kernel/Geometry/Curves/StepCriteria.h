#pragma once
// A machining plan's step limits between consecutive tool positions. A limit of exactly -1 is off; any other
// value, 0 included, is in force.

#include <cstdint>

#include "Geometry/Curves/CutterContact.h"
#include "Geometry/Curves/CutterShape.h"

class CStepCriteria {
public:
  // The cutter is not owned and must outlive the criteria.
  CStepCriteria(double minHorizontalChange, double machTolerance, double maxHorizontalChange,
                double contactChordChange, double maxVerticalChange, const CCutterShape& cutter);

  static bool IsOff(double limit);

  double minHorizontalChange;
  double machTolerance;
  double maxHorizontalChange;
  double contactChordChange;
  double maxVerticalChange;
  bool profileFlag;
  int32_t reserved = 0;

  const CCutterShape& Cutter() const { return *cutter_; }
  bool ContactChangeExceeded(const CToolPosition& p, const CToolPosition& q) const;
  // True when an intermediate position is needed between p and q.
  bool Exceeded(const CToolPosition& p, const CToolPosition& q) const;
  // Squared deviation of the cutter profile from a straight step of the given squared horizontal length and
  // height change.
  double DeviationSquared(double horizontalSquared, double dz) const;
  // The longest step along the unit direction (horizontal a, vertical b) whose profile stays within the
  // machining tolerance; -1 for a vertical direction, maxHorizontalChange for a horizontal one.
  double MaxStepForDirection(const CVector2d& direction) const;

private:
  const CCutterShape* cutter_;
};
