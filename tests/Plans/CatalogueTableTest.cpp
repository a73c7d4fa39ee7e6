// The catalogue tables: plan-set texts, which plan types receive which entries, and the declared texts of the
// cases whose forms differ by plan type.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "Plans/CataloguePlan.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "Plans/MachiningBase/CatalogueTable.h"
#include "PlanFramework/MachiningPlanGroups.h"
#include "PlanTestSupport.h"
#include "Runtime/Ids.h"

namespace {

using catalogue::PlanContext;
using catalogue::PlanSetContains;

// A plan-set text starts from its first term; each + or - then applies to all names and numbers up
// to the next sign, so a later term overrides an earlier one. In the first text 5189 is contained
// because + 5189 comes after the area-detection removal, while the single minus at the end covers
// both 5173 and 5216.
TEST(CataloguePlanSetTest, ReadsGroupsLeftToRight) {
  struct Case {
    const char16_t* plans;
    std::int32_t type;
    // Second member of PlanContext. It matters only to groups that ask about the
    // protected-surfaces input, so surface-trimmed contains 5124 with the flag set and not without
    // it.
    bool protectedInput;
    bool contained;
  };
  // The two texts with own-tool show why order counts: 5130 is lost to - area-detection in the
  // first, but is contained in the second, where nothing after + own-tool removes it.
  const Case cases[] = {
      {u"own-tool - area-detection + 5189 - 5173 5216", 5124, true, true},
      {u"own-tool - area-detection + 5189 - 5173 5216", 5130, false, false},
      {u"own-tool - area-detection + 5189 - 5173 5216", 5189, true, true},   // added after the removal
      {u"own-tool - area-detection + 5189 - 5173 5216", 5173, true, false},  // removed at the end
      {u"own-tool - area-detection + 5189 - 5173 5216", 5133, true, false},  // derived
      {u"boundary-trimmed + own-tool - 5133 5173", 5130, false, true},
      {u"boundary-trimmed + own-tool - 5133 5173", 5142, true, true},
      {u"boundary-trimmed + own-tool - 5133 5173", 5148, false, false},
      {u"surface-trimmed", 5124, true, true},
      {u"surface-trimmed", 5124, false, false},   // the group asks for the input, not the type
      {u"surface-trimmed", 5148, true, false},    // linking plans are not boundary-trimmed
      {u"derived", 5134, false, true},
      {u"catalogue", 5128, false, false},         // the bare machining plan has no catalogue
      {u"trimmable", 5177, false, false},
      {u"5144 5171", 5171, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlanSetContains(c.plans, PlanContext{c.type, c.protectedInput}), c.contained)
        << CString(c.plans).ToUtf8() << " " << c.type;
}

// The context is plan 5124, which several of these texts name before their error. "5124 -" must
// still throw, so evaluation may not stop at the first match: the whole text has to be read before
// an answer is returned.
TEST(CataloguePlanSetTest, MalformedTextsAreRefused) {
  // In turn: empty text, a sign with no term before it, a sign with no term after it, two signs in
  // a row, a group name without its hyphen, the number of a plan with no catalogue, and a number
  // with trailing characters.
  for (const char16_t* text : {u"", u"+ 5124", u"5124 -", u"5124 - - 5130", u"own tool", u"5128", u"5124x"})
    EXPECT_THROW(PlanSetContains(text, PlanContext{5124, true}), std::invalid_argument) << CString(text).ToUtf8();
}

// The context a catalogue plan type has when its class runs the catalogue.
PlanContext ContextOf(std::int32_t type) {
  // Whether a type has the protected-surfaces input is known only from a constructed plan, so one
  // is built here just to be asked.
  const CCataloguePlan plan(type);
  // HasInput, not HasParameter: a plan such as 5179 has ProtectedSurfaces as a plain parameter,
  // and that must leave the flag false.
  return PlanContext{type, plan.HasInput(ParameterId::ProtectedSurfaces)};
}

// Rows that share an id are alternative cases of one entry, so at most one may match a given plan
// context. Otherwise two rows would compete to declare the same parameter. A new row's plan set
// must therefore not overlap those of the other rows with its id.
TEST(CatalogueTableTest, NoPlanTypeMeetsTwoCasesOfOneEntryAndNoIdIsInTwoFamilies) {
  std::map<ParameterId, std::size_t> familyOfId;
  for (std::size_t family = 0; family < catalogue::Families().size(); ++family) {
    for (const catalogue::Row& row : catalogue::Families()[family]) {
      // emplace keeps the family under which an id was first seen. An id first met in family 0 and
      // again in family 2 still maps to 0, and the comparison with 2 fails; repeats inside one
      // family pass.
      const auto [at, inserted] = familyOfId.emplace(row.id, family);
      EXPECT_EQ(at->second, family) << row.id;
    }
  }
  for (const std::int32_t type : MachiningPlanGroups::CataloguePlanTypes()) {
    const PlanContext context = ContextOf(type);
    for (const auto family : catalogue::Families()) {
      // Counted afresh for each family, which is enough because the loop above has shown that an
      // id never crosses families.
      std::map<ParameterId, int> cases;
      // Indexing creates the count at 0, so an entry with no matching case is still listed. Zero
      // is allowed: the plan type simply does not get that entry.
      for (const catalogue::Row& row : family) cases[row.id] += PlanSetContains(row.plans, context) ? 1 : 0;
      for (const auto& [id, count] : cases) EXPECT_LE(count, 1) << type << " " << id;
    }
  }
}

TEST(CatalogueTableTest, FamiliesReachTheirPlanTypes) {
  const auto types = MachiningPlanGroups::CataloguePlanTypes();
  const std::set<std::int32_t> all(types.begin(), types.end());
  // The numbers listed are the stepover plans outside the z-level and linking groups; the loop
  // below adds those two groups.
  std::set<std::int32_t> trimmable, stepover = {5124, 5130, 5132, 5133, 5136, 5143, 5144, 5151,
                                                5170, 5171, 5172, 5189, 5209, 5222, 5225},
                                    zLevel, linking;
  for (std::int32_t type : types) {
    if (MachiningPlanGroups::IsTrimmablePlan(type)) trimmable.insert(type);
    if (MachiningPlanGroups::IsLinkingPlan(type)) linking.insert(type);
    // Linking plans take z-level entries as well, so both groups go into both sets.
    if (MachiningPlanGroups::IsZLevelPlan(type) || MachiningPlanGroups::IsLinkingPlan(type)) {
      stepover.insert(type);
      zLevel.insert(type);
    }
  }
  struct Case {
    const char* family;
    // Distinct ids, not rows: an entry written as three cases counts once. Adding a case leaves
    // this number alone, adding an entry changes it.
    std::size_t entries;
    std::set<std::int32_t> planTypes;
  };
  // Matched to catalogue::Families() by position, so the order here must follow the table. The
  // family name is used only in failure messages.
  const Case cases[] = {
      {"cutter", 33, all},
      {"surface model", 24, all},
      {"trimming", 23, trimmable},
      {"steps", 20, all},
      {"stepover", 24, stepover},
      {"strategies", 36, {5135, 5136, 5143, 5144, 5170, 5171, 5172, 5177, 5225}},
      {"z-level", 53, zLevel},
      {"cutting data", 7, linking},
  };
  // A fatal check, because the loop below indexes Families() by the position in cases and would
  // run past its end if the table were shorter.
  ASSERT_EQ(catalogue::Families().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::set<ParameterId> ids;
    std::set<std::int32_t> reached;
    // The set folds the cases of an entry into one id.
    for (const catalogue::Row& row : catalogue::Families()[i]) ids.insert(row.id);
    EXPECT_EQ(ids.size(), cases[i].entries) << cases[i].family;
    for (std::int32_t type : types) {
      const CCataloguePlan plan(type);
      // One declared id is enough for the family to count as reaching the type. The check asks the
      // finished plan, not the plan sets, so it also covers how the class uses the table.
      for (ParameterId id : ids)
        if (plan.HasParameter(id)) reached.insert(type);
    }
    // Set equality catches both a plan type that lost the family and one that gained it
    // unexpectedly.
    EXPECT_EQ(reached, cases[i].planTypes) << cases[i].family;
  }
}

TEST(CatalogueTableTest, DeclaredTextsByPlanType) {
  struct Case {
    std::int32_t type;
    ParameterId id;
    // The three texts are compared character by character, spaces included, and are never
    // evaluated here. Reformatting an expression in the table breaks a case even if its meaning
    // stays the same.
    const char16_t* defaultText;
    const char16_t* validation;
    const char16_t* enabled;
  };
  // Two forms with numbers: for 5216, StepMachTolerance is a third of ToolThicknessZ() held
  // between 0.02 and 0.5, so 0.9 gives 0.3, 0 gives 0.02 and 3 gives 0.5. For 5189,
  // StepContactPointChordChange is the chord of an angle on a unit circle, so 60 degrees gives 1.0
  // and 180 degrees gives 2.0, the upper limit in its validation. Plan 5142 copies the value from
  // its input passes and validates it up to 180 instead.
  const Case cases[] = {
      // The forms of a derived plan, on its tool source.
      {5133, ParameterId::ShaftProfileEnable, u"(IsParameter(MachiningPassesIn(),7327)) ? EvaluateB(MachiningPassesIn(), 7327) : false", u"true",
       u"true"},
      {5207, ParameterId::ShaftProfileEnable, u"(IsParameter(ToolpathIn(),7327)) ? EvaluateB(ToolpathIn(), 7327) : false", u"true", u"true"},
      {5134, ParameterId::ShaftProfileSliceHeight, u"(IsParameter(SourcePlan(),6876)) ? EvaluateR(SourcePlan(), 6876) : 1.0", u"true", u"true"},
      {5133, ParameterId::StepMachTolerance, u"IsNullKey(MachiningPassesIn()) ? 0.02 : EvaluateR(MachiningPassesIn(), 6860)", u"true", u"true"},
      {5133, ParameterId::ContactAngleHi, u"EvaluateA(MachiningPassesIn(), 6853)", u"true", u"true"},
      {5217, ParameterId::CoreRoughingTrimOffset, u"EvaluateR(MachiningPasses(), 7524)", u"true", u"true"},
      // Cases chosen by group and by number.
      {5124, ParameterId::StepMachTolerance, u"0.02", u"DDV_MinDistanceEx(StepMachTolerance(), 0)", u"true"},
      {5189, ParameterId::StepMachTolerance, u"0.02", u"DDV_MinDistanceEx(StepMachTolerance(), 0)", u"true"},
      {5130, ParameterId::StepMachTolerance, u"0.2", u"true", u"true"},
      {5216, ParameterId::StepMachTolerance, u"min(0.5, max(0.02, ToolThicknessZ() / 3.0))", u"true", u"true"},
      {5189, ParameterId::StepContactPointChordChange, u"2.0 * sin(StepMaxNormalChange() / 2)", u"DDV_MinMaxReal(StepContactPointChordChange(), 0, 2.0)",
       u"true"},
      {5142, ParameterId::StepContactPointChordChange, u"EvaluateR(MachiningPassesIn(), 6862)", u"DDV_MinMaxReal(StepContactPointChordChange(), 0, 180)",
       u"true"},
      {5142, ParameterId::PosZLo, u"EvaluateR(MachiningPassesIn(), 6855)", u"true", u"EnableTrimToZRange()"},
      {5189, ParameterId::PosZLo, u"EvaluateR(DriveBoundaries(), 6855)", u"true", u"false"},
      {5163, ParameterId::PosZLo, u"EvaluateR(MachiningPasses(), 6855) - max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())",
       u"DDV_MaxDistance(PosZLo(), PosZHi()) && (PosZLo() <= EvaluateR(MachiningPasses(), 6855) - "
       u"max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()))",
       u"true"},
      {5134, ParameterId::EnableTrimToSurfaces, u"false", u"EnableTrimToSurfaces() == false", u"true"},
      {5179, ParameterId::EnableTrimToSurfaces, u"!IsNullKey(ProtectedSurfaces())", u"true", u"true"},
      {5151, ParameterId::TrimToSurfacePerZLevel, u"IsZProfilePassesPlan(PlanTypeNumber(MachiningPassesIn()))",
       u"IsZProfilePassesPlan(PlanTypeNumber(MachiningPassesIn())) || !TrimToSurfacePerZLevel()", u"true"},
      {5142, ParameterId::TrimBoundaryARotation, u"EvaluateA(TrimBoundaries(), 6833)", u"true", u"true"},
      {5124, ParameterId::TrimBoundaryARotation, u"0.0", u"DDV_MinMaxReal(TrimBoundaryARotation(), -360, 360)", u"true"},
      {5124, ParameterId::KeepExteriorOfPasses, u"false", u"true", u"EnableTrimToBoundaries()"},
      {5151, ParameterId::KeepExteriorOfPasses, u"true", u"true", u"true"},
      {5132, ParameterId::MachBoundaryArcTolerance, u"0.005", u"(MachBoundaryArcTolerance() > 0.0)", u"true"},
      {5124, ParameterId::MachBoundaryArcTolerance, u"-1", u"((MachBoundaryArcTolerance() == -1.0) || (MachBoundaryArcTolerance() > 0.0))", u"true"},
      {5172, ParameterId::ContactAngleHi, u"80", u"true", u"true"},
      {5172, ParameterId::Extents,
       u"GetExtentsEx([e: GetPlanOutputByIndex(Surfaces(), 0), GetPlanOutputByIndex(ProtectedSurfaces(), 0)], "
       u"ToolARotation(), ToolBRotation(), ToolCRotation())",
       u"true", u"true"},
      {5124, ParameterId::RasterStepoverCutoffDistance, u"1.4 * MachStepover()", u"DDV_MinDistance(RasterStepoverCutoffDistance(), MachStepover() )",
       u"RasterStepoverMode() != 0"},
      {5152, ParameterId::MachStepover, u"MachConstStepoverHorizontal()", u"true", u"true"},
      {5163, ParameterId::MachStepover, u"EvaluateR(MachiningPasses(), 6873)", u"true", u"true"},
      {5148, ParameterId::MachStepover, u"0", u"true", u"true"},
      {5148, ParameterId::Stepdown, u"EvaluateR(MachiningPasses(), 6874)", u"true", u"true"},
      {5163, ParameterId::Stepdown, u"0", u"true", u"true"},
      {5174, ParameterId::EnableTrimToBoundaries, u"PosContactOnly()", u"true", u"true"},
      {5174, ParameterId::PosContactOnly, u"true", u"true", u"true"},
      {5173, ParameterId::PosContactOnly, u"false", u"true", u"true"},
      {5189, ParameterId::PosContactOnly, u"EvaluateB(DriveBoundaries(), 6881)", u"true", u"false"},
      {5177, ParameterId::Tolerance, u"0", u"DDV_MinDistance(Tolerance(), 0)", u"true"},
      {5177, ParameterId::FilletNumberOfFacets, u"20", u"true", u"true"},
      {5170, ParameterId::FilletNumberOfFacets, u"30", u"(FilletNumberOfFacets() >= 1)", u"true"},
      {5216, ParameterId::ProfileSmoothingCornerTolerance, u"ToolCutterDiameterAdjusted() * 0.01",
       u"DDV_MinDistanceEx(ProfileSmoothingCornerTolerance(), 0) && (ProfileSmoothing() ? "
       u"DDV_MaxDistanceEx(ProfileSmoothingCornerTolerance(), MinOffset()) : 1)",
       u"ProfileSmoothing()"},
      {5174, ParameterId::ProfileSmoothingCornerTolerance, u"ToolCutterDiameterAdjusted() * 0.01", u"DDV_MinDistanceEx(ProfileSmoothingCornerTolerance(), 0)",
       u"true"},
  };
  for (const Case& c : cases) {
    const CCataloguePlan plan(c.type);
    // Stops the test if the parameter is absent, so FindParameter below is only called for a
    // declared id.
    ASSERT_TRUE(plan.HasParameter(c.id)) << c.type << " " << c.id;
    const CPlanParameter& parameter = plan.FindParameter(c.id);
    EXPECT_EQ(parameter.defaultExpression, CString(c.defaultText)) << c.type << " " << c.id;
    EXPECT_EQ(parameter.validationExpression, CString(c.validation)) << c.type << " " << c.id;
    EXPECT_EQ(parameter.enabledExpression, CString(c.enabled)) << c.type << " " << c.id;
  }
}

// The setting changes the validation text itself, not a value read when the text is evaluated, so
// a plan keeps the bounds it was constructed with.
TEST(CatalogueTableTest, ThicknessSettingChoosesTheLowerBounds) {
  struct Case {
    bool restrain;
    std::int32_t type;
    ParameterId id;
    const char16_t* validation;
  };
  // With ToolCornerRadius() at 2 and ToolCutterDiameterAdjusted() at 10, the bound for 5142 is -2
  // when restrained and -10 when not. Plan 5136 has a form of its own, which also takes the Z
  // thickness and the taper angle.
  const Case cases[] = {
      {true, 5163, ParameterId::LinkerToolThickness, u"DDV_MinDistance(LinkerToolThickness(), -LinkerToolCornerRadius())"},
      {false, 5163, ParameterId::LinkerToolThickness, u"DDV_MinDistance(LinkerToolThickness(), -ToolCutterDiameterAdjusted())"},
      {true, 5142, ParameterId::ToolThicknessXY, u"DDV_MinDistance(ToolThicknessXY(), -ToolCornerRadius())"},
      {false, 5142, ParameterId::ToolThicknessXY, u"DDV_MinDistance(ToolThicknessXY(), -ToolCutterDiameterAdjusted())"},
      {false, 5124, ParameterId::ToolThicknessZ, u"DDV_MinDistance(ToolThicknessZ(), -ToolCutterDiameterAdjusted())"},
      {true, 5136, ParameterId::ToolThicknessXY,
       u"DDV_XYThickness(ToolThicknessXY(),true,ToolCutterDiameterAdjusted(),ToolThicknessZ(),ToolCornerRadius(),"
       u"ToolTaperAngle())"},
  };
  for (const Case& c : cases) {
    // Must come before the plan is constructed, since the constructor picks the texts.
    SetRestrainNegativeThickness(c.restrain);
    const CCataloguePlan plan(c.type);
    // The setting outlives this loop, so it is put back to true before anything is checked. The
    // plan already holds its texts, and the expectation below still sees the case's form.
    SetRestrainNegativeThickness(true);
    EXPECT_EQ(plan.FindParameter(c.id).validationExpression, CString(c.validation)) << c.restrain << " " << c.type;
  }
}

TEST(CatalogueTableTest, TypesKindsOptionsAndAbsences) {
  const CCataloguePlan raster(5124);
  EXPECT_EQ(raster.FindParameter(ParameterId::PosZLo).option, 1);
  EXPECT_EQ(raster.FindParameter(ParameterId::PosZHi).option, 1);
  EXPECT_EQ(raster.FindParameter(ParameterId::Tolerance).option, 0);
  EXPECT_EQ(raster.FindParameter(ParameterId::Extents).type, CMacroType(CMacroType::Point, 0));
  EXPECT_EQ(raster.FindParameter(ParameterId::RasterStepoverMode).type,
            CMacroType(CMacroType::Int, CMacroType::Singlet));
  // An angle, a length and a switch: the quantity kind is declared per entry, and a switch has
  // None.
  EXPECT_EQ(raster.FindParameter(ParameterId::RasterAngle).quantityKind, QuantityKind::Angle);
  EXPECT_EQ(raster.FindParameter(ParameterId::PassesExtension).quantityKind, QuantityKind::Length);
  EXPECT_EQ(raster.FindParameter(ParameterId::PosSmoothEnabled).quantityKind, QuantityKind::None);

  struct Absence {
    std::int32_t type;
    ParameterId id;
    // Expected presence is listed beside absence, so a plan that declared nothing at all would
    // fail too.
    bool declared;
  };
  const Absence cases[] = {
      {5179, ParameterId::EnableTrimToSurfaces, true},   // ProtectedSurfaces is its own parameter, not an input:
      {5179, ParameterId::OverThickness, false},  // so no surface-trimming settings
      {5134, ParameterId::OverThickness, false},
      {5177, ParameterId::ShaftProfileEnable, false},  // neither area-detection plans nor fillets have a shaft profile
      {5130, ParameterId::ShaftProfileEnable, false},
      {5138, ParameterId::MachStepover, false},  // the boundary passes take no stepover
      {5124, ParameterId::MachStepover, true},
      {5148, ParameterId::EnableTrimToZRange, true},   // linking plans take the three switches only
      {5148, ParameterId::TrimBoundaryThickness, false},
      {5136, ParameterId::ToolpathInterpolationArcTolerance, true},
      {5222, ParameterId::MachWeaveResolution, true},
      {5222, ParameterId::ToolCornerRadius, false},  // the drilling cycle's class declares its drilling cutter itself
      {5222, ParameterId::ToolThicknessXY, false},
  };
  // A fresh plan for each case, constructed from the type alone with no inputs added by the test.
  for (const Absence& c : cases) EXPECT_EQ(CCataloguePlan(c.type).HasParameter(c.id), c.declared) << c.type << " " << c.id;
  // The surface trimming follows the input, not the type: declared first, it brings the settings.
  CMachiningBasePlan withProtection(5179);
  withProtection.AddInput(ParameterId::MachiningPassesIn, PlanLinkKind::Dependency);
  // Inputs have to be in place before DeclareParameters, which looks at them to choose the
  // entries. A CCataloguePlan already has its parameters when its constructor returns, so the base
  // class is used to control that order.
  withProtection.AddInput(ParameterId::ProtectedSurfaces, PlanLinkKind::Dependency);
  withProtection.DeclareParameters(5179);
  // The same type and id are expected to be absent in the table above; the added ProtectedSurfaces
  // input accounts for the difference.
  EXPECT_TRUE(withProtection.HasParameter(ParameterId::OverThickness));
}

}  // namespace
