// The cutters the bases build from their values, and the shaft-profile grid: its layout, its memory check, the
// lowest pass point per cell (against clipping every segment to every cell) and the recorded profile list.

#include <random>
#include <thread>

#include "tests/Plans/MachiningBaseFixture.h"
#include "Machining/CutterQueries/ShaftProfileDropper.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/StopPoll.h"
#include "Runtime/SystemQueries.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

void ExpectSameShape(const CCutterShape& a, const CCutterShape& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_DOUBLE_EQ(a.radius, b.radius);
  EXPECT_DOUBLE_EQ(a.cornerRadius, b.cornerRadius);
  ASSERT_EQ(a.profileTable.size(), b.profileTable.size());
  for (std::size_t i = 0; i < a.profileTable.size(); ++i) {
    EXPECT_DOUBLE_EQ(a.profileTable[i].x, b.profileTable[i].x) << i;
    EXPECT_DOUBLE_EQ(a.profileTable[i].y, b.profileTable[i].y) << i;
  }
}

// The shape from an outline with the values worked by hand.
CCutterShape ShapeOf(double shaft, double corner, double flute, double body, double thickness, double holderThickness,
                     bool profileOnly = false) {
  std::vector<CutterProfileSegment> profile;
  std::int32_t count = 0;
  BuildCutterProfile(profile, count, shaft, corner, 0.0, flute, shaft, 1, body, RealList());
  const CCutterShape base = profileOnly ? CCutterShape::ConstructProfileOnly(profile, count, 1)
                                        : CCutterShape::ConstructWithProfile(shaft, corner, profile, count, 1);
  return CCutterShape::ConstructOffset(base, holderThickness, thickness, 0.0);
}

TEST(MainCutter, CornerFluteAndBodyRiseToMinusTheThickness) {
  // Corner 1 under thickness -2: corner 2, flute 1 raised to 2, body 1.5 raised to 2.
  ExpectSameShape(BuildMainCutterShape(1.0, -2.0, 1.0, 6.0, 0.0, 12.0, 1, 1.5, RealList(), 0.5),
                  ShapeOf(6.0, 2.0, 2.0, 2.0, -2.0, 0.5));
  ExpectSameShape(BuildMainCutterShape(1.0, 0.3, 20.0, 6.0, 0.0, 12.0, 1, 40.0, RealList(), 0.5),
                  ShapeOf(6.0, 1.0, 20.0, 40.0, 0.3, 0.5));
}

class MachiningBaseShaft : public MachiningBaseTest {
protected:
  CEntityKey Raster(bool shaft) {
    const CEntityKey plan = MachiningPlan(5124);
    for (auto [id, text] : std::initializer_list<std::pair<ParameterId, const char16_t*>>{
             {ParameterId::ToolShaftRadius, u"6"}, {ParameterId::ToolCornerRadius, u"1"}, {ParameterId::ToolFluteLength, u"20"},
             {ParameterId::ToolBodyLength, u"40"}, {ParameterId::ToolTaperAngle, u"0"}, {ParameterId::ToolShankDiameter, u"12"},
             {ParameterId::FluteBodyState, u"1"}, {ParameterId::ToolThicknessZ, u"0"}, {ParameterId::ToolThicknessXY, u"0"},
             {ParameterId::ToolHolderThickness, u"0.5"}, {ParameterId::ToolHolderDefinition, u"[r: ]"},
             {ParameterId::EnableTrimToSurfaces, u"false"}, {ParameterId::ShaftProfileEnable, shaft ? u"true" : u"false"},
             {ParameterId::ShaftProfileTolerance, u"1"}, {ParameterId::PassesExtension, u"2"}, {ParameterId::ShaftProfileSliceHeight, u"1"},
             {ParameterId::ShaftProfileMinShaftRadius, u"8"}, {ParameterId::ShaftProfileMaxShaftRadius, u"-1"}})
      Set(plan, id, text);
    return plan;
  }

  // The raster plan over a boundary of -400..500 x -300..450, far larger than the model.
  CEntityKey RasterOverALargeBoundary(CBox3f& large) {
    large.AddPoint(CVector3f(-400, -300, 0));
    large.AddPoint(CVector3f(500, 450, 0));
    const CEntityKey largeBoundaries =
        PlanWithOutput(kBarePlanType, ParameterId::Boundaries,
                       Collection(CollectionType::Boundary, {BoundaryFromBox(&db, large, false)}));
    const CEntityKey plan = Raster(true);
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::ConstraintBoundaries, largeBoundaries); });
    return plan;
  }

  // A linking plan of the type over the raster plan's passes, with the raster's tool and shaft values.
  CEntityKey Linking(std::int32_t type, const CEntityKey& raster) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::MachiningPasses, raster);
      p.AddExistingOutput(ParameterId::Toolpath, Collection(CollectionType::Toolpath, {}));
    });
    for (auto [id, text] : std::initializer_list<std::pair<ParameterId, const char16_t*>>{
             {ParameterId::ToolShaftRadius, u"6"}, {ParameterId::ToolBodyLength, u"40"}, {ParameterId::ToolThicknessZ, u"0"},
             {ParameterId::ToolHolderThickness, u"0.5"}, {ParameterId::LinkerToolCornerRadius, u"1"},
             {ParameterId::LinkerToolThickness, u"0"}, {ParameterId::LinkerToolFluteLength, u"20"},
             {ParameterId::EnableTrimToSurfaces, u"false"}, {ParameterId::ShaftProfileEnable, u"true"},
             {ParameterId::ShaftProfileTolerance, u"1"}, {ParameterId::ShaftProfileSliceHeight, u"1"},
             {ParameterId::ShaftProfileMinShaftRadius, u"8"}, {ParameterId::ShaftProfileMaxShaftRadius, u"-1"},
             {ParameterId::LinkVerticalLeadInRadius, u"1.5"}, {ParameterId::LinkVerticalLeadOutRadius, u"2.5"},
             {ParameterId::HorizontalLeadInRadius, u"3"}, {ParameterId::HorizontalLeadOutRadius, u"1"}})
      Set(plan, id, text);
    if (type == kCoreRoughingLinking) Set(plan, ParameterId::CoreRoughingExtensionOffset, u"4");
    return plan;
  }

  // The shaft profile list the plan records for one pass above the whole model, marked as finishing marks it.
  std::vector<double> ProfileOfAPassAboveTheModel(const CEntityKey& plan) {
    TestMachiningPlan eva(&db, plan, nullptr);
    eva.HoldShaftGridCells();
    eva.shaftGridMarker.AddSegment(CVector3f(40, 40, 20), CVector3f(60, 60, 20));
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.BuildMachiningBoxSet(boundaryBox, 0.0f, silent);
    eva.ComputeShaftProfile(silent);
    return ToolDataOf(plan).shaftProfile.Elements();
  }

  static constexpr std::int32_t kRasterLinking = 5163;
  static constexpr std::int32_t kCoreRoughingLinking = 5217;
};

TEST_F(MachiningBaseShaft, TrimCuttersFromTheirThicknesses) {
  const CEntityKey plan = Raster(false);
  Set(plan, ParameterId::SurfaceTrimKeepExterior, u"false");
  Set(plan, ParameterId::OverThickness, u"-2");
  Set(plan, ParameterId::DefragmentThickness, u"0.5");
  TestMachiningPlan eva(&db, plan, nullptr);
  const TrimCutters trim = BuildTrimCutters(eva);
  // T = -2 takes the corner to 2 and the flute stays 20; the body keeps its 40.
  ExpectSameShape(trim.surface, ShapeOf(6.0, 2.0, 20.0, 40.0, -2.0, 0.5));
  ExpectSameShape(trim.defragment, ShapeOf(6.0, 2.0, 20.0, 40.0, -1.5, 0.5));

  const CEntityKey exterior = Raster(false);
  Set(exterior, ParameterId::SurfaceTrimKeepExterior, u"true");
  Set(exterior, ParameterId::ToolThicknessZ, u"0.25");
  Set(exterior, ParameterId::ToolThicknessXY, u"0.25");
  Set(exterior, ParameterId::OverThickness, u"0.5");
  Set(exterior, ParameterId::DefragmentThickness, u"0");
  TestMachiningPlan outside(&db, exterior, nullptr);
  // Keeping the exterior with the plan's own tool: only the outline, thickened by 0.25 + 0.5.
  ExpectSameShape(BuildTrimCutters(outside).surface, ShapeOf(6.0, 1.0, 20.0, 40.0, 0.75, 0.5, true));
}

TEST_F(MachiningBaseShaft, TrimBallRadiusStaysFiniteForSmallCutters) {
  EXPECT_DOUBLE_EQ(TrimBallRadius(2.0, 0.5), 4.0 - std::sqrt(4.0 - 0.125) + 0.05);
  // f below r / sqrt(2): the square root is of 0, not of a negative number.
  EXPECT_DOUBLE_EQ(TrimBallRadius(0.1, 0.5), 0.2 + 0.05);
  EXPECT_TRUE(std::isfinite(TrimBallRadius(-0.2, 0.5)));
}

TEST_F(MachiningBaseShaft, GridLayout) {
  TestMachiningPlan eva(&db, Raster(true), nullptr);
  const BoxSetGrid& grid = eva.shaftGrid.grid;
  EXPECT_EQ(grid.width, static_cast<float>(0.7142857264499277));
  EXPECT_EQ(eva.shaftGrid.chordTolerance, 0.30000001192092896);
  // The boundary box 10..90 x 20..70 grown by the passes extension 2 and 1 more.
  EXPECT_EQ(grid.xLo, 7.0);
  EXPECT_EQ(grid.xHi, 93.0);
  EXPECT_EQ(grid.yLo, 17.0);
  EXPECT_EQ(grid.yHi, 73.0);
  // No widest shaft radius: every cell can narrow the profile, and all are held.
  eva.HoldShaftGridCells();
  EXPECT_EQ(eva.shaftGrid.columns, (CCellRange{0, grid.columns}));
  EXPECT_EQ(eva.shaftGrid.rows, (CCellRange{0, grid.rows}));
}

std::uint64_t TinyBudget() { return 13 * 100; }

TEST_F(MachiningBaseShaft, GridLargerThanTheBudgetEndsThePlan) {
  const CEntityKey plan = Raster(true);
  const MemoryBudgetFunction previous = SetMemoryBudgetFunction(TinyBudget);
  const CString text = FailureText([&] { TestMachiningPlan eva(&db, plan, nullptr); });
  SetMemoryBudgetFunction(previous);
  EXPECT_EQ(text, LoadResourceString(MessageId::TaskHasBeenTerminatedDue));
}

TEST_F(MachiningBaseShaft, MarkerKeepsTheLowestPointOfEveryCell) {
  TestMachiningPlan eva(&db, Raster(true), nullptr);
  eva.HoldShaftGridCells();
  const BoxSetGrid& grid = eva.shaftGrid.grid;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(7.5f, 92.5f), y(17.5f, 72.5f), z(-5, 15);
  struct Segment {
    CVector3f a, b;
  };
  std::vector<Segment> segments;
  for (int i = 0; i < 40; ++i) segments.push_back({{x(random), y(random), z(random)}, {x(random), y(random), z(random)}});
  for (const Segment& s : segments) eva.shaftGridMarker.AddSegment(s.a, s.b);

  // Clip every segment to every cell's closed rectangle; its lowest point there is at one end of the piece.
  for (std::int32_t r = 0; r < grid.rows; ++r)
    for (std::int32_t c = 0; c < grid.columns; ++c) {
      const double x0 = grid.xBounds[c], x1 = grid.xBounds[c + 1], y0 = grid.yBounds[r], y1 = grid.yBounds[r + 1];
      double lowest = INFINITY;
      for (const Segment& s : segments) {
        double t0 = 0, t1 = 1;
        const double p[2] = {s.a.x, s.a.y}, d[2] = {double(s.b.x) - s.a.x, double(s.b.y) - s.a.y};
        const double lo[2] = {x0, y0}, hi[2] = {x1, y1};
        bool meets = true;
        for (int k = 0; k < 2 && meets; ++k) {
          if (d[k] == 0) {
            meets = p[k] >= lo[k] && p[k] <= hi[k];
            continue;
          }
          double u = (lo[k] - p[k]) / d[k], v = (hi[k] - p[k]) / d[k];
          if (u > v) std::swap(u, v);
          t0 = std::max(t0, u), t1 = std::min(t1, v);
          meets = t0 <= t1;
        }
        if (!meets) continue;
        const double dz = double(s.b.z) - s.a.z;
        lowest = std::min({lowest, s.a.z + t0 * dz, s.a.z + t1 * dz});
      }
      const ShaftGridCell& cell = eva.shaftGrid.Cell(c, r);
      SCOPED_TRACE(testing::Message() << c << ", " << r);
      ASSERT_EQ(cell.marked, std::isfinite(lowest));
      if (cell.marked) {
        EXPECT_NEAR(cell.z, lowest, 1e-3);
        EXPECT_GE(cell.x, x0 - 1e-3);
        EXPECT_LE(cell.x, x1 + 1e-3);
      }
    }
}

TEST_F(MachiningBaseShaft, ProfileListAboveTheBody) {
  struct Case {
    const char16_t* body;
    std::vector<double> expected;
  };
  // Passes above the model: the shaft keeps its one slice at radius 8 from 0 to 1. With a body of 0.5 the
  // slice top stands 0.5 above it at diameter 16 less twice the holder thickness and tolerance, or 16 itself.
  const Case cases[] = {{u"40", {12, 0}}, {u"0.5", {16, 0, 16, 0.5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.body).ToUtf8());
    const CEntityKey plan = Raster(true);
    Set(plan, ParameterId::ToolBodyLength, c.body);
    Set(plan, ParameterId::ToolFluteLength, u"0.4");
    EXPECT_EQ(ProfileOfAPassAboveTheModel(plan), c.expected);
  }
}

// The walk of one position hears the run's stop, on whichever thread measures it: a wide shaft over a large
// model walks for seconds from one position, and the workers measuring positions post no progress. The same
// walk without a stop narrows the profile.
TEST_F(MachiningBaseShaft, AStopRaisedWhileAPositionIsMeasuredEndsTheWalk) {
  struct CStoppedRun : CProgressStatus {
    bool IsStopRequested() override { return true; }
    void SetPercent(int, bool) noexcept override {}
  } stopped;
  const CEntityKey plan = Raster(true);
  TestMachiningPlan eva(&db, plan, nullptr);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.BuildMachiningBoxSet(boundaryBox, 7.0f, silent);
  // Below the model's top: the shaft meets the model in the cells around it.
  const CVector3f tip(50.0f, 45.0f, -10.0f);
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "running");
    ShaftProfileDropper profile = *eva.shaftDropper;
    profile.SetPosition(tip);
    bool terminated = false;
    // A thread of its own, whose first look at the stop reads the run at once.
    std::thread([&] {
      const CStopPollScope scope(stop ? &stopped : nullptr);
      try {
        MeasureShaftProfile(profile, *eva.model);
      } catch (const CPlanTerminationException&) {
        terminated = true;
      }
    }).join();
    EXPECT_EQ(terminated, stop);
    if (!stop) {
      EXPECT_LT(profile.SliceRadius(0), eva.shaftDropper->SliceRadius(0) + 1e-9);
      EXPECT_GT(profile.SliceCount(), 1);
    }
  }
}

// A boundary far larger than the model: only the cells within the shaft's widest radius of the model's box
// set are held, and the profile measured from them is the one the whole grid gives, with passes crossing the
// model, running beside it and far from it, and over the whole box.
TEST_F(MachiningBaseShaft, CellsHeldAroundTheModelGiveTheWholeGridsProfile) {
  CBox3f large;
  const CEntityKey plan = RasterOverALargeBoundary(large);
  Set(plan, ParameterId::ShaftProfileMinShaftRadius, u"2");
  Set(plan, ParameterId::ShaftProfileMaxShaftRadius, u"7");
  // A short body, so that the recorded list holds every slice.
  Set(plan, ParameterId::ToolBodyLength, u"0.5");
  Set(plan, ParameterId::ToolFluteLength, u"0.4");

  struct Segment {
    CVector3f a, b;
  };
  std::vector<Segment> segments = {{{-399, 0, -2}, {499, 100, 3}},  // across the whole box and the model
                                   {{105, -20, 1}, {108, 130, 4}},  // beside the model, within reach
                                   {{-350, -250, 0}, {-300, 400, 2}}, {{40, 45, -1}, {62, 58, 6}}};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> x(-420, 520), y(-320, 470), z(-3, 12);
  for (int i = 0; i < 30; ++i) segments.push_back({{x(random), y(random), z(random)}, {x(random), y(random), z(random)}});

  const auto profile = [&](bool whole, std::vector<ShaftGridCell>& marks, std::size_t& held) {
    TestMachiningPlan eva(&db, plan, nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.BuildMachiningBoxSet(large, 7.0f, silent);
    ShaftGrid& shaft = eva.shaftGrid;
    if (whole) {
      shaft.columns = {0, shaft.grid.columns};
      shaft.rows = {0, shaft.grid.rows};
      shaft.Hold();
    } else {
      eva.HoldShaftGridCells();
    }
    held = static_cast<std::size_t>(shaft.columns.count) * static_cast<std::size_t>(shaft.rows.count);
    for (const Segment& s : segments) eva.shaftGridMarker.AddSegment(s.a, s.b);
    marks.assign(static_cast<std::size_t>(shaft.grid.cellCount), ShaftGridCell{});
    for (std::int32_t r = shaft.rows.first; r < shaft.rows.first + shaft.rows.count; ++r)
      for (std::int32_t c = shaft.columns.first; c < shaft.columns.first + shaft.columns.count; ++c)
        marks[static_cast<std::size_t>(shaft.grid.CellOf(c, r))] = shaft.Cell(c, r);
    eva.ComputeShaftProfile(silent);
    return ToolDataOf(plan).shaftProfile.Elements();
  };
  std::vector<ShaftGridCell> wholeMarks, cutMarks;
  std::size_t wholeCells = 0, cutCells = 0;
  const std::vector<double> expected = profile(true, wholeMarks, wholeCells);
  const std::vector<double> cut = profile(false, cutMarks, cutCells);
  EXPECT_EQ(cut, expected);
  // The passes over and beside the model narrow the shaft: slices of several widths.
  ASSERT_GT(expected.size(), 6u);
  EXPECT_NE(expected[2], expected[expected.size() - 2]);
  EXPECT_LT(cutCells * 10, wholeCells);
  // A held cell keeps what the whole grid's cell keeps.
  std::size_t compared = 0;
  for (std::size_t k = 0; k < cutMarks.size(); ++k) {
    if (!cutMarks[k].marked) continue;
    ++compared;
    ASSERT_TRUE(wholeMarks[k].marked) << k;
    EXPECT_EQ(cutMarks[k].z, wholeMarks[k].z) << k;
    EXPECT_EQ(cutMarks[k].x, wholeMarks[k].x) << k;
    EXPECT_EQ(cutMarks[k].y, wholeMarks[k].y) << k;
  }
  EXPECT_GT(compared, 0u);
}

// Over a boundary far larger than its passes, the grid keeps cells only where a pass crossed it: a pass across
// the whole box of 900 x 750 (1,260 x 1,050 cells) lays out the tiles of 4 x 4 cells along its way, some 350,
// not the 83,000 of the window, and every cell it marks is found where the grid is read.
TEST_F(MachiningBaseShaft, APassLaysOutOnlyTheCellsAlongIt) {
  CBox3f large;
  const CEntityKey plan = RasterOverALargeBoundary(large);
  TestMachiningPlan eva(&db, plan, nullptr);
  eva.HoldShaftGridCells();
  const ShaftGrid& shaft = eva.shaftGrid;
  ASSERT_EQ(shaft.columns.count, shaft.grid.columns);
  const CVector3f a(-399, 0, -2), b(499, 100, 3);
  eva.shaftGridMarker.AddSegment(a, b);
  const std::int32_t crossedColumns = shaft.grid.columns * 898 / 906, crossedRows = shaft.grid.rows * 100 / 756;
  EXPECT_LE(shaft.TileCount(), static_cast<std::size_t>(crossedColumns / 4 + crossedRows / 4 + 4));
  EXPECT_GE(shaft.TileCount(), static_cast<std::size_t>(crossedColumns / 4));
  std::size_t marked = 0;
  shaft.ForEachMarked([&](std::int32_t c, std::int32_t r, const ShaftGridCell& cell) {
    ++marked;
    EXPECT_EQ(&cell, &shaft.Cell(c, r));
  });
  EXPECT_GE(marked, static_cast<std::size_t>(crossedColumns));
}

std::uint64_t budgetBytes = 0;
std::uint64_t SetBudget() { return budgetBytes; }

// The budget is charged what the grid lays out: 4 bytes a tile of the window for its index up front, and a tile's
// 16 cells as a pass first reaches it. The pass across the large box lays out some 350 tiles of the 83,000: a
// budget of the index and 400 tiles holds it, where the window's every cell at 13 bytes (17 MB) was charged up
// front; a budget of the index and 100 tiles ends the plan as the pass is marked, and half the index ends it up
// front.
TEST_F(MachiningBaseShaft, TheBudgetIsChargedTheTilesAPassLaysOut) {
  CBox3f large;
  const CEntityKey plan = RasterOverALargeBoundary(large);
  std::uint64_t columns = 0, rows = 0;
  {
    const TestMachiningPlan probe(&db, plan, nullptr);
    columns = static_cast<std::uint64_t>(probe.shaftGrid.grid.columns);
    rows = static_cast<std::uint64_t>(probe.shaftGrid.grid.rows);
  }
  const std::uint64_t index = 4 * ((columns + 3) / 4) * ((rows + 3) / 4), tile = 16 * sizeof(ShaftGridCell);
  const struct {
    const char* name;
    std::uint64_t budget;
    bool upFront, marked;
  } cases[] = {
      {"the index and 400 tiles", index + 400 * tile, true, true},
      {"the index and 100 tiles", index + 100 * tile, true, false},
      {"less than the index", index / 2, false, false},
  };
  const MemoryBudgetFunction previous = SetMemoryBudgetFunction(SetBudget);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    budgetBytes = c.budget;
    bool madeUpFront = false, marked = false;
    const CString text = FailureText([&] {
      TestMachiningPlan eva(&db, plan, nullptr);
      eva.HoldShaftGridCells();
      madeUpFront = true;
      ASSERT_EQ(static_cast<std::uint64_t>(eva.shaftGrid.columns.count), columns);
      ASSERT_EQ(static_cast<std::uint64_t>(eva.shaftGrid.rows.count), rows);
      eva.shaftGridMarker.AddSegment(CVector3f(-399, 0, -2), CVector3f(499, 100, 3));
      marked = true;
    });
    EXPECT_EQ(madeUpFront, c.upFront);
    EXPECT_EQ(marked, c.marked);
    if (!c.marked) EXPECT_EQ(text, LoadResourceString(MessageId::TaskHasBeenTerminatedDue));
  }
  SetMemoryBudgetFunction(previous);
}

// A linking plan's grid reaches as far as its leads: twice the wider horizontal lead plus the wider vertical
// one, or the core-roughing extension plus the vertical lead; one more on top.
TEST_F(MachiningBaseShaft, LinkingGridReachesOverTheLeads) {
  struct Case {
    std::int32_t type;
    float extension;
  };
  for (const Case c : {Case{kRasterLinking, 2 * 3 + 2.5f + 1}, Case{kCoreRoughingLinking, 4 + 2.5f + 1}}) {
    SCOPED_TRACE(c.type);
    TestMachiningPlan eva(&db, Linking(c.type, Raster(true)), nullptr);
    const BoxSetGrid& grid = eva.shaftGrid.grid;
    EXPECT_EQ(grid.xLo, 10 - c.extension);
    EXPECT_EQ(grid.xHi, 90 + c.extension);
    EXPECT_EQ(grid.yLo, 20 - c.extension);
    EXPECT_EQ(grid.yHi, 70 + c.extension);
  }
}

// A linking plan cutting with a thinner linker tool records every diameter wider by the difference.
TEST_F(MachiningBaseShaft, LinkingWidensTheProfileList) {
  struct Case {
    const char16_t* toolThickness;
    const char16_t* linkerThickness;
    const char16_t* body;
    std::vector<double> expected;
  };
  // The one slice at radius 8 from 0 to 1; clearance 2 x (0.5 + 1) = 3, so 16 - 3 or 16 + a, whichever wider.
  const Case cases[] = {{u"0", u"0", u"40", {12, 0}},
                        {u"0.5", u"-0.5", u"40", {12, 0}},
                        {u"0", u"0", u"0.5", {16, 0, 16, 0.5}},
                        {u"0.5", u"-0.5", u"0.5", {17, 0, 17, 0.5}},
                        {u"0", u"2", u"0.5", {14, 0, 14, 0.5}},
                        {u"0", u"4", u"0.5", {13, 0, 13, 0.5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.linkerThickness).ToUtf8() + " " + CString(c.body).ToUtf8());
    const CEntityKey plan = Linking(kRasterLinking, Raster(true));
    Set(plan, ParameterId::ToolThicknessZ, c.toolThickness);
    Set(plan, ParameterId::LinkerToolThickness, c.linkerThickness);
    Set(plan, ParameterId::ToolBodyLength, c.body);
    Set(plan, ParameterId::LinkerToolFluteLength, u"0.4");
    EXPECT_EQ(ProfileOfAPassAboveTheModel(plan), c.expected);
  }
}

}  // namespace
}  // namespace machining_base_test
