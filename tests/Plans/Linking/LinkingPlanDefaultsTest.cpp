// The defaults that linking plans derive from their passes plan, their tool and each other evaluate to the
// values their expressions define, and their enabled rules switch with the settings they follow.

#include <gtest/gtest.h>

#include "Plans/Framework/EvaPlan.h"
#include "Runtime/Ids.h"
#include "tests/Plans/SurfaceModelStandIn.h"

namespace {

using namespace plan_test;

class LinkingPlanDefaultsTest : public SurfaceModelTest {
protected:
  // A passes plan of the type over the surface model, with the given parameter texts.
  CEntityKey Passes(std::int32_t type, std::initializer_list<std::pair<std::int32_t, const char16_t*>> values = {}) {
    const CEntityKey passes = Create(type);
    const CEntityKey model = SurfaceModel(CVector3f{-10, -20, 0}, CVector3f{90, 31, 50});
    Edit(passes, [&](CPlanBase& plan) {
      plan.SetInputKey(ParameterId::Surfaces, model);
      for (const auto& [id, text] : values) EXPECT_TRUE(plan.SetDefaultExpression(id, text)) << id;
    });
    return passes;
  }

  CEntityKey Linking(std::int32_t type, CEntityKey passes,
                     std::initializer_list<std::pair<std::int32_t, const char16_t*>> values = {}) {
    const CEntityKey linking = Create(type);
    Edit(linking, [&](CPlanBase& plan) {
      plan.SetInputKey(ParameterId::MachiningPasses, passes);
      for (const auto& [id, text] : values) EXPECT_TRUE(plan.SetDefaultExpression(id, text)) << id;
    });
    return linking;
  }

  static double Real(EvaPlan& evaluator, std::int32_t id) {
    double value = -12345;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
  static bool Flag(EvaPlan& evaluator, std::int32_t id) {
    bool value = false;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
  static std::int32_t Int(EvaPlan& evaluator, std::int32_t id) {
    std::int32_t value = -1;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
  static bool Enabled(EvaPlan& evaluator, const char16_t* name) {
    bool value = false;
    EXPECT_TRUE(evaluator.EvaluateBoolFunction(CString(name) + u"_Enabled", value)) << CString(name).ToUtf8();
    return value;
  }
};

struct RealCase {
  std::int32_t id;
  double value;
};

TEST_F(LinkingPlanDefaultsTest, RasterLinkingFollowsTheStepoverOfItsPasses) {
  EvaPlan raster(&db, Linking(5163, Passes(5124, {{ParameterId::MachStepover, u"2"}})));
  const RealCase cases[] = {
      {6928, 3},    // LinkORSameLevelOverlap = 1.5 stepover
      {6931, 3},    // LinkORAdjacentLevelOverlap
      {7395, 0.45}, // LinkORClusterWeaveResolution = 0.3 * 3 / 2
      {7397, 2.5},  // LinkORClusterWeaveOffset = 3 / 2 + 1
      {6943, 4},    // LinkMaxStayOnSurface = 2 stepover, not ramping down to passes
      {7009, 2},    // SurfaceRampTangentFactor = stepover
      {6873, 2},    // MachStepover, from the passes
      {6945, 1},    {6946, 1},   // vertical leads
      {6942, 1.1},  {6941, 0.011},
      {6947, 2.2},  {6948, 2.2}, // curls follow LinkClearSurfaceBy 2
      {6753, 40},   // LinkStartX: rounded-up centre of -10..90
      {6754, 6},    // LinkStartY: RoundUp(5.5)
      {6755, 55},   // LinkSafeZ = RoundUp(50 + 2 + 2.2)
      {6756, 55},   // LinkZClearance in the tool orientation (none)
      {7393, 105},  // LinkHomePointZ = RoundUp(55 + 50)
  };
  for (const RealCase& c : cases) EXPECT_NEAR(Real(raster, c.id), c.value, 1e-12) << c.id;
  EXPECT_EQ(Int(raster, ParameterId::LinkDirectionStyle), 1);
  EXPECT_TRUE(Flag(raster, 6805));   // LinkHeadNorthwards
  EXPECT_FALSE(Flag(raster, 6934));  // LinkORLocalNorth
  EXPECT_FALSE(Flag(raster, 7402));  // LinkRampDownToPasses
  EXPECT_FALSE(Enabled(raster, u"LinkReverseDirection"));
  EXPECT_FALSE(Enabled(raster, u"LinkDownMilling"));
  EXPECT_FALSE(Enabled(raster, u"SurfaceRampAngle"));
  EXPECT_FALSE(Enabled(raster, u"LinkHomePointX"));
  EXPECT_TRUE(raster.Validate());

  EvaPlan reversed(&db, Linking(5163, Passes(5124), {{ParameterId::LinkReverseOrder, u"true"}}));
  EXPECT_FALSE(Flag(reversed, 6805));
}

TEST_F(LinkingPlanDefaultsTest, AreaClearanceLinkingFollowsTheMinimumOffset) {
  struct Case {
    const char16_t* minOffset;
    double overlap, resolution, radius, advance;
  };
  for (const Case& c : {Case{u"4", 8.8, 1.32, 1, 3}, Case{u"1", 2.2, 0.33, 0.5, 1.5}}) {
    EvaPlan area(&db, Linking(5149, Passes(5173, {{6802, c.minOffset}})));
    EXPECT_NEAR(Real(area, ParameterId::LinkORSameLevelOverlap), c.overlap, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::LinkORAdjacentLevelOverlap), c.overlap, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::LinkORClusterWeaveResolution), c.resolution, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::ProfileLinkRadius), c.radius, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::ProfileLinkAdvanceRound), c.advance, 1e-12);
    // Directly over area clearance passes with neither trim switch set.
    EXPECT_TRUE(Flag(area, 6798));
    EXPECT_FALSE(Flag(area, 7398));
    EXPECT_NEAR(Real(area, ParameterId::LinkMaxStayOnSurface), 200, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::MachWeaveResolution), 4, 1e-12);  // MachWeaveResolution at least 4
    EXPECT_NEAR(Real(area, ParameterId::LinkRFMinPassLength), 0, 1e-12);  // area passes keep short pieces
  }
}

TEST_F(LinkingPlanDefaultsTest, DirectionStylesOfWaterlineAndPencilLinking) {
  struct Case {
    std::int32_t type;
    std::int32_t styleId;
    const char16_t* style;
    std::int32_t direction;
    bool reverse;
  };
  const Case cases[] = {
      {5148, 7356, u"0", 0, false}, {5148, 7356, u"1", 0, true}, {5148, 7356, u"2", 1, false},
      {5186, 7355, u"0", 0, false}, {5186, 7355, u"2 - 1", 2, false}, {5186, 7355, u"2", 3, false},
  };
  for (const Case& c : cases) {
    EvaPlan plan(&db, Linking(c.type, Passes(5124), {{c.styleId, c.style}}));
    EXPECT_EQ(Int(plan, ParameterId::LinkDirectionStyle), c.direction) << c.type << " " << CString(c.style).ToUtf8();
    EXPECT_EQ(Flag(plan, 6763), c.reverse) << c.type << " " << CString(c.style).ToUtf8();
  }
  EvaPlan conventional(&db, Linking(5186, Passes(5124), {{ParameterId::LinkClimbMilling, u"false"}}));
  EXPECT_TRUE(Flag(conventional, 6763));
  EXPECT_TRUE(Enabled(conventional, u"LinkDownMilling"));
}

TEST_F(LinkingPlanDefaultsTest, RetractStyleEnablesItsSettings) {
  struct Case {
    const char16_t* style;
    bool curls, clearBy;
  };
  for (const Case& c : {Case{u"0", true, true}, Case{u"1", false, true}, Case{u"2", false, false}}) {
    EvaPlan plan(&db, Linking(5163, Passes(5124), {{6939, c.style}}));
    for (const char16_t* name : {u"LinkCurlOverradius", u"LinkCurlDownRadius", u"LinkSmoothingRadius",
                                 u"LinkClearSurfaceWithin"})
      EXPECT_EQ(Enabled(plan, name), c.curls) << CString(c.style).ToUtf8() << " " << CString(name).ToUtf8();
    EXPECT_EQ(Enabled(plan, u"LinkClearSurfaceBy"), c.clearBy) << CString(c.style).ToUtf8();
  }
  // The drilling linker never edits its curls.
  EvaPlan drilling(&db, Linking(5223, Passes(5124), {{ParameterId::LinkRetractStyle, u"0"}}));
  EXPECT_FALSE(Enabled(drilling, u"LinkCurlOverradius"));
}

TEST_F(LinkingPlanDefaultsTest, DrillingLinkingStartsAtTheLowCornerOfTheSurfaces) {
  EvaPlan drilling(&db, Linking(5223, Passes(5124)));
  EXPECT_NEAR(Real(drilling, ParameterId::LinkStartX), -10, 1e-12);
  EXPECT_NEAR(Real(drilling, ParameterId::LinkStartY), -20, 1e-12);
  EvaPlan spiral(&db, Linking(5164, Passes(5124)));
  EXPECT_NEAR(Real(spiral, ParameterId::LinkStartX), 40, 1e-12);
  EXPECT_NEAR(Real(spiral, ParameterId::LinkStartY), 6, 1e-12);
}

TEST_F(LinkingPlanDefaultsTest, CommonParametersLinkerAsksItsInputsForWhatItLacks) {
  const CEntityKey raster = Linking(5163, Passes(5124), {{ParameterId::LinkRFMinPassLength, u"0.7"}});
  const CEntityKey common = Create(5215);
  Edit(common, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::MachiningPasses, raster); });
  EvaPlan evaluator(&db, common);
  EXPECT_FALSE(evaluator.HasParameter(ParameterId::LinkRFMinPassLength));
  EXPECT_NEAR(Real(evaluator, ParameterId::LinkRFMinPassLength), 0.7, 1e-12);
  // Its own declarations answer for themselves.
  EXPECT_NEAR(Real(evaluator, ParameterId::LinkVerticalLeadInRadius), 1, 1e-12);
}

TEST_F(LinkingPlanDefaultsTest, ValidationsRejectWhatTheirLimitsExclude) {
  struct Case {
    std::int32_t type;
    std::int32_t id;
    const char16_t* value;
    bool valid;
  };
  const Case cases[] = {
      {5163, 6958, u"31", false},   // LinkWanderDistanceRatioLo above Hi
      {5163, 6958, u"30", true},
      {5163, 6959, u"1", false},    // Hi below Lo
      {5163, 6945, u"-0.1", false}, // a negative lead radius
      {5149, 7402, u"true", false}, // area plans never ramp down to passes
      {5149, 7401, u"false", false},
      {5196, 7401, u"false", true},
      {5166, 7009, u"-1", false},
  };
  for (const Case& c : cases) {
    log.Clear();
    EvaPlan plan(&db, Linking(c.type, Passes(c.type == 5149 || c.type == 5196 ? 5173 : 5124), {{c.id, c.value}}));
    EXPECT_EQ(plan.Validate(), c.valid) << c.type << " " << c.id << " " << CString(c.value).ToUtf8();
  }
  // Over axially offset passes the boundary linker does not stay on the surface, so any tangent factor goes.
  const CEntityKey offset = Create(5179);
  Edit(offset, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::MachiningPassesIn, Passes(5138)); });
  EvaPlan boundary(&db, Linking(5166, offset, {{ParameterId::SurfaceRampTangentFactor, u"-1"}}));
  EXPECT_NEAR(Real(boundary, ParameterId::LinkMaxStayOnSurface), 0, 1e-12);
  EXPECT_TRUE(boundary.Validate());
}

}  // namespace
