#pragma once
// The step limits of the pencil net's refinement: the plan's five bi-tangent limits with the pencil cutter,
// and the flat sensitivity (off when its angle is exactly -1). Two tests on neighbouring points of a side:
// whether the contact jumps from one surface to another, and whether the interval must be split further.

#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Curves/StepCriteria.h"

struct CPencilPoint;

class CPencilBiTangentCriteria : public CStepCriteria {
public:
  // `flatAngle` in radians; the cutter is not owned and must outlive the criteria.
  CPencilBiTangentCriteria(double minHorizontalChange, double machTolerance, double maxHorizontalChange,
                           double contactChordChange, double maxVerticalChange, const CCutterShape& cutter,
                           double flatAngle, double slotLimit);

  bool ContactSwitch(const CPencilPoint& a, const CPencilPoint& b) const;
  bool SplitNeeded(const CPencilPoint& a, const CPencilPoint& b) const;

  double cosFlatAngle = -1.0;
  // min(1 - cos², 0.16), the single-precision 0.16 widened; unset with flat sensitivity off.
  double flatSin2 = 0.0;
  double slotLimit = -1.0;
  double slotLimit2 = -1.0;
};
