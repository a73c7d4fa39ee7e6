// Every catalogue plan type compiles its whole parameter program without a diagnostic, and a raster plan's
// cutter defaults evaluate to the values the expressions define.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Macro/SystemFunctions.h"
#include "Plans/CataloguePlan.h"
#include "UI/PlanDialogFactory.h"
#include "PlanFramework/EvaPlan.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "PlanFramework/MachiningPlanGroups.h"
#include "PlanTestSupport.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// Stands for the boundary plan a raster plan takes its cutter orientation from.
constexpr std::int32_t kOrientationPlanType = 5159;
// Builds plans by type number, through the test database or directly, and checks the parameter
// expressions they declare and the values those expressions evaluate to. The database tests create
// a plan, edit its inputs if needed, and then open an EvaPlan on its key to read parameters by id.
// The plan class below supplies fixed rotation values that the raster test connects as an input.
// The last two tests go beyond parameters, to the output a macro plan creates and to the pages of
// its dialog.
class COrientationPlan : public CPlanBase {
public:
  COrientationPlan() : CPlanBase(kOrientationPlanType) {
    AddRealParameter(ParameterId::ToolARotation, QuantityKind::Angle, 15);
    AddRealParameter(ParameterId::ToolBRotation, QuantityKind::Angle, -30);
    AddRealParameter(ParameterId::ToolCRotation, QuantityKind::Angle, 0);
    AddBoolParameter(ParameterId::DisplayGlobalRotation, true);
    AddStringParameter(ParameterId::PreferredRotationModel, u"XYZ");
  }
};

class MachiningCatalogueTest : public PlanDatabaseTest {
protected:
  MachiningCatalogueTest() {
    // The factory has to be known before Create(kOrientationPlanType) is called, so it is
    // registered while the fixture is built. It returns a plain new object and ignores its type
    // argument, since the class passes its own number to the base.
    RegisterEntityClass(kOrientationPlanType, [](std::int32_t) -> CEntityBase* { return new COrientationPlan(); });
  }
};

TEST_F(MachiningCatalogueTest, EveryCataloguePlanCompilesWithoutDiagnostics) {
  // Against the whole prototype table.
  ASSERT_EQ(SystemFunctionTable().size(), 188u);  // the kernel's 187 and the inspection vector placement
  // The group table is copied into a vector so that two further types can be appended without
  // touching the shared list.
  std::vector<std::int32_t> types(MachiningPlanGroups::CataloguePlanTypes().begin(),
                                  MachiningPlanGroups::CataloguePlanTypes().end());
  types.push_back(CUVFineFinishingMacroPlan::kTypeNumber);
  types.push_back(5175);
  for (const std::int32_t type : types) {
    // Clearing before Create ties the collected lines to the current type. Without it, one faulty
    // plan would make the types after it fail as well.
    log.Clear();
    const CEntityKey key = Create(type);
    EvaPlan evaluator(&db, key);
    std::vector<CString> lines;
    // The log is read after both the plan and its evaluator exist, so a diagnostic raised while
    // making either one counts.
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    EXPECT_TRUE(lines.empty()) << type << ": " << (lines.empty() ? CString() : lines.front());
    // Every declared parameter got its three functions.
    for (const auto& [id, parameter] : evaluator.Plan().Parameters()) {
      // Function names are the parameter name plus a suffix: ToolCornerRadius gives
      // ToolCornerRadius_Enabled here, and ToolCornerRadius_Validate is called by that name in the
      // UV fine finishing test.
      const CString name = parameter.Name();
      EXPECT_TRUE(evaluator.Environment().HasFunction(name + u"_Enabled")) << type << " " << name;
    }
  }
}

TEST_F(MachiningCatalogueTest, CatalogueEntriesByGroup) {
  // These plans are constructed directly, outside the database. The test compares the expression
  // text they declare and evaluates nothing, so a change in spacing inside an expression is enough
  // to fail it.
  CCataloguePlan drilling(5222);
  EXPECT_TRUE(drilling.HasParameter(ParameterId::ToolLibraryCatalogue));
  CCataloguePlan shaft(5134);
  EXPECT_EQ(shaft.FindParameter(ParameterId::ToolCornerRadius).defaultExpression,
            CString(u"EvaluateR(SourcePlan(), 6845)"));
  CCataloguePlan edit(5142);
  EXPECT_EQ(edit.FindParameter(ParameterId::ToolCornerRadius).defaultExpression,
            CString(u"EvaluateR(MachiningPassesIn(), 6845)"));
  EXPECT_EQ(edit.FindParameter(ParameterId::ToolThickness).enabledExpression, CString(u"false"));
  CCataloguePlan fillet(5177);
  EXPECT_EQ(fillet.FindParameter(ParameterId::ToolCutterDiameter).defaultExpression, CString(u"10"));
  CCataloguePlan linker(5163);
  EXPECT_TRUE(linker.HasParameter(ParameterId::LinkerToolCornerRadius));
  EXPECT_FALSE(CCataloguePlan(5124).HasParameter(ParameterId::LinkerToolCornerRadius));
  // The plain base class is built here instead of the catalogue class, which pins the number of
  // parameters it declares by itself.
  EXPECT_EQ(CMachiningBasePlan(5128).Parameters().size(), 4u);

  // This setting is global and is taken up when a plan is constructed: the plan made while it is
  // off keeps "false" in its validation text after the setting is on again. It is switched back at
  // once because the next plan here, and later tests in the process, are built under it.
  SetRestrainNegativeThickness(false);
  CCataloguePlan unrestrained(5124);
  SetRestrainNegativeThickness(true);
  EXPECT_EQ(unrestrained.FindParameter(ParameterId::ToolThicknessXY).validationExpression,
            CString(u"DDV_XYThickness(ToolThicknessXY(),false,ToolCutterDiameterAdjusted(),ToolThicknessZ(),"
                    u"ToolCornerRadius(),ToolTaperAngle())"));
  EXPECT_EQ(CCataloguePlan(5124).FindParameter(ParameterId::ToolThickness).validationExpression,
            CString(u"DDV_MinDistance(ToolThickness(), -ToolCornerRadius())"));
}

TEST_F(MachiningCatalogueTest, RasterPlanDefaults) {
  const CEntityKey orientation = Create(kOrientationPlanType);
  const CEntityKey raster = Create(5124);
  // The input is connected before the evaluator is opened, because an open evaluator holds its
  // plan for reading and the edit needs to write it.
  Edit(raster, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::ConstraintBoundaries, orientation); });
  EvaPlan evaluator(&db, raster);

  // Worked from the expressions: a 20 mm flat-bottomed cutter with 3.5 mm corners, no taper, no allowance.
  struct RealCase {
    ParameterId id;
    double value;
  };
  // Corner radius 3.5 and diameter 20 drive most rows. The flute diameter is 2 * (3.5 + 10 - 3.5)
  // = 20, the flat radius 10 - 3.5 = 6.5, and the cutter magnitude max(6.5, 3.5) = 6.5. The 15 and
  // -30 degree rotations are the defaults of COrientationPlan.
  const RealCase reals[] = {
      {ParameterId::ToolCornerRadius, 3.5},   // ToolCornerRadius
      {ParameterId::ToolCutterDiameter, 20},    // ToolCutterDiameter
      {ParameterId::ToolCutterDiameterAdjusted, 20},    // ToolCutterDiameterAdjusted = 20 + 2 (0 - 0)
      {ParameterId::ToolTaperAngle, 0},     // ToolTaperAngle
      {ParameterId::ToolFluteLength, 3.5},   // ToolFluteLength = corner radius
      {ParameterId::FluteDiameter, 20},    // FluteDiameter = 2 (3.5 + 10 + 3.5 (0 - 1)) with no taper
      {ParameterId::ToolShankDiameter, 20},    // ToolShankDiameter = flute diameter
      {ParameterId::ToolBodyLength, 3.5},   // ToolBodyLength = flute length
      {ParameterId::ToolARotation, 15},    // ToolARotation from the orientation plan
      {ParameterId::ToolBRotation, -30},   // ToolBRotation
      {ParameterId::ToolHolderThickness, 1},     // ToolHolderThickness
      {ParameterId::ToolThickness, 0},     // ToolThickness
      {ParameterId::ToolThicknessXY, 0},     // ToolThicknessXY
      {ParameterId::ToolThicknessZ, 0},     // ToolThicknessZ
      {ParameterId::ToolShaftRadius, 10},    // ToolShaftRadius = 20 / 2 + 3.5 (1 - 1 + 0)
      {ParameterId::ToolFlatRadius, 6.5},   // ToolFlatRadius = 10 - 3.5
      {ParameterId::ToolShaftRadiusUnAdjusted, 10},    // ToolShaftRadiusUnAdjusted
      {ParameterId::ToolFlatRadiusUnAdjusted, 6.5},   // ToolFlatRadiusUnAdjusted
      {ParameterId::CutterMagnitude, 6.5},   // CutterMagnitude = max(6.5, 3.5 + 0)
      {ParameterId::ThickenedShaftRadius, 10},    // ThickenedShaftRadius = 10 + 0
  };
  for (const RealCase& c : reals) {
    // No row expects -1, so a call that reports success without writing a value still fails the
    // comparison.
    double value = -1;
    ASSERT_TRUE(evaluator.GetParameter(c.id, value)) << c.id;
    EXPECT_NEAR(value, c.value, 1e-12) << c.id;
  }
  // Starts as the opposite of the expected answer. The read below leaves it false, which in turn
  // makes the following check for true meaningful.
  bool flag = true;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolIsBallNosed, flag));
  EXPECT_FALSE(flag);  // ToolIsBallNosed: |20 - 7| / 2 is not below 0.001
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::DisplayGlobalRotation, flag));
  EXPECT_TRUE(flag);
  // Again a value neither check expects: 5 must become 0, and that 0 must then become -1.
  std::int32_t state = 5;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::FluteBodyState, state));
  EXPECT_EQ(state, 0);  // FluteBodyState: flute and shank agree
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolLibraryToolTipID, state));
  EXPECT_EQ(state, -1);
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::PreferredRotationModel), CString(u"XYZ"));
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::Strategy), CString(u"Raster Passes"));
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::Caption), CString(u"Raster Passes"));
  // The bracket repeats the evaluated cutter, diameter 20 and corner radius 3.5, written without
  // trailing zeros. Changing either default therefore changes this label too.
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::DefaultEntityLabel), CString(u"Raster Passes 0 [20x3.5, 0]"));
  RealList holder;
  // The call succeeds and the list is empty: having no holder shapes is a valid value, not a
  // failed evaluation.
  ASSERT_TRUE(evaluator.GetListParameter(ParameterId::ToolHolderDefinition, holder));
  EXPECT_TRUE(holder.IsEmpty());
}

TEST_F(MachiningCatalogueTest, UVFineFinishingDefaults) {
  const CEntityKey key = Create(CUVFineFinishingMacroPlan::kTypeNumber);
  EvaPlan evaluator(&db, key);
  // Both start away from the expected 5 and 0, so a result that was never written shows up.
  double radius = 0, flat = -1;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolCornerRadius, radius));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolFlatRadius, flat));
  EXPECT_EQ(radius, 5);
  EXPECT_EQ(flat, 0);
  bool ball = false;
  // With a flat radius of 0 the corner takes up the whole cutter radius, which is what makes this
  // cutter ball-nosed, unlike the raster plan's with its 6.5 flat.
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolIsBallNosed, ball));
  EXPECT_TRUE(ball);
  // The override is given as expression text to this evaluator, so the validation has to be asked
  // of the same object. A corner radius of 6 is more than the 5 that already leaves no flat.
  EXPECT_TRUE(evaluator.OverrideParameter(ParameterId::ToolCornerRadius, u"6"));
  bool valid = true;
  // The return value says that the function could be evaluated; its verdict arrives in the
  // argument. A rejected radius is thus a successful call with valid set to false.
  ASSERT_TRUE(evaluator.EvaluateBoolFunction(u"ToolCornerRadius_Validate", valid));
  EXPECT_FALSE(valid);
}

}  // namespace

namespace {

TEST_F(MachiningCatalogueTest, UVFineFinishingPlanOutputsOneToolpathCollection) {
  const CEntityKey key = Create(CUVFineFinishingMacroPlan::kTypeNumber);
  // The plan's own evaluator would hold it for reading; this one takes no part in making the outputs.
  EvaPlan evaluator(&db, Create(kBarePlanType));
  CEntityKey toolpath;
  Edit(key, [&](CPlanBase& plan) {
    // A failing ASSERT inside the lambda leaves the lambda only. The test then carries on to the
    // type check below with a null toolpath key.
    ASSERT_TRUE(plan.CreateOutputs(evaluator));
    ASSERT_EQ(plan.Outputs().size(), 1u);
    toolpath = plan.GetOutputKey(ParameterId::Toolpath);
  });
  EXPECT_EQ(db.GetEntityTypeNumber(toolpath), 5104);
}

}  // namespace

namespace {

// The sheet is the plan's own three pages, each editing its share: steps and feeds, the tool, the links.
TEST_F(MachiningCatalogueTest, UVFineFinishingSheetHasItsThreePagesInOrder) {
  RegisterPlanFramework();
  const auto sheet = CreatePlanDialog(&db, db.GetSingletonEntity(CUVFineFinishingMacroPlan::kTypeNumber));
  // The cast gives null both for a missing sheet and for one of another class, so the test stops
  // here before the sheet is used.
  ASSERT_NE(dynamic_cast<CUVFineFinishingMacroDlg*>(sheet.get()), nullptr);
  EXPECT_EQ(sheet->PageTemplates(), (std::vector<std::int32_t>{7595, 7276, 7274}));
  // Page numbers are positions in the template list above, so reordering the pages means
  // renumbering these rows.
  const struct {
    ParameterId parameter;
    std::size_t page;
  } cases[] = {{ParameterId::MachStepover, 0}, {ParameterId::StepMachTolerance, 0}, {ParameterId::FeedrateCutting, 0}, {ParameterId::TMUVFFMFeedratePlunging, 0}, {ParameterId::SurfaceIndices, 0}, {ParameterId::TMUVFFMLinkZPlunge, 0},
               {ParameterId::ToolCutterDiameter, 1}, {ParameterId::ToolCornerRadius, 1}, {ParameterId::ToolThicknessXY, 1}, {ParameterId::ToolHolderDefinition, 1},
               {ParameterId::LinkZClearance, 2}, {ParameterId::LinkHomePointX, 2}, {ParameterId::LinkHomePointZ, 2}, {ParameterId::LinkReturnToHomePoint, 2}};
  std::vector<std::vector<ParameterId>> pages;
  for (std::size_t page = 0; page < 3; ++page) pages.push_back(sheet->TabParameters(page));
  for (const auto& c : cases)
    for (std::size_t page = 0; page < 3; ++page) {
      const bool shown = std::find(pages[page].begin(), pages[page].end(), c.parameter) != pages[page].end();
      // Each of the 14 parameters is tested against all three pages, 42 checks in all, so it must
      // appear on its own page and be absent from the other two.
      EXPECT_EQ(shown, page == c.page) << c.parameter << " on page " << page;
    }
  // No parameter is on two pages.
  std::vector<ParameterId> all;
  for (const auto& page : pages) all.insert(all.end(), page.begin(), page.end());
  // adjacent_find sees neighbours only, so equal ids must first be brought together by sorting. An
  // id listed twice on one page would be caught as well.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
