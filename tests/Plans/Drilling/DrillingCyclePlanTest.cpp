// The drilling cycle plan's declarations: defaults and enabled states per cycle type, the first declaration
// holding over the shared catalogue, its outputs and record; and the drilling tool page's drill geometry.

#include <gtest/gtest.h>

#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Plans/Drilling/DrillingCyclePlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Plans/Drilling/DrillingToolPage.h"
#include "PlanFramework/PlanEditor.h"
#include "Plans/Tools/CutterStore.h"
#include "Runtime/Ids.h"
#include "tests/Plans/PlanTestSupport.h"
#include "tests/support/MemoryEntityArchive.h"

namespace {

using namespace plan_test;

// Makes drilling cycle plans in a test database, overriding chosen parameters by expression text,
// and checks what comes back by three routes. An evaluator over the plan's key gives parameter
// values and enabled states, a memory archive gives the written record, and the tool page writes
// drill geometry that is read back as the editor's text. Parameters a test does not override keep
// the plan's defaults, so many expected numbers depend on defaults such as the 118 degree tip and
// the 0.1 cutter diameter.
class DrillingCyclePlanTest : public PlanDatabaseTest {
protected:
  CEntityKey Cycle(std::initializer_list<std::pair<ParameterId, const char16_t*>> values = {}) {
    const CEntityKey plan = Create(CDrillingCyclePlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      for (const auto& [id, text] : values) EXPECT_TRUE(p.SetDefaultExpression(id, text)) << id;
    });
    return plan;
  }
  // The odd starting value matches no expectation here, so a lookup that leaves it untouched also
  // fails the caller's comparison.
  static double Real(EvaPlan& evaluator, ParameterId id) {
    double value = -12345;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }
  // The enabled state is a function looked up by the parameter's name plus "_Enabled", so the
  // spelling must match exactly. A failed evaluation is reported here, since the false it returns
  // could otherwise pass for a disabled parameter.
  static bool Enabled(EvaPlan& evaluator, const char16_t* name) {
    bool value = false;
    EXPECT_TRUE(evaluator.EvaluateBoolFunction(CString(name) + u"_Enabled", value)) << CString(name).ToUtf8();
    return value;
  }
};

TEST_F(DrillingCyclePlanTest, NewPlanIsASpotDrillingCycle) {
  EvaPlan plan(&db, Cycle());
  std::int32_t type = -1, gouge = -1;
  EXPECT_TRUE(plan.GetParameter(ParameterId::DrillingCycleType, type));
  EXPECT_TRUE(plan.GetParameter(ParameterId::DrillingGougeProtection, gouge));
  EXPECT_EQ(type, 0);
  // The drill itself is checked by default: a plan has no holder unless one is given.
  EXPECT_EQ(gouge, 2);
  // Starts as the opposite of the expected value, so the check below proves that the lookup wrote
  // it.
  bool pastFloors = true;
  EXPECT_TRUE(plan.GetParameter(ParameterId::DrillingPastFloors, pastFloors));
  EXPECT_FALSE(pastFloors);
  EXPECT_EQ(Real(plan, ParameterId::DrillingDepth), 1.0);
  EXPECT_EQ(Real(plan, ParameterId::DrillingSetUpClearance), 1.0);
  EXPECT_EQ(Real(plan, ParameterId::DrillingPeckDepth), 1.0);
  EXPECT_EQ(Real(plan, ParameterId::DrillingToolTipAngle), 118.0);
  // Half the 118 degree tip angle.
  EXPECT_EQ(Real(plan, ParameterId::ToolTaperAngle), 59.0);
  EXPECT_EQ(Real(plan, ParameterId::ToolShankDiameter), 10.0);
  EXPECT_EQ(Real(plan, ParameterId::ToolBodyLength), 60.0);
  // The plan's own cutter diameter holds over the catalogue's.
  EXPECT_EQ(Real(plan, ParameterId::ToolCutterDiameter), 0.1);
}

TEST_F(DrillingCyclePlanTest, BoringHasNoTipAndAShorterBody) {
  EvaPlan plan(&db, Cycle({{ParameterId::DrillingCycleType, u"6"}}));
  EXPECT_EQ(Real(plan, ParameterId::DrillingToolTipAngle), 0.0);
  EXPECT_EQ(Real(plan, ParameterId::ToolTaperAngle), 0.0);
  EXPECT_EQ(Real(plan, ParameterId::ToolFluteLength), 0.0);
  EXPECT_EQ(Real(plan, ParameterId::DrillingToolTipLength), 10.0);
  EXPECT_EQ(Real(plan, ParameterId::ToolBodyLength), 40.0);
  // The taper is not simply half the tip angle: type 3 with a 180 degree tip gives 0, not 90.
  EvaPlan flat(&db, Cycle({{ParameterId::DrillingCycleType, u"3"}, {ParameterId::DrillingToolTipAngle, u"180"}}));
  EXPECT_EQ(Real(flat, ParameterId::ToolTaperAngle), 0.0);
}

TEST_F(DrillingCyclePlanTest, EachCycleTypeEnablesItsOwnValues) {
  struct Case {
    const char16_t* type;
    bool peck, dwell, pitch, offset, tip;
  };
  // Type 6 enables none of the five values, and type 7 only the offset.
  const Case cases[] = {
      {u"0", false, true, false, false, true},  {u"1", true, false, false, false, true},
      {u"2", true, false, false, false, true},  {u"3", false, true, false, false, false},
      {u"4", false, false, true, false, false}, {u"5", false, false, true, false, false},
      {u"6", false, false, false, false, false}, {u"7", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    EvaPlan plan(&db, Cycle({{ParameterId::DrillingCycleType, c.type}}));
    const std::string type = CString(c.type).ToUtf8();
    EXPECT_EQ(Enabled(plan, u"DrillingPeckDepth"), c.peck) << type;
    EXPECT_EQ(Enabled(plan, u"DrillingDwell"), c.dwell) << type;
    EXPECT_EQ(Enabled(plan, u"TappingPitch"), c.pitch) << type;
    EXPECT_EQ(Enabled(plan, u"BoringOffset"), c.offset) << type;
    EXPECT_EQ(Enabled(plan, u"DrillingToolTipAngle"), c.tip) << type;
  }
  EvaPlan unprotected(&db, Cycle({{ParameterId::DrillingGougeProtection, u"0"}}));
  EXPECT_FALSE(Enabled(unprotected, u"ToolHolderThickness"));
}

TEST_F(DrillingCyclePlanTest, RecordIsVersionOneOverTheMachiningPlan) {
  const CEntityKey plan = Cycle({{ParameterId::DrillingCycleType, u"4"}});
  MemoryEntityArchive archive;
  {
    // The read holder lives only in this block, so it is released before the record is read back.
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    p->Write(archive);
  }
  // The record opens with the plan's own version, followed by the base plan's. This reader has
  // moved past both, so the full read below takes a fresh one.
  MemoryEntityArchive reader = archive.Reader();
  EXPECT_EQ(reader.ReadInt(), 1);
  EXPECT_EQ(reader.ReadInt(), CMachiningBasePlan::kClassVersion);
  MemoryEntityArchive again = archive.Reader();
  CDrillingCyclePlan copy;
  copy.Read(again);
  EXPECT_EQ(copy.FindParameter(ParameterId::DrillingCycleType).defaultExpression.ToUtf8(), "4");
  // Changes the first byte of the leading version, which is then no longer 1, and reading must
  // throw.
  archive.bytes[0] = 2;
  MemoryEntityArchive refused = archive.Reader();
  EXPECT_ANY_THROW(CDrillingCyclePlan().Read(refused));
}

TEST_F(DrillingCyclePlanTest, ToolPageDerivesTheDrillFromTheCycleType) {
  struct Case {
    const char16_t* type;
    const char16_t* shank;
    double diameter;
  };
  // For type 3 the cutter's share of the shank grows with size: 0.8 of 4 is 3.2, 0.85 of 8 is 6.8
  // and 0.9 of 12 is 10.8. Type 6 cuts at the full shank diameter, while types 0 and 9 stay at the
  // default 0.1.
  const Case cases[] = {{u"3", u"12", 10.8}, {u"3", u"4", 3.2}, {u"3", u"8", 6.8},
                        {u"6", u"8", 8.0},   {u"0", u"8", 0.1}, {u"9", u"8", 0.1}};
  for (const Case& c : cases) {
    CPlanEditor editor(&db, Cycle({{ParameterId::DrillingCycleType, c.type}, {ParameterId::ToolShankDiameter, c.shank}, {ParameterId::ToolThicknessXY, u"0.5"}}));
    // Declared before the page that receives its address, so it outlives the page.
    CDrillingToolStore store;
    CDrillingToolPage page(editor, &store, false);
    page.UpdateControls(true);
    EvaPlan& plan = editor.Evaluator();
    const std::string name = CString(c.type).ToUtf8() + " " + CString(c.shank).ToUtf8();
    EXPECT_NEAR(std::stod(editor.ParameterText(ParameterId::ToolCutterDiameter).ToUtf8()), c.diameter, 1e-12) << name;
    // The XY thickness of 0.5 counts on both sides, adding 1.0 to the diameter: 10.8 becomes 11.8.
    EXPECT_NEAR(std::stod(editor.ParameterText(ParameterId::ToolCutterDiameterAdjusted).ToUtf8()), c.diameter + 1.0,
                1e-12)
        << name;
    EXPECT_EQ(editor.ParameterText(ParameterId::ToolCornerRadius).ToUtf8(), "0") << name;
    EXPECT_EQ(editor.ParameterText(ParameterId::FluteDiameter), editor.ParameterText(ParameterId::ToolShankDiameter))
        << name;
    (void)plan;
  }
  // A spot drill of shank 8 and tip 118: the flute runs from 0.1 to the shank at half the tip angle.
  CPlanEditor editor(&db, Cycle({{ParameterId::ToolShankDiameter, u"8"}}));
  CDrillingToolPage page(editor, nullptr, false);
  page.UpdateControls(true);
  // The radius grows by (8 - 0.1) / 2 = 3.95, and 3.95 / tan 59 is about 2.373. The tolerance
  // needs the parameter's text to carry nearly full double precision.
  EXPECT_NEAR(std::stod(editor.ParameterText(ParameterId::ToolFluteLength).ToUtf8()),
              3.95 / std::tan(59.0 * M_PI / 180.0), 1e-12);
}

}  // namespace
