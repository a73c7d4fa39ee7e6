/*
 * Checks how a typed custom bound is held against its opposite bound, and how the base raster box
 * is derived from numbers alone.
 */
#include "model/PlanBounds.h"

#include <gtest/gtest.h>

namespace {

TEST(CustomBounds, AMinimumNeverPassesItsMaximum) {
  struct Case {
    int axis;
    bool isMax;
    double typed, shown;
  };
  // The box: X 20 .. 40, Y -5 .. 5, Z -10 .. 0.
  const Case cases[] = {
      {0, false, 50, 39}, {0, true, 10, 21}, {0, false, 40, 40}, {0, true, 20, 20},
      {0, false, 25, 25}, {1, true, -6, -4}, {2, false, 1, -1},  {2, true, -3, -3},
  };
  for (const Case& c : cases) {
    // Made anew because the correction is also stored in the box. A minimum of 50 against a
    // maximum of 40 becomes 39, while 40 itself stays.
    TPlanBox box{{20, -5, -10}, {40, 5, 0}};
    SCOPED_TRACE(testing::Message() << c.axis << (c.isMax ? " max " : " min ") << c.typed);
    EXPECT_EQ(CorrectCustomBound(box, c.axis, c.isMax, c.typed), c.shown);
    const TVector3f& changed = c.isMax ? box.Max : box.Min;
    EXPECT_EQ(c.axis == 0 ? changed.X : (c.axis == 1 ? changed.Y : changed.Z), static_cast<float>(c.shown));
  }
}

TEST(BaseRasterBounds, IsTheBorderedBilletOnTheCutModelsFloor) {
  // The borders widen X to -3 .. 103, the floor is -(8 + 2), and the box is 0.1 high.
  const TPlanBox box = BaseRasterBounds(100, 50, 8, 2, 3, 4);
  EXPECT_EQ(box.Min, (TVector3f{-3, -4, -10}));
  EXPECT_EQ(box.Max, (TVector3f{103, 54, -9.9f}));
}

}  // namespace
