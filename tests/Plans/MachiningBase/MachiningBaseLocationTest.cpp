// Drops and location checks of the machining bases over the bump model: drop heights against every triangle
// by closed forms (smoothed drops over a relief as well), the box-set build's stages and log line, and the
// accept/reject rules as a table.

#include <cmath>
#include <deque>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "tests/Plans/MachiningBaseFixture.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class MachiningBaseLocation : public MachiningBaseTest {
protected:
  // A plain cutter: radius 6, corner 1, no thickness and no holder; flank and body far above the model.
  CEntityKey Raster() {
    const CEntityKey plan = MachiningPlan(5124);
    for (auto [id, text] : std::initializer_list<std::pair<ParameterId, const char16_t*>>{
             {ParameterId::ToolShaftRadius, u"6"}, {ParameterId::ToolCornerRadius, u"1"}, {ParameterId::ToolFluteLength, u"30"},
             {ParameterId::ToolBodyLength, u"40"}, {ParameterId::ToolTaperAngle, u"0"}, {ParameterId::ToolShankDiameter, u"12"},
             {ParameterId::ToolThicknessZ, u"0"}, {ParameterId::ToolThicknessXY, u"0"}, {ParameterId::ToolHolderThickness, u"0"},
             {ParameterId::ToolHolderDefinition, u"[r: ]"}, {ParameterId::PosContactOnly, u"false"}, {ParameterId::PosSmoothEnabled, u"false"},
             {ParameterId::PosZLo, u"-5"}, {ParameterId::PosZHi, u"40"}, {ParameterId::ContactAngleHi, u"90"}, {ParameterId::ContactAngleLo, u"0"},
             {ParameterId::ContactAngleTol, u"0.5"}, {ParameterId::EnableTrimToSurfaces, u"false"},
             {ParameterId::ShaftProfileEnable, u"false"}, {ParameterId::SurfaceBoxWidth, u"2"}})
      Set(plan, id, text);
    return plan;
  }
};

TEST_F(MachiningBaseLocation, DropsMatchEveryTriangle) {
  TestMachiningPlan eva(&db, Raster(), nullptr);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.BuildMachiningBoxSet(boundaryBox, 0.0f, silent);
  EXPECT_TRUE(eva.model->Built());
  const std::vector<drop_oracle::Triangle> triangles = Triangles();
  const drop_oracle::Cutter cutter{6.0, 1.0};
  for (double x = 12; x <= 88; x += 3.7)
    for (double y = 22; y <= 68; y += 4.1) {
      const CDropCutterQuery query = eva.DropCutterAt(CVector2d(x, y));
      const std::optional<double> expected = drop_oracle::Drop(cutter, x, y, triangles);
      ASSERT_TRUE(expected.has_value());
      EXPECT_NEAR(query.z, std::max(*expected, double(eva.model->floorHeight)), 1e-4) << x << ", " << y;
      // From a height above the model nothing raises the cutter.
      EXPECT_EQ(eva.DropCutterFromHeight(CVector2d(x, y), 30.0).z, 30.0);
    }
}

// With smoothing in force the drops stand on the smoothed tool surface where it lies above the facets, and never
// lower than the facets leave the cutter, grown by the thickness: over the valleys of a coarse relief the
// smoothed surface sags below the facets and would leave less than the thickness.
TEST_F(MachiningBaseLocation, SmoothedDropsLeaveTheThicknessOverEveryFacet) {
  {
    CEntityHolderW<CTriangulatedSurface> s(&db, surface, true);
    for (CVector3f& p : s->points)
      p.z = static_cast<float>(3.0 * std::sin(2.0 * std::numbers::pi * p.x / 40.0) *
                               std::sin(2.0 * std::numbers::pi * p.y / 32.0));
    s->RecomputeBoxes();
  }
  constexpr double kRadius = 3.0, kThickness = 0.5;
  const CEntityKey plan = Raster();
  for (auto [id, text] : std::initializer_list<std::pair<ParameterId, const char16_t*>>{
           {ParameterId::ToolShaftRadius, u"3"}, {ParameterId::ToolCornerRadius, u"3"}, {ParameterId::ToolThicknessZ, u"0.5"},
           {ParameterId::ToolThicknessXY, u"0.5"}, {ParameterId::PosSmoothEnabled, u"true"}, {ParameterId::PosSmoothTol, u"0.1"},
           {ParameterId::PosFlatSmoothTol, u"0.11"}, {ParameterId::PosZLo, u"-10"}})
    Set(plan, id, text);
  TestMachiningPlan eva(&db, plan, nullptr);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.BuildMachiningBoxSet(boundaryBox, 0.0f, silent);
  ASSERT_TRUE(eva.model->Grid().smoothingFlag);
  const std::vector<drop_oracle::Triangle> triangles = Triangles();
  const drop_oracle::Cutter grown{kRadius + kThickness, kRadius + kThickness};
  CDropVisitStamps stamps(*eva.model);
  int smoothedAbove = 0;
  for (double x = 12; x <= 88; x += 0.37)
    for (double y = 22; y <= 68; y += 2.3) {
      const std::optional<double> facets = drop_oracle::Drop(grown, x, y, triangles);
      ASSERT_TRUE(facets.has_value());
      const double z = eva.DropCutterAt(CVector2d(x, y)).z;
      ASSERT_GE(z, *facets - 1e-5) << x << ", " << y;
      ASSERT_EQ(eva.DropCutterAt(CVector2d(x, y), stamps).z, z) << x << ", " << y;  // as a worker drops
      smoothedAbove += z > *facets + 1e-4 ? 1 : 0;
    }
  EXPECT_GT(smoothedAbove, 20);  // the smoothing is in force: over some ridges it stands above the facets
}

TEST_F(MachiningBaseLocation, BoxSetBuildLogsItsFacetMemory) {
  TestMachiningPlan eva(&db, Raster(), nullptr);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.BuildMachiningBoxSet(boundaryBox, 0.0f, silent);
  bool logged = false;
  for (const auto& line : log.Lines()) logged = logged || line.text.Find(u"efak memory ") >= 0;
  EXPECT_TRUE(logged);
  EXPECT_TRUE(eva.model->HasSkipSpans());
  // The grid covers the box grown by 2 x SurfaceBoxWidth + 0.1 at least.
  EXPECT_LE(eva.model->Grid().xLo, boundaryBox.xmin - 4.1 + 1e-4);
  EXPECT_GE(eva.model->Grid().xHi, boundaryBox.xmax + 4.1 - 1e-4);
}

TEST_F(MachiningBaseLocation, NoProtectedModelLiftsNothing) {
  TestMachiningPlan eva(&db, Raster(), nullptr);
  CCutterLocation location;
  location.tip = CVector3d(50, 50, -3);
  EXPECT_EQ(eva.LiftOverProtectedSurfaces(location), 0.0);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.BuildProtectedBoxSet(boundaryBox, 1.0f, silent);
  EXPECT_FALSE(eva.protectedModel);
}

// One location check: the evaluator's rule fields as the row sets them, and the answer.
struct CheckCase {
  const char* name;
  CVector3d tip;
  std::uint32_t code;  // the packed contact: bits 25-30 segment, bit 24 slope, the rest the share
  double zLo, zHi;
  bool wide;
  double contactLo, contactHi;
  int rasterMode;
  double stepoverLimit;
  int contactOnly;
  bool profileKind2;
  double expected;
};

constexpr std::uint32_t Seg(int segment, bool slope) { return (std::uint32_t(segment) << 25) | (slope ? 1u << 24 : 0u); }

class LocationChecks : public MachiningBaseLocation, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(LocationChecks, AcceptOrReject) {
  const CheckCase& c = GetParam();
  TestMachiningPlan eva(&db, Raster(), nullptr);
  eva.zRange = CInterval(c.zLo, c.zHi);
  eva.wideZRange = CInterval(c.zLo - 0.1, c.zHi + 0.1);
  eva.contactRange = eva.wideContactRange = CInterval(c.contactLo, c.contactHi);
  eva.rasterStepoverMode = c.rasterMode;
  eva.stepoverLimit = c.stepoverLimit;
  eva.rasterCosine = 1.0;
  eva.rasterSine = 0.0;
  eva.contactOnlyRule = c.contactOnly;
  eva.profileKind2 = c.profileKind2;
  CCutterLocation location;
  location.tip = c.tip;
  location.contact.code = c.code;
  EXPECT_EQ(eva.CheckCutterLocation(location, c.wide), c.expected);
}

// The bottom contact (segment 0, share 0) has the normal (0, 0, 1).
INSTANTIATE_TEST_SUITE_P(
    Rules, LocationChecks,
    ::testing::Values(
        CheckCase{"OnTheLowZLimit", {50, 45, 0}, 0, 0, 10, false, -kInf, kInf, 0, 0, -1, false, 0},
        CheckCase{"OnTheHighZLimit", {50, 45, 10}, 0, 0, 10, false, -kInf, kInf, 0, 0, -1, false, 0},
        CheckCase{"BelowTheZRange", {50, 45, -0.05}, 0, 0, 10, false, -kInf, kInf, 0, 0, -1, false, -1},
        CheckCase{"InsideTheWideZRange", {50, 45, -0.05}, 0, 0, 10, true, -kInf, kInf, 0, 0, -1, false, 0},
        CheckCase{"ContactOnTheRangeEnd", {50, 45, 1}, 0, 0, 10, false, 0.5, 1.0, 0, 0, -1, false, 0},
        CheckCase{"ContactAboveTheRange", {50, 45, 1}, 0, 0, 10, false, 0.5, 0.99, 0, 0, -1, false, -1},
        CheckCase{"RasterOneWithoutCutoffAcceptsAll", {50, 45, 1}, 0, 0, 10, false, -kInf, kInf, 1, 0, -1, false, 0},
        CheckCase{"RasterOneBelowTheLimit", {50, 45, 1}, 0, 0, 10, false, -kInf, kInf, 1, 1.5, -1, false, -1},
        CheckCase{"RasterTwoWithoutCutoffRejects", {50, 45, 1}, 0, 0, 10, false, -kInf, kInf, 2, 0, -1, false, -1},
        CheckCase{"RasterTwoWithinTheLimit", {50, 45, 1}, 0, 0, 10, false, -kInf, kInf, 2, 1.5, -1, false, 0},
        CheckCase{"ContactOnlyOffAcceptsAnySegment", {50, 45, 1}, Seg(3, true), 0, 10, false, -kInf, kInf, 0, 0, -1,
                  false, 0},
        CheckCase{"ContactOnlyAcceptsTheCorner", {50, 45, 1}, Seg(0, false), 0, 10, false, -kInf, kInf, 0, 0, 0, false,
                  0},
        CheckCase{"ContactOnlyZeroRejectsTheFlank", {50, 45, 1}, Seg(1, false), 0, 10, false, -kInf, kInf, 0, 0, 0,
                  false, -1},
        CheckCase{"FlankWithoutSlopeAccepted", {50, 45, 1}, Seg(1, false), 0, 10, false, -kInf, kInf, 0, 0, 1, false,
                  0},
        CheckCase{"FlankSlopeRejected", {50, 45, 1}, Seg(1, true), 0, 10, false, -kInf, kInf, 0, 0, 1, false, -1},
        CheckCase{"FlankSlopeOfProfileKindTwo", {50, 45, 1}, Seg(1, true), 0, 10, false, -kInf, kInf, 0, 0, 1, true,
                  0},
        CheckCase{"ShankRejected", {50, 45, 1}, Seg(2, false), 0, 10, false, -kInf, kInf, 0, 0, 1, true, -1}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(MachiningBaseLocation, ConstraintDistanceToTheBoundaries) {
  // The cutter-contact area plan checks the constraint; its evaluator stands on the location base.
  const CEntityKey plan = MachiningPlan(5172);
  for (auto [id, text] : std::initializer_list<std::pair<ParameterId, const char16_t*>>{
           {ParameterId::ToolShaftRadius, u"6"}, {ParameterId::ToolCornerRadius, u"1"}, {ParameterId::ToolThicknessZ, u"0"},
           {ParameterId::ToolThicknessXY, u"0"}})
    Set(plan, id, text);
  Set(plan, ParameterId::BoundaryOffsetContactEnable, u"true");
  Set(plan, ParameterId::BoundaryOffsetContact, u"2");
  Set(plan, ParameterId::ConstraintSurfaceThickness, u"0");
  TestLocationPlan eva(&db, plan, nullptr);
  eva.constraintCheck = true;
  eva.zRange = eva.wideZRange = CInterval(-kInf, kInf);
  eva.contactRange = eva.wideContactRange = CInterval(-kInf, kInf);
  struct Case {
    double x, expected;
  };
  // The boundary's left side is x = 10; the search reaches D + 1 = 3, so farther points measure 3.
  for (const Case c : {Case{14.5, 1.0}, Case{12.5, 0.5}, Case{11.0, -1.0}, Case{30.0, 1.0}}) {
    CCutterLocation location;
    location.contact.code = 0;
    const CVector3d offset = location.contact.Offset(eva.cutter);
    location.tip = CVector3d(c.x - offset.x, 45 - offset.y, 1);
    EXPECT_NEAR(eva.CheckCutterLocation(location, false), c.expected, 1e-9) << c.x;
  }
}

TEST_F(MachiningBaseLocation, RestDepthUnderTheReferenceToolpath) {
  TestMachiningPlan eva(&db, Raster(), nullptr);
  eva.restCheck = true;
  eva.zRange = eva.wideZRange = CInterval(-5, 8);
  eva.contactRange = eva.wideContactRange = CInterval(-kInf, kInf);
  // A reference pass: a line at height 6 through the location, cut with a flat cutter of radius 6.
  toolbox_test::RawPaths paths;
  paths.AddChain({{0, 45, 6}, {100, 45, 6}});
  std::unique_ptr<ToolBoxSetRaw> reference = paths.MakeSet();
  reference->cutter = CCutterShape(6.0, 0.0);
  eva.referenceToolBoxes.emplace_back(reference.release());
  struct Case {
    double z, expected;
  };
  // The contact point is the tip plus the offset; depth = 6 - its height, capped by the Z range top 8.
  for (const Case c : {Case{1.0, 5.0}, Case{4.0, 2.0}, Case{6.5, -1.0}, Case{-4.0, 10.0}}) {
    CCutterLocation location;
    location.contact.code = 0;
    const CVector3d offset = location.contact.Offset(eva.cutter);
    location.tip = CVector3d(50 - offset.x, 45 - offset.y, c.z - offset.z);
    const double zt = location.tip.z;
    double expected = c.expected;
    if (expected >= 0 && zt + expected > 8) expected = std::max(8 - zt, 0.0);
    EXPECT_NEAR(eva.CheckCutterLocation(location, false), expected, 1e-5) << c.z;
  }
}

// After two previous toolpaths the material left is bounded by the lower one, in whichever order they come; a
// location under either of them has none.
TEST_F(MachiningBaseLocation, RestDepthUnderTwoToolpathsIsTheLowerOnes) {
  for (const bool lowerFirst : {true, false}) {
    SCOPED_TRACE(lowerFirst);
    TestMachiningPlan eva(&db, Raster(), nullptr);
    eva.restCheck = true;
    eva.zRange = eva.wideZRange = CInterval(-5, 8);
    eva.contactRange = eva.wideContactRange = CInterval(-kInf, kInf);
    // The sets read their passes' points in place.
    std::deque<toolbox_test::RawPaths> passes;
    for (const double height : lowerFirst ? std::vector<double>{3.0, 6.0} : std::vector<double>{6.0, 3.0}) {
      toolbox_test::RawPaths& paths = passes.emplace_back();
      paths.AddChain({{0, 45, height}, {100, 45, height}});
      std::unique_ptr<ToolBoxSetRaw> reference = paths.MakeSet();
      reference->cutter = CCutterShape(6.0, 0.0);
      eva.referenceToolBoxes.emplace_back(reference.release());
    }
    struct Case {
      double z, expected;
    };
    for (const Case c : {Case{1.0, 2.0}, Case{2.5, 0.5}, Case{4.0, -1.0}}) {
      CCutterLocation location;
      location.contact.code = 0;
      const CVector3d offset = location.contact.Offset(eva.cutter);
      location.tip = CVector3d(50 - offset.x, 45 - offset.y, c.z - offset.z);
      double expected = c.expected;
      if (expected >= 0 && location.tip.z + expected > 8) expected = std::max(8 - location.tip.z, 0.0);
      EXPECT_NEAR(eva.CheckCutterLocation(location, false), expected, 1e-5) << c.z;
    }
  }
}

}  // namespace
}  // namespace machining_base_test
