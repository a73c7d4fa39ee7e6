#include "model/CarMode.h"

#include <gtest/gtest.h>

namespace {

TEST(CarMode, SizeLimits) {
  EXPECT_FALSE(CarSizeWarnings(212.0, 50.0, 65.0).Any());
  EXPECT_TRUE(CarSizeWarnings(212.01, 50, 65).Length);
  EXPECT_TRUE(CarSizeWarnings(100, 50.01, 65).Height);
  EXPECT_TRUE(CarSizeWarnings(100, 40, 65.01).Width);
  EXPECT_FALSE(CarSizeWarnings(100, 40, 65.01).Length);
}

TEST(CarMode, ChamberCentreHeight) {
  for (double ok : {21.0, 25.0, 29.0}) EXPECT_TRUE(CarCentreInRange(ok)) << ok;
  for (double bad : {20.99, 29.01, 0.0}) EXPECT_FALSE(CarCentreInRange(bad)) << bad;
}

TEST(CarMode, ToolOneMustBeAQuarterInchBall) {
  struct Case {
    TCutterTypes type;
    double diameter;
    bool ok;
  };
  const Case cases[] = {{TCutterTypes::ctBallNose, 6.35, true},
                        {TCutterTypes::ctBallNose, 6.34, false},
                        {TCutterTypes::ctBallNose, 6.36, false},
                        {TCutterTypes::ctEndMill, 6.35, false}};
  for (const Case& c : cases) {
    TToolOffsets tools;
    tools.SetCount(2);
    tools.GetItemData(1).SetToolType(c.type);
    tools.GetItemData(1).SetDiameter(c.diameter);
    tools.GetItemData(2).SetToolType(TCutterTypes::ctBallNose);
    tools.GetItemData(2).SetDiameter(6.35);
    EXPECT_EQ(CarToolOK(tools), c.ok) << c.diameter;
  }
  EXPECT_FALSE(CarToolOK(TToolOffsets{}));
}

TEST(CarMode, ThePostIsFoundIgnoringCase) {
  EXPECT_EQ(CarPostIndex({"Fanuc", "QUARROW (metric) - milling", "Quarrow (Metric) - Milling"}), 1);
  EXPECT_EQ(CarPostIndex({"Fanuc"}), -1);
}

TEST(CarMode, FilesBesideTheProgram) {
  EXPECT_EQ(CarPlanListPath("/opt/millrook"), "/opt/millrook/TorvexCarPlan.mrp");
  EXPECT_EQ(CarHelpPath("/opt/millrook/"), "/opt/millrook/Tutorials/Millrook Pro Car Wizard.pdf");
}

}  // namespace
