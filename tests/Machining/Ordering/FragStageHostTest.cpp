// The passes kind of each passes plan type, and the tool position the stage values report.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/Ordering/FragStageHost.h"

// Plan types are mapped to kinds by a table in which several types may share a kind and -1 answers
// a type without one, and the tool position is read from stage values set by hand.
TEST(FragStageHost, PassesKindOfEveryPlanType) {
  const struct {
    std::int32_t type;
    int kind;
  } cases[] = {{5174, 0},  {5124, 1},  {5135, 2},  {5138, 3},  {5132, 4}, {5133, 4}, {5189, 4},  {5173, 6},
               {5143, 7},  {5144, 8},  {5145, 9},  {5178, 10}, {5171, 11}, {5216, 12}, {5222, 13}, {5179, -1},
               {5180, -1}, {5207, -1}, {0, -1},    {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(StrategyKindOfPlanType(c.type), c.kind) << c.type;
}

TEST(FragStageHost, CurrentPositionStandsAtSafeHeightThroughToolRotation) {
  FragStageValues values;
  values.currentX = 3.0;
  values.currentY = -2.0;
  values.linkSafeZ = 25.0;
  const CVector3d plain = values.CurrentPosition();
  EXPECT_EQ(plain.x, 3.0);
  EXPECT_EQ(plain.y, -2.0);
  EXPECT_EQ(plain.z, 25.0);

  values.toolRotation = CQuaternion(CVector3d{1, 0, 0}, std::acos(-1.0));
  // The half turn about X negates Y and Z, so (3, -2, 25) becomes (3, 2, -25): the safe height is
  // turned along with the rest.
  const CVector3d turned = values.CurrentPosition();
  EXPECT_NEAR(turned.x, 3.0, 1e-12);
  EXPECT_NEAR(turned.y, 2.0, 1e-12);
  EXPECT_NEAR(turned.z, -25.0, 1e-12);
  EXPECT_EQ(values.FragToolBoxSet(), nullptr);
}
