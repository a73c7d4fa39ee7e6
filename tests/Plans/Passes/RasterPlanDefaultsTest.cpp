// A raster passes plan over a small surface model: every catalogue default that does not come from the cutter
// evaluates to the value its expression defines, and the defaults pass their own validations.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Database/CollectionMemberServices.h"
#include "Database/TessCollection.h"
#include "PlanFramework/EvaPlan.h"
#include "tests/Plans/PlanTestSupport.h"
#include "tests/Plans/SurfaceModelStandIn.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

class RasterPlanDefaultsTest : public SurfaceModelTest {
protected:
  // A surface plan whose tessellation spans x -10..90, y -20..30, z 0..50, and a raster plan on it.
  CEntityKey RasterPlanOverModel() {
    const CEntityKey model = SurfaceModel(CVector3f{-10, -20, 0}, CVector3f{90, 30, 50});
    const CEntityKey raster = Create(5124);
    Edit(raster, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::Surfaces, model); });
    return raster;
  }
};

TEST_F(RasterPlanDefaultsTest, DefaultsOverASurfaceModel) {
  EvaPlan evaluator(&db, RasterPlanOverModel());
  // Worked from the expressions for the default cutter (diameter 20, corner radius 3.5, so shaft radius 10 and
  // flat radius 6.5), no thickness, no boundaries, no protected surfaces.
  struct RealCase {
    ParameterId id;
    double value;
  };
  const double chord = 2.0 * std::sin(7.5 * std::numbers::pi / 180.0);
  const RealCase reals[] = {
      {ParameterId::Tolerance, 0.05},   // Tolerance, from the surface plan
      {ParameterId::PosSmoothTol, 0.1},    // PosSmoothTol = 2 Tolerance
      {ParameterId::PosFlatSmoothTol, 0.11},   // PosFlatSmoothTol
      {ParameterId::PosSmoothZNormLimit, 80},     {ParameterId::PosSmoothZNormLimitV, 0.01}, {ParameterId::PosSmoothSurroundNormalDeviation, 20}, {ParameterId::PosSmoothAngThreshold, 80}, {ParameterId::PosSmoothEdgeAngleThreshold, 70},
      {ParameterId::PosSmoothTriangleExpandLimit, 3.3},    // PosSmoothTriangleExpandLimit = 6.5 * 0.4 + 3.5 * 0.2
      {ParameterId::PosSmoothMinProportionSmoothed, 0.3},
      {ParameterId::SurfaceBoxWidth, 2},      // SurfaceBoxWidth = max(1, 10 / 5)
      {ParameterId::MachBoundaryArcTolerance, -1},
      {ParameterId::ContactAngleLo, 0},      {ParameterId::ContactAngleHi, 90},
      {ParameterId::ContactAngleTol, 1},      // ContactAngleTol over the full 0..90
      {ParameterId::RasterStepoverCutoffDistance, 1.4},    // RasterStepoverCutoffDistance = 1.4 MachStepover
      {ParameterId::RasterStepoverCutoffOverlapAngle, 5},
      {ParameterId::PosZLo, 0},      // PosZLo: bottom of the model
      {ParameterId::PosZHi, 50},     // PosZHi: top of the model
      {ParameterId::MachTrimZTolerance, 0.1},
      {ParameterId::OverThickness, -0.3},   // OverThickness: no stock model behind the protected surfaces
      {ParameterId::DefragmentThickness, 1.5},    // DefragmentThickness = max(-0.3 + 1.5, 1.5)
      {ParameterId::TrimToSurfaceResolution, 0.5},    {ParameterId::TrimToSurfaceTolerance, 0.1}, {ParameterId::TrimToSurfJoinGaps, 0.5},
      {ParameterId::TrimToSurfExtension, 1},      // TrimToSurfExtension = max(1, 0.9)
      {ParameterId::TrimToSurfFragmentAllowance, 25},     {ParameterId::TrimBoundaryThickness, 0.01}, {ParameterId::JoinGaps, 0.03}, {ParameterId::ArcLinearisationTolerance, 0.01},
      {ParameterId::TrimBoundaryARotation, 0},      {ParameterId::TrimBoundaryBRotation, 0}, {ParameterId::TrimBoundaryCRotation, 0}, {ParameterId::TrimPassARotation, 0}, {ParameterId::TrimPassBRotation, 0}, {ParameterId::TrimPassCRotation, 0},
      {ParameterId::StepMachTolerance, 0.02},
      {ParameterId::MaxHorizontalStepChange, 2.0 * std::sqrt(19.98 * 0.02)},  // MaxHorizontalStepChange, about 1.2643
      {ParameterId::StepMaxNormalChange, 15},
      {ParameterId::StepContactPointChordChange, chord},  // StepContactPointChordChange = 2 sin(7.5 degrees)
      {ParameterId::StepMinHorizontalChange, 0.003},  {ParameterId::StepMaxVerticalChange, 2},
      {ParameterId::ThinCurveTolerance, 0.002},  // ThinCurveTolerance = min(0.002, 0.1 * 0.02)
      {ParameterId::ThinSegmentLengthMin, 0.0005}, {ParameterId::ThinSegmentLengthMax, -1}, {ParameterId::ThinAngleTolerance, 45}, {ParameterId::StraightLineAngleTolerance, 0.1},
      {ParameterId::ShaftProfileSliceHeight, 1},      {ParameterId::ShaftProfileTolerance, 1},
      {ParameterId::ShaftProfileMinShaftDiameter, 20},     // ShaftProfileMinShaftDiameter = adjusted diameter
      {ParameterId::ShaftProfileMaxShaftDiameter, 100},    // ShaftProfileMaxShaftDiameter: no holder, so at least 100
      {ParameterId::ShaftProfileMinShaftRadius, 10},     {ParameterId::ShaftProfileMaxShaftRadius, 50},
      {ParameterId::PassesExtension, 0},      {ParameterId::RasterAngle, 0}, {ParameterId::MachStepover, 1},
  };
  for (const RealCase& c : reals) {
    double value = -12345;
    ASSERT_TRUE(evaluator.GetParameter(c.id, value)) << c.id;
    EXPECT_NEAR(value, c.value, 1e-12) << c.id;
  }
  struct BoolCase {
    ParameterId id;
    bool value;
  };
  const BoolCase bools[] = {
      {ParameterId::PosSmoothEnabled, true},   // PosSmoothEnabled: the smoothing tolerance is positive
      {ParameterId::PosContactOnly, true},   // PosContactOnly
      {ParameterId::EnableTrimToZRange, false},  {ParameterId::EnableTrimToSurfaces, false},  // EnableTrimToSurfaces: no protected surfaces plan
      {ParameterId::TrimToSurfaceSimultanious, true},   {ParameterId::TrimToSurfacePerZLevel, false}, {ParameterId::SurfaceTrimKeepExterior, false}, {ParameterId::EnableTrimToBoundaries, false}, {ParameterId::KeepExteriorOfPasses, false},
      {ParameterId::StraightLineEnable, true},   {ParameterId::ThinArcEnable, false}, {ParameterId::ShaftProfileEnable, false},
  };
  for (const BoolCase& c : bools) {
    bool value = !c.value;
    ASSERT_TRUE(evaluator.GetParameter(c.id, value)) << c.id;
    EXPECT_EQ(value, c.value) << c.id;
  }
  std::int32_t mode = -1;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::RasterStepoverMode, mode));
  EXPECT_EQ(mode, 0);
  PointList extents;
  ASSERT_TRUE(evaluator.GetListParameter(ParameterId::Extents, extents));
  EXPECT_EQ(extents.Elements(), (std::vector<double>{-10, -20, 0, 90, 30, 50}));

  // Settings that follow a switch are off while it is.
  struct EnabledCase {
    const char16_t* function;
    bool enabled;
  };
  const EnabledCase enabled[] = {{u"RasterStepoverCutoffDistance_Enabled", false},
                                 {u"KeepExteriorOfPasses_Enabled", false},
                                 {u"ShaftProfileSliceHeight_Enabled", false},
                                 {u"PosZLo_Enabled", true}};
  for (const EnabledCase& c : enabled) {
    bool value = !c.enabled;
    ASSERT_TRUE(evaluator.EvaluateBoolFunction(c.function, value)) << CString(c.function).ToUtf8();
    EXPECT_EQ(value, c.enabled) << CString(c.function).ToUtf8();
  }
  EXPECT_TRUE(evaluator.Validate());
  EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front().ToUtf8();
}

TEST_F(RasterPlanDefaultsTest, ThicknessWidensTheZRangeAndValidationsFollowTheirLimits) {
  EvaPlan evaluator(&db, RasterPlanOverModel());
  // A negative allowance lowers the bottom of the range and leaves the top.
  ASSERT_TRUE(evaluator.OverrideParameter(ParameterId::ToolThickness, u"-0.5"));
  double low = 1, high = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::PosZLo, low));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::PosZHi, high));
  EXPECT_EQ(low, -0.5);
  EXPECT_EQ(high, 50);
  // A positive one raises the top.
  ASSERT_TRUE(evaluator.OverrideParameter(ParameterId::ToolThickness, u"0.25"));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::PosZHi, high));
  EXPECT_EQ(high, 50.25);

  struct Case {
    ParameterId id;
    const char16_t* value;
    const char16_t* validation;
    bool valid;
  };
  const Case cases[] = {
      {ParameterId::ContactAngleHi, u"85", u"ContactAngleHi_Validate", true},
      {ParameterId::ContactAngleHi, u"95", u"ContactAngleHi_Validate", false},
      {ParameterId::ThinSegmentLengthMax, u"-1", u"ThinSegmentLengthMax_Validate", true},         // -1 is allowed besides the range
      {ParameterId::ThinSegmentLengthMax, u"0.0001", u"ThinSegmentLengthMax_Validate", false},    // below ThinSegmentLengthMin
      {ParameterId::MachBoundaryArcTolerance, u"-1", u"MachBoundaryArcTolerance_Validate", true},
      {ParameterId::MachBoundaryArcTolerance, u"0", u"MachBoundaryArcTolerance_Validate", false},
      {ParameterId::MachTrimZTolerance, u"0", u"MachTrimZTolerance_Validate", true},
      {ParameterId::PosZLo, u"60", u"PosZLo_Validate", false},                     // above PosZHi
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(evaluator.OverrideParameter(c.id, c.value)) << c.id;
    bool valid = !c.valid;
    ASSERT_TRUE(evaluator.EvaluateBoolFunction(c.validation, valid)) << c.id;
    EXPECT_EQ(valid, c.valid) << c.id << " = " << CString(c.value).ToUtf8();
  }
  // ContactAngleTol narrows when the contact range stops short of 90 degrees.
  ASSERT_TRUE(evaluator.OverrideParameter(ParameterId::ContactAngleHi, u"85"));
  double tolerance = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ContactAngleTol, tolerance));
  EXPECT_EQ(tolerance, 0.5);
}

}  // namespace
