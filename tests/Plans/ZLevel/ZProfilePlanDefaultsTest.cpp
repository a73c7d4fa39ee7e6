// The z-level plans' catalogue defaults on the evaluator-base model, worked out from their expressions by
// hand: the weave's cutter against the tool, the weave resolution from the machining tolerance, the boundary
// offset with and without contact-only positions, and the switches each type sets apart.

#include <cmath>
#include <optional>
#include <sstream>

#include "tests/Plans/MachiningBaseFixture.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

class ZProfilePlanDefaultsTest : public MachiningBaseTest {
protected:
  ZProfilePlanDefaultsTest() { RegisterZProfilePlanEntities(); }

  double Real(EvaPlan& evaluator, ParameterId id) {
    double value = -12345;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
  bool Bool(EvaPlan& evaluator, ParameterId id) {
    bool value = false;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
};

CString Text(double value) {
  std::ostringstream out;
  out.precision(17);
  out << value;
  return CString::FromUtf8(out.str());
}

// 1.414 times the half chord that the tolerance cuts off a circle of the weave cutter's radius.
double Resolution(double weaveRadius, double tolerance) {
  const double inner = std::max(weaveRadius - tolerance, 0.0);
  return 1.414 * std::sqrt(weaveRadius * weaveRadius - inner * inner);
}

TEST_F(ZProfilePlanDefaultsTest, WeaveCutterResolutionAndBoundaryOffsetFollowTheTool) {
  struct Case {
    std::int32_t type;
    double diameter, corner, thickness;
    std::optional<double> tolerance;  // else the type's default
    bool flatTip;
    double flatRadius, weaveRadius, usedTolerance;
    bool contactOnly;
  };
  const Case cases[] = {
      // A bull-nosed tool: the weave works with the corner alone, offset by the flat.
      {5174, 20, 3.5, 0, {}, false, 6.5, 3.5, 0.02, true},
      {5173, 20, 3.5, 0, {}, false, 6.5, 3.5, 0.02, false},
      // A flat tool without allowance has a flat tip.
      {5174, 10, 0, 0, {}, true, 0, 5, 0.02, true},
      // With an axial allowance the flat tool has no flat tip: a corner of the allowance's radius.
      {5173, 10, 0, 0.5, {}, false, 5, 0.5, 0.5 / 3.0, false},
      // A tolerance reaching the weave cutter's radius.
      {5174, 10, 0.5, 0, 0.6, false, 4.5, 0.5, 0.6, true},
      {5216, 6, 3, 0, {}, false, 0, 3, 0.02, false},
  };
  for (const Case& c : cases) {
    const CEntityKey plan = MachiningPlan(c.type);
    Set(plan, ParameterId::ToolCutterDiameter, Text(c.diameter));
    Set(plan, ParameterId::ToolCornerRadius, Text(c.corner));
    // The same allowance all round keeps the adjusted diameter the tool's.
    Set(plan, ParameterId::ToolThicknessXY, Text(c.thickness));
    Set(plan, ParameterId::ToolThicknessZ, Text(c.thickness));
    if (c.tolerance) Set(plan, ParameterId::StepMachTolerance, Text(*c.tolerance));
    EvaPlan evaluator(&db, plan);
    SCOPED_TRACE(testing::Message() << c.type << " tool " << c.diameter << " r" << c.corner << " T" << c.thickness);
    EXPECT_EQ(Bool(evaluator, ParameterId::WeaveFlatTip), c.flatTip);
    EXPECT_NEAR(Real(evaluator, ParameterId::VorProfileFlatRad), c.flatRadius, 1e-12);
    EXPECT_NEAR(Real(evaluator, ParameterId::WeaveCutterRadius), c.weaveRadius, 1e-12);
    EXPECT_NEAR(Real(evaluator, ParameterId::StepMachTolerance), c.usedTolerance, 1e-12);
    const double resolution = Resolution(c.weaveRadius, c.usedTolerance);
    EXPECT_NEAR(Real(evaluator, ParameterId::MachWeaveResolution), resolution, 1e-12);
    if (c.usedTolerance >= c.weaveRadius) {
      EXPECT_NEAR(resolution, 1.414 * c.weaveRadius, 1e-12);
    }
    EXPECT_EQ(Bool(evaluator, ParameterId::PosContactOnly), c.contactOnly);
    EXPECT_NEAR(Real(evaluator, ParameterId::BoundaryOutwardsOffsetRad),
                c.flatRadius + (c.contactOnly ? 1.0 + resolution : 0.0), 1e-12);
    EXPECT_TRUE(evaluator.Validate());
  }
}

TEST_F(ZProfilePlanDefaultsTest, SwitchesByType) {
  struct Case {
    std::int32_t type;
    bool smoothing, undercuts, trimToBoundaries, stockShaft, subdivision;
  };
  // The bull-nosed tool's flat radius 6.5 is not below 1.5 x the resolution, so waterline does not subdivide.
  const Case cases[] = {{5174, false, false, true, false, false},
                        {5173, true, true, false, true, false},
                        {5216, true, true, true, true, false}};
  for (const Case& c : cases) {
    const CEntityKey plan = MachiningPlan(c.type);
    Set(plan, ParameterId::ToolCutterDiameter, u"20");
    Set(plan, ParameterId::ToolCornerRadius, u"3.5");
    EvaPlan evaluator(&db, plan);
    SCOPED_TRACE(c.type);
    EXPECT_EQ(Bool(evaluator, ParameterId::ProfileSmoothing), c.smoothing);
    EXPECT_EQ(Bool(evaluator, ParameterId::ProfileRemoveUndercuts), c.undercuts);
    EXPECT_EQ(Bool(evaluator, ParameterId::EnableTrimToBoundaries), c.trimToBoundaries);
    EXPECT_EQ(Bool(evaluator, ParameterId::CheckAreaClearanceStockShaft), c.stockShaft);
    EXPECT_EQ(Bool(evaluator, ParameterId::WeaveSubdivision), c.subdivision);
  }
  // A ball-nosed waterline tool has no flat, so its weave is subdivided.
  const CEntityKey ball = MachiningPlan(5174);
  Set(ball, ParameterId::ToolCutterDiameter, u"6");
  Set(ball, ParameterId::ToolCornerRadius, u"3");
  EvaPlan evaluator(&db, ball);
  EXPECT_TRUE(Bool(evaluator, ParameterId::WeaveSubdivision));
}

TEST_F(ZProfilePlanDefaultsTest, CoreRoughingTrimOffsetIsWhatTheLargestOffsetExceedsTheFlat) {
  struct Case {
    double diameter, corner;
    const char16_t* maxOffset;  // null: its default
    double expected;
  };
  const Case cases[] = {
      {20, 3.5, nullptr, 6.5 * 1.8 - 6.5},  // MinOffset is the flat radius 6.5
      {6, 3, nullptr, 3 * 0.15 * 1.8},      // ball: MinOffset 0.15 x the shaft radius, no flat
      {20, 3.5, u"6.5", 0.0},               // not beyond the flat
  };
  for (const Case& c : cases) {
    const CEntityKey plan = MachiningPlan(5216);
    Set(plan, ParameterId::ToolCutterDiameter, Text(c.diameter));
    Set(plan, ParameterId::ToolCornerRadius, Text(c.corner));
    if (c.maxOffset) Set(plan, ParameterId::MaxOffset, c.maxOffset);
    EvaPlan evaluator(&db, plan);
    EXPECT_NEAR(Real(evaluator, ParameterId::CoreRoughingTrimOffset), c.expected, 1e-12) << c.diameter;
  }
}

}  // namespace
}  // namespace machining_base_test
