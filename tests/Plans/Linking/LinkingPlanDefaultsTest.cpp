// The defaults that linking plans derive from their passes plan, their tool and each other evaluate to the
// values their expressions define, and their enabled rules switch with the settings they follow.

#include <gtest/gtest.h>

#include "PlanFramework/EvaPlan.h"
#include "Runtime/Ids.h"
#include "tests/Plans/SurfaceModelStandIn.h"

namespace {

using namespace plan_test;

// Each test here builds a small chain, surface model to passes plan to linking plan, and asks an
// EvaPlan over the last one for its values. Overrides are given as expression texts, so what a
// test reads back is the result of evaluation, not a number it stored.
class LinkingPlanDefaultsTest : public SurfaceModelTest {
protected:
  // A passes plan of the type over the surface model, with the given parameter texts.
  CEntityKey Passes(std::int32_t type, std::initializer_list<std::pair<ParameterId, const char16_t*>> values = {}) {
    // The model box runs from (-10, -20, 0) to (90, 31, 50), and its numbers reappear in the
    // expectations: centre x 40, centre y 5.5 before rounding up, low corner (-10, -20) and top
    // 50. Changing the box moves the start points and the safe heights in several tests.
    const CEntityKey passes = Create(type);
    const CEntityKey model = SurfaceModel(CVector3f{-10, -20, 0}, CVector3f{90, 31, 50});
    Edit(passes, [&](CPlanBase& plan) {
      plan.SetInputKey(ParameterId::Surfaces, model);
      // A text the plan refuses is reported with its parameter id, but the loop goes on, so one
      // bad entry does not hide the next.
      for (const auto& [id, text] : values) EXPECT_TRUE(plan.SetDefaultExpression(id, text)) << id;
    });
    return passes;
  }

  CEntityKey Linking(std::int32_t type, CEntityKey passes,
                     std::initializer_list<std::pair<ParameterId, const char16_t*>> values = {}) {
    // The passes are attached before the overrides are set. That input is the only link from the
    // linking plan to the passes plan, so defaults such as the stepover can be found only through
    // it.
    const CEntityKey linking = Create(type);
    Edit(linking, [&](CPlanBase& plan) {
      plan.SetInputKey(ParameterId::MachiningPasses, passes);
      for (const auto& [id, text] : values) EXPECT_TRUE(plan.SetDefaultExpression(id, text)) << id;
    });
    return linking;
  }

  // The starting value equals no expectation in these tests, so a lookup that fails and leaves it
  // untouched also fails the comparison in the caller.
  static double Real(EvaPlan& evaluator, ParameterId id) {
    double value = -12345;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
  // False is also an answer the tests expect, so the check on the lookup itself is what tells a
  // parameter that is off from one that could not be read.
  static bool Flag(EvaPlan& evaluator, ParameterId id) {
    bool value = false;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
  static std::int32_t Int(EvaPlan& evaluator, ParameterId id) {
    std::int32_t value = -1;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
  // The enabled rule is reached by name: "LinkDownMilling" is evaluated as the function
  // "LinkDownMilling_Enabled". A name without such a rule should show up in the check on the call,
  // since the returned false alone would look like a disabled setting.
  static bool Enabled(EvaPlan& evaluator, const char16_t* name) {
    bool value = false;
    EXPECT_TRUE(evaluator.EvaluateBoolFunction(CString(name) + u"_Enabled", value)) << CString(name).ToUtf8();
    return value;
  }
};

struct RealCase {
  ParameterId id;
  double value;
};

TEST_F(LinkingPlanDefaultsTest, RasterLinkingFollowsTheStepoverOfItsPasses) {
  // The stepover is set on the passes plan and not on the linking plan, so every row that depends
  // on it also proves that the value travels through the passes input.
  EvaPlan raster(&db, Linking(5163, Passes(5124, {{ParameterId::MachStepover, u"2"}})));
  // Several rows build on others. Stepover 2 gives an overlap of 3, which gives 0.45 and 2.5; the
  // curl of 2.2 enters the safe height, 50 + 2 + 2.2 = 54.2, rounded up to 55, which in turn gives
  // the home height of 105. One changed default can therefore fail a group of rows.
  const RealCase cases[] = {
      {ParameterId::LinkORSameLevelOverlap, 3},    // LinkORSameLevelOverlap = 1.5 stepover
      {ParameterId::LinkORAdjacentLevelOverlap, 3},    // LinkORAdjacentLevelOverlap
      {ParameterId::LinkORClusterWeaveResolution, 0.45}, // LinkORClusterWeaveResolution = 0.3 * 3 / 2
      {ParameterId::LinkORClusterWeaveOffset, 2.5},  // LinkORClusterWeaveOffset = 3 / 2 + 1
      {ParameterId::LinkMaxStayOnSurface, 4},    // LinkMaxStayOnSurface = 2 stepover, not ramping down to passes
      {ParameterId::SurfaceRampTangentFactor, 2},    // SurfaceRampTangentFactor = stepover
      {ParameterId::MachStepover, 2},    // MachStepover, from the passes
      {ParameterId::LinkVerticalLeadInRadius, 1},    {ParameterId::LinkVerticalLeadOutRadius, 1},   // vertical leads
      {ParameterId::LinkMaxAllowedTrimming, 1.1},  {ParameterId::LinkTrimMinOverlapDiff, 0.011},
      {ParameterId::LinkCurlOverradius, 2.2},  {ParameterId::LinkCurlDownRadius, 2.2}, // curls follow LinkClearSurfaceBy 2
      {ParameterId::LinkStartX, 40},   // LinkStartX: rounded-up centre of -10..90
      {ParameterId::LinkStartY, 6},    // LinkStartY: RoundUp(5.5)
      {ParameterId::LinkSafeZ, 55},   // LinkSafeZ = RoundUp(50 + 2 + 2.2)
      {ParameterId::LinkZClearance, 55},   // LinkZClearance in the tool orientation (none)
      {ParameterId::LinkHomePointZ, 105},  // LinkHomePointZ = RoundUp(55 + 50)
  };
  // The tolerance absorbs binary rounding in values such as 0.45 and 1.1, which have no exact
  // double.
  for (const RealCase& c : cases) EXPECT_NEAR(Real(raster, c.id), c.value, 1e-12) << c.id;
  EXPECT_EQ(Int(raster, ParameterId::LinkDirectionStyle), 1);
  EXPECT_TRUE(Flag(raster, ParameterId::LinkHeadNorthwards));   // LinkHeadNorthwards
  EXPECT_FALSE(Flag(raster, ParameterId::LinkORLocalNorth));  // LinkORLocalNorth
  EXPECT_FALSE(Flag(raster, ParameterId::LinkRampDownToPasses));  // LinkRampDownToPasses
  EXPECT_FALSE(Enabled(raster, u"LinkReverseDirection"));
  EXPECT_FALSE(Enabled(raster, u"LinkDownMilling"));
  EXPECT_FALSE(Enabled(raster, u"SurfaceRampAngle"));
  EXPECT_FALSE(Enabled(raster, u"LinkHomePointX"));
  EXPECT_TRUE(raster.Validate());

  // Only the reversed order is overridden here, so the flag that was true for the first plan turns
  // false because of it.
  EvaPlan reversed(&db, Linking(5163, Passes(5124), {{ParameterId::LinkReverseOrder, u"true"}}));
  EXPECT_FALSE(Flag(reversed, ParameterId::LinkHeadNorthwards));
}

// With a minimum offset of 4 the overlap is 2.2 * 4 = 8.8 and the weave resolution 0.3 * 8.8 / 2 =
// 1.32; with 1 they are 2.2 and 0.33. The link radius does not scale the same way: a quarter of
// the offset halves it from 1 to 0.5, while the advance stays three times the radius.
TEST_F(LinkingPlanDefaultsTest, AreaClearanceLinkingFollowsTheMinimumOffset) {
  struct Case {
    const char16_t* minOffset;
    double overlap, resolution, radius, advance;
  };
  // Both elements must be spelled as Case, because the loop deduces its list type from them and
  // cannot do so from bare braces.
  for (const Case& c : {Case{u"4", 8.8, 1.32, 1, 3}, Case{u"1", 2.2, 0.33, 0.5, 1.5}}) {
    EvaPlan area(&db, Linking(5149, Passes(5173, {{ParameterId::MinOffset, c.minOffset}})));
    EXPECT_NEAR(Real(area, ParameterId::LinkORSameLevelOverlap), c.overlap, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::LinkORAdjacentLevelOverlap), c.overlap, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::LinkORClusterWeaveResolution), c.resolution, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::ProfileLinkRadius), c.radius, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::ProfileLinkAdvanceRound), c.advance, 1e-12);
    // Directly over area clearance passes with neither trim switch set.
    EXPECT_TRUE(Flag(area, ParameterId::ExcludeFirstLevel));
    EXPECT_FALSE(Flag(area, ParameterId::LinkORClusterEnablePreOrder));
    // This value and the two after it are the same in both rounds, which shows that they do not
    // follow the minimum offset.
    EXPECT_NEAR(Real(area, ParameterId::LinkMaxStayOnSurface), 200, 1e-12);
    EXPECT_NEAR(Real(area, ParameterId::MachWeaveResolution), 4, 1e-12);  // MachWeaveResolution at least 4
    EXPECT_NEAR(Real(area, ParameterId::LinkRFMinPassLength), 0, 1e-12);  // area passes keep short pieces
  }
}

TEST_F(LinkingPlanDefaultsTest, DirectionStylesOfWaterlineAndPencilLinking) {
  struct Case {
    std::int32_t type;
    ParameterId styleId;
    const char16_t* style;
    std::int32_t direction;
    bool reverse;
  };
  // The same style number means different things to the two linkers: style 1 reverses a waterline
  // plan and keeps direction 0, but gives a pencil plan direction 2 without reversing. The text "2
  // - 1" checks that the style is evaluated as an expression before it is mapped.
  const Case cases[] = {
      {5148, ParameterId::LinkWaterlineDirectionStyle, u"0", 0, false}, {5148, ParameterId::LinkWaterlineDirectionStyle, u"1", 0, true}, {5148, ParameterId::LinkWaterlineDirectionStyle, u"2", 1, false},
      {5186, ParameterId::LinkPencilDirectionStyle, u"0", 0, false}, {5186, ParameterId::LinkPencilDirectionStyle, u"2 - 1", 2, false}, {5186, ParameterId::LinkPencilDirectionStyle, u"2", 3, false},
  };
  for (const Case& c : cases) {
    EvaPlan plan(&db, Linking(c.type, Passes(5124), {{c.styleId, c.style}}));
    EXPECT_EQ(Int(plan, ParameterId::LinkDirectionStyle), c.direction) << c.type << " " << CString(c.style).ToUtf8();
    EXPECT_EQ(Flag(plan, ParameterId::LinkReverseDirection), c.reverse) << c.type << " " << CString(c.style).ToUtf8();
  }
  // The pencil rows above all leave the reverse flag false, so switching climb milling off is what
  // turns it on here.
  EvaPlan conventional(&db, Linking(5186, Passes(5124), {{ParameterId::LinkClimbMilling, u"false"}}));
  EXPECT_TRUE(Flag(conventional, ParameterId::LinkReverseDirection));
  EXPECT_TRUE(Enabled(conventional, u"LinkDownMilling"));
}

TEST_F(LinkingPlanDefaultsTest, RetractStyleEnablesItsSettings) {
  struct Case {
    const char16_t* style;
    bool curls, clearBy;
  };
  // The styles switch settings off step by step: 0 enables the curl group and the clearance, 1
  // only the clearance, 2 neither.
  for (const Case& c : {Case{u"0", true, true}, Case{u"1", false, true}, Case{u"2", false, false}}) {
    EvaPlan plan(&db, Linking(5163, Passes(5124), {{ParameterId::LinkRetractStyle, c.style}}));
    for (const char16_t* name : {u"LinkCurlOverradius", u"LinkCurlDownRadius", u"LinkSmoothingRadius",
                                 u"LinkClearSurfaceWithin"})
      EXPECT_EQ(Enabled(plan, name), c.curls) << CString(c.style).ToUtf8() << " " << CString(name).ToUtf8();
    EXPECT_EQ(Enabled(plan, u"LinkClearSurfaceBy"), c.clearBy) << CString(c.style).ToUtf8();
  }
  // The drilling linker never edits its curls.
  EvaPlan drilling(&db, Linking(5223, Passes(5124), {{ParameterId::LinkRetractStyle, u"0"}}));
  // Style 0 enables this curl setting for the raster linker above, so the plan type alone makes
  // the difference.
  EXPECT_FALSE(Enabled(drilling, u"LinkCurlOverradius"));
}

TEST_F(LinkingPlanDefaultsTest, DrillingLinkingStartsAtTheLowCornerOfTheSurfaces) {
  EvaPlan drilling(&db, Linking(5223, Passes(5124)));
  EXPECT_NEAR(Real(drilling, ParameterId::LinkStartX), -10, 1e-12);
  EXPECT_NEAR(Real(drilling, ParameterId::LinkStartY), -20, 1e-12);
  // The spiral linker over the same kind of passes starts at the centre, 40 and 5.5 rounded up to
  // 6, so the low corner belongs to the drilling linker and not to the model.
  EvaPlan spiral(&db, Linking(5164, Passes(5124)));
  EXPECT_NEAR(Real(spiral, ParameterId::LinkStartX), 40, 1e-12);
  EXPECT_NEAR(Real(spiral, ParameterId::LinkStartY), 6, 1e-12);
}

TEST_F(LinkingPlanDefaultsTest, CommonParametersLinkerAsksItsInputsForWhatItLacks) {
  // The override of 0.7 sits on the raster plan, one step below the plan being evaluated, and
  // serves as a marker for where the answer came from.
  const CEntityKey raster = Linking(5163, Passes(5124), {{ParameterId::LinkRFMinPassLength, u"0.7"}});
  const CEntityKey common = Create(5215);
  Edit(common, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::MachiningPasses, raster); });
  EvaPlan evaluator(&db, common);
  // The plan must not declare the parameter itself, or the next check would no longer prove that
  // the lookup went on to its input.
  EXPECT_FALSE(evaluator.HasParameter(ParameterId::LinkRFMinPassLength));
  EXPECT_NEAR(Real(evaluator, ParameterId::LinkRFMinPassLength), 0.7, 1e-12);
  // Its own declarations answer for themselves.
  EXPECT_NEAR(Real(evaluator, ParameterId::LinkVerticalLeadInRadius), 1, 1e-12);
}

TEST_F(LinkingPlanDefaultsTest, ValidationsRejectWhatTheirLimitsExclude) {
  struct Case {
    std::int32_t type;
    ParameterId id;
    const char16_t* value;
    bool valid;
  };
  // Each row overrides one parameter and leaves its counterpart at the default. The pair 31 and 30
  // brackets the upper ratio: 30 still passes and 31 does not.
  const Case cases[] = {
      {5163, ParameterId::LinkWanderDistanceRatioLo, u"31", false},   // LinkWanderDistanceRatioLo above Hi
      {5163, ParameterId::LinkWanderDistanceRatioLo, u"30", true},
      {5163, ParameterId::LinkWanderDistanceRatioHi, u"1", false},    // Hi below Lo
      {5163, ParameterId::LinkVerticalLeadInRadius, u"-0.1", false}, // a negative lead radius
      {5149, ParameterId::LinkRampDownToPasses, u"true", false}, // area plans never ramp down to passes
      {5149, ParameterId::ProfileLinkAllowOvershoot, u"false", false},
      {5196, ParameterId::ProfileLinkAllowOvershoot, u"false", true},
      {5166, ParameterId::SurfaceRampTangentFactor, u"-1", false},
  };
  for (const Case& c : cases) {
    // The log belongs to the fixture and outlives a round, so it is emptied to keep entries of one
    // case out of the next.
    log.Clear();
    // Types 5149 and 5196 get the area passes and the others the raster passes. Because those two
    // share their passes type, their opposite results for the overshoot switch come from the
    // linker type.
    EvaPlan plan(&db, Linking(c.type, Passes(c.type == 5149 || c.type == 5196 ? 5173 : 5124), {{c.id, c.value}}));
    EXPECT_EQ(plan.Validate(), c.valid) << c.type << " " << c.id << " " << CString(c.value).ToUtf8();
  }
  // Over axially offset passes the boundary linker does not stay on the surface, so any tangent factor goes.
  const CEntityKey offset = Create(5179);
  // The offset plan takes its passes through MachiningPassesIn, not through the input the Linking
  // helper sets, so it is wired by hand.
  Edit(offset, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::MachiningPassesIn, Passes(5138)); });
  // This is the tangent factor the last row of the table rejects for the same linker type; only
  // the passes beneath it differ.
  EvaPlan boundary(&db, Linking(5166, offset, {{ParameterId::SurfaceRampTangentFactor, u"-1"}}));
  EXPECT_NEAR(Real(boundary, ParameterId::LinkMaxStayOnSurface), 0, 1e-12);
  EXPECT_TRUE(boundary.Validate());
}

}  // namespace
