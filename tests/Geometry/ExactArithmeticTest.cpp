// Results that a fused multiply-add would change: the kernel is built without contraction, so that every
// optimisation level and every machine gives the same bits.

#include <gtest/gtest.h>

#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Quaternion.h"
#include "Geometry/Curves/Segment.h"

namespace {

// x y rounds to 1 exactly, while the exact product is 1 - 2^-60: a fused x y - 1 would give -2^-60.
const double kAbove = 1.0 + std::ldexp(1.0, -30);
const double kBelow = 1.0 - std::ldexp(1.0, -30);

TEST(ExactArithmetic, DotProductsRoundEachProduct) {
  const CSegment2d segment({0, 0}, {kBelow, 1});
  EXPECT_EQ(segment.ProjectParameter({kAbove, -1}), 0.0);
  const CSegment3d segment3({0, 0, 0}, {kBelow, 1, 0});
  EXPECT_EQ(segment3.ProjectParameter({kAbove, -1, 0}), 0.0);
  const CVector3d cross = CrossProduct({kAbove, 1, 0}, {1, kBelow, 0});
  EXPECT_EQ(cross.z, 0.0);
}

TEST(ExactArithmetic, ArcTermsRoundEachProduct) {
  // startVector . endVector with the same pair of products.
  const CArc2d arc({kAbove, -1}, {0, 0}, {kBelow, 1}, false);
  EXPECT_EQ(arc.cosTerm, 0.0);
}

TEST(ExactArithmetic, QuaternionProductRoundsEachProduct) {
  // The cross-product terms of the vector part: 1 * 1 - kBelow * kAbove.
  const CQuaternion a(0, kAbove, 1, 0), b(0, 1, kBelow, 0);
  EXPECT_EQ((a * b).x, 0.0);
  EXPECT_EQ((b * a).x, 0.0);
}

}  // namespace
