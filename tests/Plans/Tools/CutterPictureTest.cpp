// The tool picture: out-of-range tool values clamped into a buildable shape, the view fitted to the profile,
// and the body length a tool needs to reach past a reference holder against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../Utility/UtilityPlanFixture.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/ToolpathToolData.h"
#include "Database/Lists.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Plans/CataloguePlan.h"
#include "PlanFramework/EvaPlan.h"
#include "Plans/Tools/CutterPage.h"
#include "Plans/Tools/CutterPicture.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "support/MacroHarness.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CCutterPictureInput Ball6() {
  CCutterPictureInput input;
  input.shaftRadius = 3;
  input.cornerRadius = 3;
  input.fluteLength = 20;
  input.shankDiameter = 6;
  input.fluteDiameter = 6;
  input.bodyLength = 30;
  return input;
}

TEST(CutterPictureValues, OutOfRangeToolValuesAreClamped) {
  CCutterPictureInput corner = Ball6();
  corner.cornerRadius = 5;
  EXPECT_EQ(ClampCutterPictureValues(corner).cornerRadius, 3.0) << "drawn as a ball of the radius";
  corner.cornerRadius = -1;
  EXPECT_EQ(ClampCutterPictureValues(corner).cornerRadius, 0.0) << "drawn flat";

  CCutterPictureInput taper = Ball6();
  taper.taperAngle = 120;
  EXPECT_EQ(ClampCutterPictureValues(taper).taperAngle, 90.0);
  taper.taperAngle = -5;
  EXPECT_EQ(ClampCutterPictureValues(taper).taperAngle, 0.0);

  CCutterPictureInput shortFlute = Ball6();
  shortFlute.fluteLength = 1;
  shortFlute.bodyLength = 2;
  EXPECT_EQ(ClampCutterPictureValues(shortFlute).fluteLength, 3.0) << "up to the corner's top";
  EXPECT_EQ(ClampCutterPictureValues(shortFlute).bodyLength, 3.0) << "at least the flute length";
  shortFlute.taperAngle = 30;
  EXPECT_NEAR(ClampCutterPictureValues(shortFlute).fluteLength, 3.0 * (1 - std::cos(60.0 * M_PI / 180)), 1e-12);

  CCutterPictureInput thick = Ball6();
  thick.cornerRadius = 1;
  thick.thicknessXY = 0.5;
  thick.thicknessZ = 0.2;
  thick.fluteDiameter = 6;
  thick.shankDiameter = 6;
  const CCutterPictureValues v = ClampCutterPictureValues(thick);
  EXPECT_NEAR(v.radius, 2.7, 1e-12);
  EXPECT_EQ(v.bodyState, 1) << "the flute, 0.6 smaller, is now narrower than the shank";
  EXPECT_EQ(v.drawThicknessXY, 0.5);
}

TEST(CutterPictureValues, HolderDefinitionNeverDecreasesInHeight) {
  struct Case {
    std::vector<double> given, drawn;
  } cases[] = {
      {{10, 5, 8, 3}, {10, 5, 8, 5}},
      {{10, 5, 8}, {10, 5}},
      {{-4, -2, 6, 1}, {0, 0, 6, 1}},
      {{kNaN, 4, 6, kNaN, 7, 9}, {0, 4, 6, 4, 7, 9}},
      {{10, std::numeric_limits<double>::infinity()}, {10, 0}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampHolderDefinition(c.given), c.drawn);
}

// Underside height of a cutter above its tip at distance r from the axis.
double BallUnderside(double radius, double r) { return radius - std::sqrt(radius * radius - r * r); }

// The required body length of a bare cutter against a holder cone from (d0, 0) to (d1, h) above the body length
// L: the cutter rests on the outline where it first meets it, so the closed forms follow the cutter's underside.
TEST(RequiredBodyLength, MatchesTheClosedFormsForCylindricalAndTaperedHolders) {
  const std::vector<double> ownHolder = {40, 0, 40, 10};
  const double L = 50, c = 0.5, z0 = 2;
  const auto required = [&](const CCutterShape& shape, double d0, double d1, double h) {
    return ComputeRequiredBodyLength(shape, {d0, 0, d1, h}, L, c, z0, ownHolder);
  };
  for (const double R : {4.0, 7.5, 12.0}) {
    const CCutterShape flat(R, 0), ball(R, R);
    // A cylinder of diameter 10: a flat wider than it rests on its top, a narrower one never reaches it.
    const double cylinderFlat = R > 5 ? (20 + L) + L + c + z0 : L;
    EXPECT_NEAR(required(flat, 10, 10, 20), cylinderFlat, 1e-9) << R;
    const double cylinderBall = R > 5 ? (20 + L - BallUnderside(R, 5)) + L + c + z0 : L;
    EXPECT_NEAR(required(ball, 10, 10, 20), cylinderBall, 1e-9) << R;
    // A cone widening from diameter 6 to 30 over 24: a flat rim between the two radii rests on the slope.
    const double coneFlat = R <= 3 ? L : R >= 15 ? (24 + L) + L + c + z0 : (L + (R - 3) * 24 / 12) + L + c + z0;
    EXPECT_NEAR(required(flat, 6, 30, 24), coneFlat, 1e-6) << R;
  }
  // A tapered flat tool of tip radius 2 and a 30 degree flank on a cylinder of diameter 10 and height 20: the
  // flank meets the top rim at the height it has at radius 5.
  std::vector<CutterProfileSegment> profile;
  std::int32_t cutting = 0;
  const double taper = 30 * M_PI / 180;
  BuildCutterProfile(profile, cutting, 2, 0, taper, 40, 12, 0, 60, RealList());
  const CCutterShape tapered = CCutterShape::ConstructWithProfile(2, 0, profile, cutting, 0);
  EXPECT_NEAR(required(tapered, 10, 10, 20), (20 + L - (5 - 2) / std::tan(taper)) + L + c + z0, 1e-6);
  // Without an own holder nothing needs to reach past the reference.
  EXPECT_EQ(ComputeRequiredBodyLength(CCutterShape(12, 0), {10, 0, 10, 20}, L, c, z0, {}), 0.0);
}

class CutterImageCtrlTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterPlanFramework(); }
  MacroLogCapture capture_;
  testing_support::TestDatabase database_;
};

TEST_F(CutterImageCtrlTest, BuildsTheProfileOfThePlansToolAndFitsTheView) {
  EvaPlan evaluator(database_.get(), database_->GetSingletonEntity(5124));
  ASSERT_TRUE(evaluator.OverrideParameter(ParameterId::ToolHolderDefinition, u"[r: 20, 0, 30, 10]"));
  CCutterImageCtrl picture(&evaluator, false);
  picture.SetWindowSize(100, 200);
  ASSERT_TRUE(picture.BuildFromPlan());
  // The raster plan's default tool with its flute and body, then the holder up to 10 above the body.
  EXPECT_GT(picture.Values().radius, 0.0);
  ASSERT_FALSE(picture.Profile().empty());
  EXPECT_EQ(picture.ViewWidth(), 30.0);
  EXPECT_EQ(picture.ViewTop(), picture.Values().bodyLength + 10);
  EXPECT_FLOAT_EQ(picture.Zoom(), static_cast<float>(std::min(100 / (1.05 * 30), 200 / (1.05 * picture.ViewTop()))));
  EXPECT_FALSE(picture.ReferenceShown());
  // A plan without the tool parameters gives no picture.
  EvaPlan other(database_.get(), database_->GetSingletonEntity(5224));
  CCutterImageCtrl none(&other, false);
  EXPECT_FALSE(none.BuildFromPlan());
  EXPECT_TRUE(none.Profile().empty());
}

// Holder check: a plan's tool against the tool and holder its source passes were made with.
class HolderCheckPictureTest : public utility_test::UtilityPlanTest {
protected:
  // A flat 6 mm tool, flute 10, body 40, under a holder of diameter 20 and height 30; its holder thickness 0.25
  // and Z thickness 0.5.
  static CToolpathToolData ReferenceTool(bool withState = true) {
    RealList state;
    if (withState) state.Add(1);
    CToolpathToolData tool(0, 6, 0, 3, 10, 6, 0, 40, 0, 0, 0, state, 0, 0.5, 0.25);
    RealList holder;
    for (double v : {20.0, 0.0, 20.0, 30.0}) holder.Add(v);
    tool.SetShaftProfile(holder);
    return tool;
  }
  // A raster plan whose passes were made with `tool`.
  CEntityKey RasterWithPasses(const CToolpathToolData& tool, const CString& bodyLength, const CString& enable = u"true") {
    const CEntityKey raster = CreateLikeMacro(5124, {},
                                              {{u"ShaftProfileEnable", enable},
                                               {u"ToolHolderDefinition", u"[r: 40, 0, 40, 10]"},
                                               {u"ToolHolderThickness", u"1"},
                                               {u"ToolBodyLength", bodyLength}});
    CEntityKey passes;
    {
      CEntityHolderR<CPlanBase> plan(&db, raster, true);
      passes = plan->GetOutputKeyAt(0);
    }
    EXPECT_FALSE(passes.IsNull());
    CEntityHolderW<CTessBoundaryCollection> collection(&db, passes, true);
    collection->toolData = tool;
    return raster;
  }
};

// The plan's holder on the reference tool (its lower rim 40 above the tip, grown outward by the clearance
// c = 1 - 0.25) rests on the top of the reference holder at 30 + 40: the tip 30 up, and the body must reach
// that plus the clearance and the Z thickness.
constexpr double kRequired = 30 + 40 + 0.75 + 0.5;

TEST_F(HolderCheckPictureTest, TheRequiredBodyLengthReachesPastTheReferenceHolder) {
  struct Case {
    const char16_t* bodyLength;
    bool withState;
    double required;
    bool tooShort;
  } cases[] = {
      {u"50", true, kRequired, true},
      {u"80", true, kRequired, false},
      // A reference without its first list keeps no holder thickness: the plan's alone is the clearance.
      {u"80", false, kRequired + 0.25, false},
  };
  for (const Case& c : cases) {
    EvaPlan evaluator(&db, RasterWithPasses(ReferenceTool(c.withState), c.bodyLength));
    CCutterImageCtrl picture(&evaluator, true);
    ASSERT_TRUE(picture.BuildFromPlan());
    ASSERT_TRUE(picture.ReferenceShown());
    EXPECT_NEAR(picture.RequiredBodyLength(), c.required, 1e-4);
    EXPECT_EQ(picture.BodyTooShort(), c.tooShort) << c.tooShort;
    // The view takes in the reference: its holder is 20 wide, up to 70.
    EXPECT_GE(picture.ViewWidth(), 40.0);
    EXPECT_GE(picture.ViewTop(), 70.0);

    CRecordingDrawContext context;
    picture.Draw(context);
    EXPECT_GT(context.Count(CDrawRecord::Triangle) + context.Count(CDrawRecord::TriangleWithNormals), 0u);
    const int expected = c.tooShort ? CCutterImageCtrl::kWarningColour : CCutterImageCtrl::kReferenceColour;
    std::size_t outline = 0;
    for (const CDrawRecord& record : context.records)
      if (record.kind == CDrawRecord::Line) {
        EXPECT_EQ(record.colour, expected);
        ++outline;
      }
    EXPECT_EQ(outline, 2 * picture.ReferenceProfile().size()) << "both sides of the axis";
  }
}

TEST_F(HolderCheckPictureTest, NoReferenceWithoutShaftProfileOrStoredTool) {
  {
    EvaPlan evaluator(&db, RasterWithPasses(ReferenceTool(), u"50", u"false"));
    CCutterImageCtrl picture(&evaluator, true);
    ASSERT_TRUE(picture.BuildFromPlan());
    EXPECT_FALSE(picture.ReferenceShown());
  }
  {
    EvaPlan evaluator(&db, RasterWithPasses(CToolpathToolData(), u"50"));
    CCutterImageCtrl picture(&evaluator, true);
    ASSERT_TRUE(picture.BuildFromPlan());
    EXPECT_FALSE(picture.ReferenceShown());
    EXPECT_EQ(picture.RequiredBodyLength(), 0.0);
  }
  {
    // Outside holder-check mode the passes' tool is never looked at.
    EvaPlan evaluator(&db, RasterWithPasses(ReferenceTool(), u"50"));
    CCutterImageCtrl picture(&evaluator, false);
    ASSERT_TRUE(picture.BuildFromPlan());
    EXPECT_FALSE(picture.ReferenceShown());
  }
}

// A holder edit being set up has no passes yet: the reference is the tool of the passes it is about to edit.
TEST_F(HolderCheckPictureTest, ANewHolderEditTakesTheToolOfThePassesItEdits) {
  const CEntityKey raster = RasterWithPasses(ReferenceTool(), u"50");
  CPlanEditor editor(&db, db.GetSingletonEntity(5209));
  CPlanEditorNames names;
  names.names.push_back(u"MachiningPassesIn");
  editor.ApplyInputs(names, {raster});
  ASSERT_TRUE(editor.SetParameterText(ParameterId::ShaftProfileEnable, u"true"));
  ASSERT_TRUE(editor.SetParameterText(ParameterId::ToolHolderDefinition, u"[r: 40, 0, 40, 10]"));
  ASSERT_TRUE(editor.SetParameterText(ParameterId::ToolHolderThickness, u"1"));
  ASSERT_TRUE(editor.SetParameterText(ParameterId::ToolBodyLength, u"80"));
  CCutterImageCtrl picture(&editor.Evaluator(), true);
  ASSERT_TRUE(picture.BuildFromPlan());
  ASSERT_TRUE(picture.ReferenceShown());
  EXPECT_NEAR(picture.RequiredBodyLength(), kRequired, 1e-4);
  EXPECT_FALSE(picture.BodyTooShort());

  // The holder page shows the number only while the picture shows the reference, and follows edits.
  CCutterPage page(editor, nullptr, true);
  EXPECT_TRUE(page.ShowsRequiredBodyLength());
  EXPECT_EQ(page.RequiredBodyLengthShown(), static_cast<double>(static_cast<float>(picture.RequiredBodyLength())));
  CString label, text;
  bool shown = false;
  ASSERT_TRUE(page.Readout(label, text, shown));
  EXPECT_TRUE(shown);
  EXPECT_NE(text.str().find(u"71.25"), std::u16string::npos) << text.ToUtf8();
  ASSERT_TRUE(editor.SetParameterText(ParameterId::ShaftProfileEnable, u"false"));
  page.UpdateControls(true);
  EXPECT_FALSE(page.ShowsRequiredBodyLength());
}

}  // namespace
