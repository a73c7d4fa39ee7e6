// The bi-tangent criteria keep the plan's step limits and derive the flat-sensitivity limits from the angle
// and the slot limit.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/Pencil/PencilBiTangentCriteria.h"

namespace {

TEST(PencilBiTangentCriteriaTest, FlatSensitivityLimitsFollowTheAngleAndSlotLimit) {
  const CCutterShape flat(5.0, 0.0);
  const double capped = static_cast<double>(0.16f);
  const struct {
    double angle, slot;
    double cosine, sin2, slot2;
  } cases[] = {
      {-1.0, 0.5, -1.0, 0.0, -1.0},  // off: the slot limit is not taken
      {0.3, 0.5, std::cos(0.3), 1.0 - std::cos(0.3) * std::cos(0.3), 0.25},
      {1.0, -1.0, std::cos(1.0), capped, -1.0},  // sin² 0.708 capped
      {0.0, 0.0, 1.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const CPencilBiTangentCriteria k(0.01, -1.0, 2.5, 0.35, 2.0, flat, c.angle, c.slot);
    EXPECT_EQ(k.minHorizontalChange, 0.01);
    EXPECT_EQ(k.maxVerticalChange, 2.0);
    EXPECT_EQ(&k.Cutter(), &flat);
    EXPECT_EQ(k.cosFlatAngle, c.cosine);
    EXPECT_EQ(k.flatSin2, c.sin2);
    EXPECT_EQ(k.slotLimit, c.angle == -1.0 ? -1.0 : c.slot);
    EXPECT_EQ(k.slotLimit2, c.slot2);
  }
}

}  // namespace
