#include "model/PlanBounds.h"

namespace {

float& Axis(TVector3f& v, int axis) { return axis == 0 ? v.X : (axis == 1 ? v.Y : v.Z); }

}  // namespace

TPlanBox BaseRasterBounds(double billetX, double billetY, double cutModelSizeZ, double modelPosZ, double xBorder,
                          double yBorder) {
  const double floor = -cutModelSizeZ - modelPosZ;
  TPlanBox box;
  box.Min = {static_cast<float>(-xBorder), static_cast<float>(-yBorder), static_cast<float>(floor)};
  box.Max = {static_cast<float>(billetX + xBorder), static_cast<float>(billetY + yBorder),
             static_cast<float>(floor + 0.1)};
  return box;
}

double CorrectCustomBound(TPlanBox& box, int axis, bool isMax, double typed) {
  float& min = Axis(box.Min, axis);
  float& max = Axis(box.Max, axis);
  double value = typed;
  if (isMax) {
    if (value < min) value = static_cast<double>(min) + 1;
    max = static_cast<float>(value);
  } else {
    if (value > max) value = static_cast<double>(max) - 1;
    min = static_cast<float>(value);
  }
  return value;
}
