// What the machining evaluator bases build from a plan's parameters before its run: cutter, contact and Z
// ranges, the model floor, the builder's thinning record, the written tool data, and the refusals.

#include <cmath>
#include <numbers>

#include "Runtime/Ids.h"
#include "tests/Plans/MachiningBaseFixture.h"

namespace machining_base_test {
namespace {

// Each test builds a plan in the test database, sets its parameters as expression text, and
// constructs an evaluator over it; the constructor alone does the work under test, since no run is
// started. The expectations then read the evaluator's fields, the tool data stored with the plan,
// or the text of the failure that stopped construction. Parameters and inputs must therefore be in
// place before the evaluator is constructed. The raster plan of the fixture class is the usual
// baseline, which single tests alter by setting a parameter again.
double Rad(double degrees) { return degrees * std::numbers::pi / 180.0; }

class MachiningBaseConstruction : public MachiningBaseTest {
protected:
  // The linking plan is created bare with this type and wired by hand, unlike the other plans
  // here, which come from MachiningPlan.
  static constexpr std::int32_t kRasterLinkingType = 5163;

  // A raster plan with a cutter of diameter 12 (shaft radius 6), corner 2, flute 20, body 40, no holder.
  CEntityKey Raster() {
    const CEntityKey plan = MachiningPlan(5124);
    // Angles are in degrees, and both thicknesses are equal, so flank and corner grow by the same
    // 0.25. A test that needs another value calls Set again on the returned plan before it
    // constructs its evaluator.
    for (auto [id, text] : std::initializer_list<std::pair<ParameterId, const char16_t*>>{
             {ParameterId::ToolShaftRadius, u"6"}, {ParameterId::ToolCornerRadius, u"2"}, {ParameterId::ToolFluteLength, u"20"},
             {ParameterId::ToolBodyLength, u"40"}, {ParameterId::ToolTaperAngle, u"0"}, {ParameterId::ToolThicknessZ, u"0.25"},
             {ParameterId::ToolThicknessXY, u"0.25"}, {ParameterId::ToolHolderThickness, u"1"}, {ParameterId::ContactAngleHi, u"60"},
             {ParameterId::ContactAngleLo, u"10"}, {ParameterId::ContactAngleTol, u"2"}, {ParameterId::PosZLo, u"-5"},
             {ParameterId::PosZHi, u"40"}, {ParameterId::MachTrimZTolerance, u"0.01"}, {ParameterId::PosContactOnly, u"true"},
             {ParameterId::ThinCurveTolerance, u"0.002"}, {ParameterId::ThinArcEnable, u"true"}, {ParameterId::ShaftProfileEnable, u"false"},
             {ParameterId::EnableTrimToSurfaces, u"false"}})
      Set(plan, id, text);
    return plan;
  }
};

TEST_F(MachiningBaseConstruction, RasterPlanCutterRangesAndFloor) {
  const CEntityKey plan = Raster();
  TestMachiningPlan eva(&db, plan, nullptr);
  // The corner radius thickened by 0.25 on every side.
  EXPECT_DOUBLE_EQ(eva.cutter.radius, 6.25);
  // The cutter shape carries the thickened values, 6 + 0.25 and 2 + 0.25, while the evaluator's
  // own cornerRadius stays at the nominal 2.
  EXPECT_DOUBLE_EQ(eva.cutter.cornerRadius, 2.25);
  EXPECT_DOUBLE_EQ(eva.cornerRadius, 2.0);
  EXPECT_DOUBLE_EQ(eva.thicknessZ, 0.25);
  // The range holds cosines, which fall as the angle grows, so the high angle gives the low end:
  // cos 60 = 0.5 up to cos 10, about 0.985.
  EXPECT_DOUBLE_EQ(eva.contactRange.lo, std::cos(Rad(60)));
  EXPECT_DOUBLE_EQ(eva.contactRange.hi, std::cos(Rad(10)));
  // The 2 degree tolerance is applied to the angles before the cosine is taken, giving 62 and 8
  // degrees; adding it to the cosines would give other limits.
  EXPECT_DOUBLE_EQ(eva.wideContactRange.lo, std::cos(Rad(62)));
  EXPECT_DOUBLE_EQ(eva.wideContactRange.hi, std::cos(Rad(8)));
  EXPECT_EQ(eva.zRange.lo, -5.0);
  EXPECT_EQ(eva.zRange.hi, 40.0);
  EXPECT_DOUBLE_EQ(eva.wideZRange.lo, -5.01);
  EXPECT_DOUBLE_EQ(eva.wideZRange.hi, 40.01);
  // Contact-only drops start below the tolerance band, less the axial thickness.
  EXPECT_EQ(eva.model->floorHeight, static_cast<float>(-5.0 - 0.01 - 1.0 - 0.25));
  // The expected rule depends on the profile kind the cutter was built with, so this holds for
  // either kind: 1 for a nonzero kind, 0 otherwise.
  EXPECT_EQ(eva.contactOnlyRule, eva.cutter.profileKind != 0 ? 1 : 0);
  // Mode 2 goes with a positive curve tolerance and arcs enabled; the next test shows the
  // tolerance at zero.
  EXPECT_EQ(eva.builderParameters.thinningMode, 2);
  EXPECT_DOUBLE_EQ(eva.builderParameters.thinCurveTolerance, 0.002);
  // The model's grid must hold the thickened cutter, not the nominal radius 6, because it has to
  // agree with the cutter of the evaluator.
  EXPECT_EQ(eva.model->Grid().cutter.radius, 6.25);
  EXPECT_TRUE(eva.model->Grid().facetListFlag);
  EXPECT_TRUE(eva.boundaryEvaluator != nullptr);
  EXPECT_FALSE(eva.trimBoundaries);
  EXPECT_TRUE(eva.stepCriteria.has_value());
}

TEST_F(MachiningBaseConstruction, BuilderModeZeroWithoutCurveTolerance) {
  const CEntityKey plan = Raster();
  // Arc thinning is still enabled by the baseline, so a zero curve tolerance is enough to bring
  // the mode down to 0.
  Set(plan, ParameterId::ThinCurveTolerance, u"0");
  TestMachiningPlan eva(&db, plan, nullptr);
  EXPECT_EQ(eva.builderParameters.thinningMode, 0);
}

TEST_F(MachiningBaseConstruction, VerticalAndFlatContactsOpenTheRange) {
  const CEntityKey plan = Raster();
  // At exactly 90 and 0 degrees the plain cosines would be about 0 and 1, where rounding could
  // shut out a truly vertical or flat contact. The limits are moved past those ends instead, to
  // about -0.1 and 1.1.
  Set(plan, ParameterId::ContactAngleHi, u"90");
  Set(plan, ParameterId::ContactAngleLo, u"0");
  Set(plan, ParameterId::ContactAngleTol, u"0.5");
  TestMachiningPlan eva(&db, plan, nullptr);
  // The literals are the single-precision values of -0.1 and 1.1 widened to double, so exact
  // comparison works with them and would fail against a plain -0.1. The wide range gets the same
  // ends; the 0.5 degree tolerance adds nothing further.
  EXPECT_EQ(eva.contactRange.lo, -0.10000000149011612);
  EXPECT_EQ(eva.wideContactRange.lo, -0.10000000149011612);
  EXPECT_EQ(eva.contactRange.hi, 1.100000023841858);
  EXPECT_EQ(eva.wideContactRange.hi, 1.100000023841858);
}

TEST_F(MachiningBaseConstruction, RasterStepoverLimits) {
  struct Case {
    const char16_t* mode;
    const char16_t* distance;
    // The expected rasterStepoverMode, followed by the two expected limits.
    int field;
    double limit, second;
  };
  // The angle whose cosine is stepover over cut-off distance, 1 / 4, is about 75.5 degrees; a is
  // the overlap angle.
  const double theta = std::acos(1.0 / 4.0), a = Rad(5);
  // Mode 1 takes the plain ratio 0.25 for both limits and ignores the overlap. Mode 2 spreads the
  // angle by the overlap to 70.5 and 80.5 degrees, so the limits are about 0.333 and 0.165. A zero
  // distance in mode 1 gives 0 instead of a division by zero. At distance 0.5 the ratio would be
  // 2, outside the domain of acos, so it counts as 1: the angle is 0 and both limits become cos 5.
  const Case cases[] = {{u"1", u"4", 1, 0.25, 0.25},
                        {u"1", u"0", 1, 0.0, 0.0},
                        {u"2", u"4", 2, std::cos(theta - a), std::cos(theta + a)},
                        // A stepover above the cut-off distance: the limits of a stepover equal to it.
                        {u"2", u"0.5", 2, std::cos(a), std::cos(a)},
                        {u"2", u"1", 2, std::cos(a), std::cos(a)},
                        {u"0", u"4", 0, 0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.mode).ToUtf8() + " " + CString(c.distance).ToUtf8());
    // A fresh plan for each row keeps the settings of one case out of the next.
    const CEntityKey plan = Raster();
    Set(plan, ParameterId::RasterStepoverMode, c.mode);
    Set(plan, ParameterId::RasterStepoverCutoffDistance, c.distance);
    Set(plan, ParameterId::MachStepover, u"1");
    Set(plan, ParameterId::RasterStepoverCutoffOverlapAngle, u"5");
    Set(plan, ParameterId::RasterAngle, u"30");
    TestMachiningPlan eva(&db, plan, nullptr);
    EXPECT_EQ(eva.rasterStepoverMode, c.field);
    EXPECT_DOUBLE_EQ(eva.stepoverLimit, c.limit);
    EXPECT_DOUBLE_EQ(eva.secondStepoverLimit, c.second);
    // The raster direction is filled in for every mode, including mode 0 with its zero limits.
    EXPECT_DOUBLE_EQ(eva.rasterCosine, std::cos(Rad(30)));
    EXPECT_DOUBLE_EQ(eva.rasterSine, std::sin(Rad(30)));
  }
}

TEST_F(MachiningBaseConstruction, ToolDataOfTheOutput) {
  const CEntityKey plan = Raster();
  Set(plan, ParameterId::ToolHolderDefinition, u"[r: 30.0, 5.0, 50.0, 20.0]");
  Set(plan, ParameterId::ToolARotation, u"10");
  // Constructing the evaluator is what writes the tool data, so it must come before ToolDataOf
  // reads them.
  TestMachiningPlan eva(&db, plan, nullptr);
  const CToolpathToolData tool = ToolDataOf(plan);
  // The stored tool is the nominal one: corner 2 and shaft 6, with the thickness kept as a
  // separate value rather than added to the radii.
  EXPECT_EQ(tool.cornerRadius, 2.0);
  EXPECT_EQ(tool.shaftRadius, 6.0);
  EXPECT_EQ(tool.fluteLength, 20.0);
  EXPECT_EQ(tool.bodyLength, 40.0);
  // The rotation is entered in degrees and stored in radians.
  EXPECT_DOUBLE_EQ(tool.rotationA, Rad(10));
  EXPECT_EQ(tool.thicknessZ, 0.25);
  EXPECT_EQ(tool.holderThickness, 1.0);
  // The four numbers of the holder definition arrive here unchanged and in the same order.
  EXPECT_EQ(tool.fluteBodyState.Elements(), (std::vector<double>{30, 5, 50, 20}));
  EXPECT_TRUE(tool.HasKind());
}

TEST_F(MachiningBaseConstruction, NegativeThicknessBeyondTheCornerWarns) {
  const CEntityKey plan = Raster();
  // With corner 2 and thickness -3 the plain sum would be a negative radius, -1. The corner is
  // first raised to 3, so 3 - 3 leaves 0, and construction goes on after the warning.
  Set(plan, ParameterId::ToolThicknessZ, u"-3");
  Set(plan, ParameterId::ToolThicknessXY, u"-3");
  TestMachiningPlan eva(&db, plan, nullptr);
  EXPECT_TRUE(Logged(111));
  // The corner is raised to minus the thickness before the offset takes it away again.
  EXPECT_DOUBLE_EQ(eva.cutter.cornerRadius, 0.0);
}

TEST_F(MachiningBaseConstruction, CoreRoughingMachinesATripledBoundary) {
  const CEntityKey plan = MachiningPlan(5216);
  TestMachiningPlan eva(&db, plan, nullptr);
  const CBox3f& box = eva.boundaryEvaluator->box;
  // The boundary spans 10 to 90 in x and 20 to 70 in y. It grows by its own width, 80, and height,
  // 50, on each side, giving -70 to 170 and -30 to 120, three times the size each way.
  EXPECT_EQ(box.xmin, 10 - 80);
  EXPECT_EQ(box.xmax, 90 + 80);
  EXPECT_EQ(box.ymin, 20 - 50);
  EXPECT_EQ(box.ymax, 70 + 50);
  // The enlarged boundary is a different entity from the fixture's boundaries, which the plan was
  // given.
  EXPECT_NE(eva.boundaryEvaluator->Entity()->Key(), boundaries);
}

TEST_F(MachiningBaseConstruction, FragmentAdjacencyOnlyForPassPlans) {
  struct Case {
    std::int32_t type;
    bool adjacency;
  };
  const CEntityKey source = Raster();
  for (const Case c : {Case{5124, true}, Case{5142, false}, Case{5151, false}, Case{5134, false}}) {
    SCOPED_TRACE(c.type);
    const CEntityKey plan = MachiningPlan(c.type);
    // The derived plans machine the model of the plan whose passes they take.
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::MachiningPassesIn, source);
      p.SetInputKey(ParameterId::SourcePlan, source);
    });
    bool made = false;
    // The flag is set after the constructor returns, so a refused construction leaves it false;
    // the captured text then explains a failing adjacency row.
    const CString failure = FailureText([&] {
      TestMachiningPlan eva(&db, plan, nullptr);
      made = eva.fragAdjacency.get() != nullptr;
    });
    if (c.adjacency) {
      EXPECT_TRUE(made) << failure.ToUtf8();
      continue;
    }
    EXPECT_FALSE(made);
    CEntityKey passes;
    {
      // The inner scope closes the plan's read holder before the passes collection is opened; the
      // key is all that is carried out.
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      passes = p->GetOutputKey(ParameterId::MachiningPasses);
    }
    const CEntityHolderR<CMachiningPassesCollection> collection(&db, passes, true);
    // Without adjacency the output passes must not name an associated entity either.
    EXPECT_TRUE(collection->associatedKey1.IsNull());
  }
}

TEST_F(MachiningBaseConstruction, Refusals) {
  const CEntityKey noBoundaries = MachiningPlan(5124);
  // The boundaries input is connected here, but its collection is empty; that is refused like a
  // plan with no boundaries.
  Edit(noBoundaries, [&](CPlanBase& p) {
    p.SetInputKey(ParameterId::ConstraintBoundaries, PlanWithOutput(kBarePlanType, ParameterId::Boundaries,
                                                            Collection(CollectionType::Boundary, {})));
  });
  EXPECT_EQ(FailureText([&] { TestMachiningPlan eva(&db, noBoundaries, nullptr); }),
            LoadResourceString(MessageId::NoBoundariesWereProvidedFor));

  const CEntityKey noSurfaces = MachiningPlan(5124);
  // A null input key, in contrast, leaves the surfaces unconnected, and this refusal is logged as
  // well as raised.
  Edit(noSurfaces, [&](CPlanBase& p) { p.SetInputKey(ParameterId::Surfaces, CEntityKey()); });
  EXPECT_EQ(FailureText([&] { TestMachiningPlan eva(&db, noSurfaces, nullptr); }),
            LoadResourceString(MessageId::NoSurfaces));
  EXPECT_TRUE(Logged(847));

  // Boundaries where the surfaces should be: the model holder refuses the evaluator's class.
  const CEntityKey wrongModel = MachiningPlan(5124);
  Edit(wrongModel, [&](CPlanBase& p) {
    p.SetInputKey(ParameterId::Surfaces, PlanWithOutput(kSurfacePlanType, ParameterId::Tessellations, boundaries));
  });
  // The message is searched for the resource text instead of compared whole, so it may carry
  // further details around it.
  EXPECT_NE(FailureText([&] {
              TestMachiningPlan eva(&db, wrongModel, nullptr);
            }).Find(LoadResourceString(MessageId::EntityWrongTypeInEvaluator)),
            -1);
}

// A raster plan trimmed to surfaces has no weave resolution of its own: the trimmer takes the default 1, so
// its drop ball is the one of that resolution.
TEST_F(MachiningBaseConstruction, ATrimmedPlanWithoutAWeaveResolutionTakesTheDefault) {
  const CEntityKey plan = Raster();
  Set(plan, ParameterId::EnableTrimToSurfaces, u"true");
  TestMachiningPlan eva(&db, plan, nullptr);
  // The ball is sized from the nominal corner radius plus the trimmer's own thickness, not from
  // the thickened cutter.
  const double f = eva.ReadReal(ParameterId::ToolCornerRadius) + eva.surfaceTrimmer.defragmentThickness;
  EXPECT_DOUBLE_EQ(eva.surfaceTrimmer.ballRadius, TrimBallRadius(f, 1.0));
  EXPECT_TRUE(eva.surfaceTrimmer.IsSetUp());
}

// A linking plan over the raster plan's passes: its cutter is the linker's, the tool data it writes are the
// tool's.
TEST_F(MachiningBaseConstruction, LinkingCutterAndItsWrittenToolData) {
  const CEntityKey raster = Raster();
  const CEntityKey linking = Create(kRasterLinkingType);
  Edit(linking, [&](CPlanBase& p) {
    // The input is the raster plan itself, not its passes collection, which lets the linking
    // evaluator reach the tool parameters set there.
    p.SetInputKey(ParameterId::MachiningPasses, raster);
    p.AddExistingOutput(ParameterId::Toolpath, Collection(CollectionType::Toolpath, {}));
  });
  for (auto [id, text] : std::initializer_list<std::pair<ParameterId, const char16_t*>>{
           {ParameterId::LinkerToolCornerRadius, u"3"}, {ParameterId::LinkerToolThickness, u"0.5"},
           {ParameterId::LinkerToolFluteLength, u"25"}, {ParameterId::ToolShaftRadius, u"6"}, {ParameterId::ShaftProfileEnable, u"false"},
           {ParameterId::EnableTrimToSurfaces, u"false"}})
    Set(linking, id, text);
  TestMachiningPlan eva(&db, linking, nullptr);
  EXPECT_EQ(eva.cornerRadius, 3.0);
  EXPECT_EQ(eva.thicknessZ, 0.5);
  // The linker's thickness is added to both radii: 6 + 0.5 and 3 + 0.5.
  EXPECT_DOUBLE_EQ(eva.cutter.radius, 6.5);
  EXPECT_DOUBLE_EQ(eva.cutter.cornerRadius, 3.5);
  // The flank top at the linker's flute length, thickened: the same outline as a tool of the linker's values.
  const CCutterShape linkerTool =
      BuildMainCutterShape(3.0, 0.5, 25.0, 6.0, 0.0, eva.ReadReal(ParameterId::ToolShankDiameter),
                           eva.ReadInt(ParameterId::FluteBodyState), 40.0, RealList(), 1.0);
  // This must stop the test on a mismatch, because the loop indexes both tables by the length of
  // one.
  ASSERT_EQ(eva.cutter.profileTable.size(), linkerTool.profileTable.size());
  for (std::size_t i = 0; i < linkerTool.profileTable.size(); ++i) {
    EXPECT_DOUBLE_EQ(eva.cutter.profileTable[i].x, linkerTool.profileTable[i].x) << i;
    EXPECT_DOUBLE_EQ(eva.cutter.profileTable[i].y, linkerTool.profileTable[i].y) << i;
  }
  EXPECT_FALSE(eva.fragAdjacency.get());

  const CToolpathToolData tool = ToolDataOf(linking);
  EXPECT_TRUE(tool.HasKind());
  // Corner 2, thickness 0.25 and flute 20 are the raster plan's values; the linker's own 3, 0.5
  // and 25 must not reach the stored tool.
  EXPECT_EQ(tool.cornerRadius, 2.0);
  EXPECT_EQ(tool.thicknessZ, 0.25);
  EXPECT_EQ(tool.fluteLength, 20.0);
  EXPECT_EQ(tool.shaftRadius, 6.0);
  EXPECT_EQ(tool.bodyLength, 40.0);
  EXPECT_EQ(tool.holderThickness, 1.0);
}

TEST_F(MachiningBaseConstruction, FilletPlanHasNoThicknessAndWritesNoToolData) {
  const CEntityKey plan = MachiningPlan(5177);
  // A nonzero thickness is set so that the zeros below show it being ignored, not merely absent.
  Set(plan, ParameterId::ToolThicknessZ, u"0.5");
  TestLocationPlan eva(&db, plan, nullptr);
  EXPECT_EQ(eva.thicknessZ, 0.0);
  EXPECT_EQ(eva.GetThicknessZ(), 0.0);
  EXPECT_FALSE(ToolDataOf(plan).HasKind());
}

}  // namespace
}  // namespace machining_base_test
