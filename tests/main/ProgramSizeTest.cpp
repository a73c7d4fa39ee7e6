#include "compute/ProgramSize.h"

#include <gtest/gtest.h>

namespace {

TMachiningParams Box(double stepOver, double stepDown) {
  TMachiningParams p;
  p.SetDefault();
  p.BoundsMin = {0, 0, -20};
  p.BoundsMax = {100, 60, 0};
  p.StepOverMM = stepOver;
  p.StepDown = stepDown;
  return p;
}

}  // namespace

// The expected program grows with the area over the step-over, and with the levels for the strategies that
// cut level by level; only the unreasonable ones pass the warning's size.
TEST(ProgramSize, TheExpectedSizeFollowsTheStrategysPath) {
  const struct {
    TMachiningType type;
    double stepOver, stepDown;
    double megabytes;  // 15 bytes per millimetre of path
    bool large;
  } cases[] = {
      {TMachiningType::mtRaster, 0.001, 1, 90, true},         // 6,000,000 mm of passes
      {TMachiningType::mtRaster, 1, 1, 0.09, false},
      {TMachiningType::mtCombi, 0.01, 1, 18, false},           // raster and waterline over the area
      {TMachiningType::mtRasterRoughing, 0.01, 0.5, 360, true},  // 40 levels of 600,000 mm
      {TMachiningType::mtAreaClear, 1, 5, 0.36, false},
      {TMachiningType::mtWaterLine, 1, 0.001, 96, true},        // 20,000 levels round 320 mm
      {TMachiningType::mtPencil, 0.001, 0.001, 0, false},       // follows the model's corners: no measure
      {TMachiningType::mtRaster, 0, 1, 0, false},              // no step-over: refused elsewhere
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    SCOPED_TRACE(c.stepOver);
    const double bytes = ExpectedProgramBytes(c.type, Box(c.stepOver, c.stepDown));
    EXPECT_NEAR(bytes / 1e6, c.megabytes, c.megabytes * 1e-9);
    EXPECT_EQ(bytes > kLargeProgramBytes, c.large);
  }
}
