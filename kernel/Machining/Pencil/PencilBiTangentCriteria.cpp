#include "Machining/Pencil/PencilBiTangentCriteria.h"

#include <cmath>

namespace {

// The single-precision 0.16 widened.
constexpr double kFlatSin2Limit = static_cast<double>(0.16f);

}  // namespace

CPencilBiTangentCriteria::CPencilBiTangentCriteria(double minHorizontalChange, double machTolerance,
                                                   double maxHorizontalChange, double contactChordChange,
                                                   double maxVerticalChange, const CCutterShape& cutter,
                                                   double flatAngle, double slotLimit_)
    : CStepCriteria(minHorizontalChange, machTolerance, maxHorizontalChange, contactChordChange, maxVerticalChange,
                    cutter) {
  if (IsOff(flatAngle)) return;
  cosFlatAngle = std::cos(flatAngle);
  const double t = 1.0 - cosFlatAngle * cosFlatAngle;
  flatSin2 = t < kFlatSin2Limit ? t : kFlatSin2Limit;
  slotLimit = slotLimit_;
  slotLimit2 = IsOff(slotLimit_) ? -1.0 : slotLimit_ * slotLimit_;
}
