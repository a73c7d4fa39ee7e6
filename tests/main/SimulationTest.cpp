/*
 * Checks the cutting simulation from its parts up to a whole run: the cell size, the tool's height
 * table, the height grid, then a run that cuts a job's plans into that grid. Cells hold whole
 * numbers, 10000 to the millimetre, with 0 at the billet's top and cuts negative. Tests that cut a
 * grid directly call Reset and then SelectTool first; a run takes its tool from the plan's select
 * move instead. The run tests share one fixture, whose grid the run cuts and the test then reads.
 */
#include "simulation/Simulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/HeightGrid.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"

namespace {

// Tool 1: a 6 mm ball; tool 2: a 10 mm end mill.
void TwoTools(TToolOffsets& tools) {
  tools.SetCount(2);
  TToolData& ball = tools.GetItemData(1);
  ball.SetDiameter(6);
  ball.SetToolType(TCutterTypes::ctBallNose);
  TToolData& flat = tools.GetItemData(2);
  flat.SetDiameter(10);
  flat.SetToolType(TCutterTypes::ctEndMill);
}

// The lowest point of a ball of radius r whose centre runs R above the segment a-b at height z, brute force:
// r - sqrt(r^2 - d^2) above z at XY distance d from the segment, nothing beyond r.
double SweptBall(double x, double y, const TVector3f& a, const TVector3f& b, double r) {
  const double ux = b.X - a.X, uy = b.Y - a.Y;
  // The clamp to 0..1 gives the groove its round ends. The segment must have length in XY, or this
  // divides zero by zero, and must be level, as only a.Z is used below.
  const double t = std::clamp(((x - a.X) * ux + (y - a.Y) * uy) / (ux * ux + uy * uy), 0.0, 1.0);
  const double d = std::hypot(x - (a.X + t * ux), y - (a.Y + t * uy));
  if (d > r) return 0;
  return std::min(0.0, a.Z + r - std::sqrt(r * r - d * d));
}

TEST(SimulationCellSize, GrowsByTheRatioPast600000Cells) {
  EXPECT_DOUBLE_EQ(SimulationCellSize(0.1, 100, 50), 0.1);
  // 200 x 100 at 0.1 is 2000 * 1000 = 2000000 cells. The size grows by the full ratio, not its
  // square root, so at 0.333 about 600 * 300 = 180000 cells remain.
  EXPECT_NEAR(SimulationCellSize(0.1, 200, 100), 0.1 * 2000000 / 600000, 1e-12);
  EXPECT_NEAR(SimulationCellSize(0.1, 200, 100), 0.333, 5e-4);
}

TEST(SimulationTool, HeightTableOfBallAndFlatTools) {
  const TToolArray ball = BuildToolHeightTable(3, true, 0.5);
  // One quadrant about the tool's axis: 3 / 0.5 = 6 steps plus the centre makes 7. [6][0] lies on
  // the rim, where the ball stands 3 mm above its tip; [6][6] is 4.24 from the axis, beyond the
  // radius, and holds the marker -10000.
  ASSERT_EQ(ball.size(), 7u);
  ASSERT_EQ(ball[0].size(), 7u);
  EXPECT_EQ(ball[0][0], 0);
  EXPECT_EQ(ball[6][0], 30000);
  EXPECT_EQ(ball[0][6], 30000);
  EXPECT_EQ(ball[6][6], -10000);
  EXPECT_EQ(ball[3][4], HeightUnits(3 - std::sqrt(9 - 6.25)));  // d = 2.5
  const TToolArray flat = BuildToolHeightTable(3, false, 0.5);
  EXPECT_EQ(flat[6][0], 0);
  EXPECT_EQ(flat[5][4], -10000);
}

TEST(SimulationTool, ToolTableEntryWithFallbacks) {
  TToolOffsets tools;
  TwoTools(tools);
  const TSimTool ball = SimToolFromTable(tools, 1);
  EXPECT_EQ(ball.Radius, 3);
  EXPECT_TRUE(ball.BallNose);
  // Zero and negative sizes both bring in the fallbacks, while the tool type still comes from the
  // entry.
  tools.GetItemData(2).SetDiameter(0);
  tools.GetItemData(2).SetFluteLength(0);
  tools.GetItemData(2).SetLength(-1);
  const TSimTool fallback = SimToolFromTable(tools, 2);
  EXPECT_EQ(fallback.Radius, 3.175);
  EXPECT_FALSE(fallback.BallNose);
  EXPECT_EQ(fallback.FluteLength, 25);
  EXPECT_EQ(fallback.ShankLength, 25);
  const TSimToolShape flat = ShapeSimTool({3, false, 30, 60});
  EXPECT_EQ(flat.FluteHeight, 23);
  EXPECT_EQ(flat.FluteY, 8.5);
  EXPECT_EQ(flat.ShaftY, 41.5);
}

// Straight cuts with a 6 mm ball lower the cells to the swept ball's profile, checked at every cell.
TEST(SimulationGrid, StraightCutsLowerCellsToTheBallProfile) {
  const struct {
    TVector3f from, to;
  } cases[] = {{{5, 10, -2}, {35, 10, -2}}, {{20, 2, -1.3f}, {20, 18, -1.3f}}, {{12.4f, 7.8f, -0.7f}, {31.6f, 7.8f, -0.7f}}};
  for (const auto& c : cases) {
    TSimulationGrid grid;
    grid.Reset(0.2, 40, 20, 10);
    grid.SelectTool({3, true, 25, 25});
    EXPECT_GT(grid.SimulateCut(c.from, c.to), 0);
    // The count is the index of the last cell, so the loops include it: 40 / 0.2 gives 200 and the
    // cells run from 0 to 200.
    for (int i = 0; i <= grid.CountX(); ++i)
      for (int j = 0; j <= grid.CountY(); ++j) {
        const double expected = SweptBall(i * 0.2, j * 0.2, c.from, c.to, 3);
        ASSERT_NEAR(grid.Cell(i, j) / 10000.0, expected, 0.0001) << c.from.X << " " << i << " " << j;
      }
  }
}

TEST(SimulationGrid, CellsStartAtTheBaseAndStayInside) {
  TSimulationGrid grid;
  grid.Reset(0.5, 10, 5, 20, -1);
  EXPECT_EQ(grid.CountX(), 20);
  EXPECT_EQ(grid.Cell(19, 9), -10000);
  // Index 20 lies on the billet's edge at X = 10 and stays at 0, although the cells inside start
  // at the base of -1 mm.
  EXPECT_EQ(grid.Cell(20, 9), 0);
  grid.SelectTool({3, true, 25, 25});
  grid.StampTool(0, 0, -5);  // a stamp at the corner lowers only cells inside
  EXPECT_EQ(grid.Cell(0, 0), -50000);
  double z;
  EXPECT_FALSE(grid.HeightAt(-0.3, 0, z));
  const TSimulationGrid::TSample outside = grid.Sample(-1, 2);
  EXPECT_EQ(outside.Z, -20);
  // (1, 1) is 1.41 from the stamp's axis, where the ball reaches -5 + 3 - sqrt(9 - 2) = -4.65,
  // below the base of -1.
  EXPECT_TRUE(grid.Sample(1, 1).Removed);
  EXPECT_FALSE(grid.Sample(0, 1).Removed);  // on the billet's edge
  const TSimulationGrid::TSampling s = grid.Sampling();
  EXPECT_EQ(s.MinX, -1);
  EXPECT_EQ(s.MaxX, 11);
  EXPECT_EQ(s.MinY, -0.5);
  EXPECT_EQ(s.MaxY, 6);
}

TEST(SimulationGrid, ShortMoveStampsOnlyItsEnds) {
  TSimulationGrid grid;
  grid.Reset(0.5, 20, 20, 10);
  grid.SelectTool({3, true, 25, 25});
  // The move is shorter than a 0.5 cell, so the cut reports 0, yet cell 20, at 20 * 0.5 = 10 mm,
  // is at full depth.
  EXPECT_EQ(grid.SimulateCut({10, 10, -1}, {10.2f, 10, -1}), 0);
  EXPECT_EQ(grid.Cell(20, 20), -10000);
  EXPECT_EQ(grid.SimulateCut({10, 10, -1}, {10, 10, -1}), 0);
}

class SimulationRun : public ::testing::Test {
protected:
  SimulationRun() {
    TwoTools(tools);
    grid.Reset(0.2, 60, 40, 20);
  }
  // A plan: select the tool, move to the start above the billet, plunge, cut along X, retract.
  void AddPlan(TStatus status, int tool, float y, float depth) {
    // Items count from 1, so after growing the new plan is the one at Count().
    plans.SetCount(plans.Count() + 1);
    TMachiningData& plan = plans.GetItemData(plans.Count());
    plan.Status = status;
    // A select move carries the tool's number in X.
    plan.AddMove({static_cast<float>(tool), 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
    plan.AddMove({10, y, 5}, {}, {}, TCNCMoveType::cncRapid);
    plan.AddMove({10, y, depth}, {}, {}, TCNCMoveType::cncZFeed);
    plan.AddMove({50, y, depth}, {}, {}, TCNCMoveType::cncContourMove);
    plan.AddMove({50, y, 5}, {}, {}, TCNCMoveType::cncRapid);
  }
  double Height(double x, double y) const {
    // Should HeightAt fail and leave z alone, 99 comes back and matches no expected height.
    double z = 99;
    grid.HeightAt(x, y, z);
    return z;
  }
  TToolOffsets tools;
  TSimulationGrid grid;
  TMachiningList plans;
};

TEST_F(SimulationRun, OnlyEnabledPlansAreSimulated) {
  AddPlan(TStatus::stReCalculate, 1, 10, -2);
  AddPlan(TStatus::stDisabled, 1, 20, -2);
  TSimulationRun run(grid, tools);
  // Neither status counts as enabled, so Start refuses; the same run can be started once an
  // enabled plan is added.
  EXPECT_FALSE(run.Start(plans, 0.3));
  AddPlan(TStatus::stEnabled, 2, 30, -1.5);
  ASSERT_TRUE(run.Start(plans, 0.3));
  while (run.RunSlice() != TSimulationRun::TSlice::Finished) {
  }
  EXPECT_TRUE(run.Simulated());
  EXPECT_FALSE(run.Running());
  EXPECT_EQ(Height(30, 10), 0);
  EXPECT_EQ(Height(30, 20), 0);
  EXPECT_NEAR(Height(30, 30), -1.5, 1e-9);
  EXPECT_NEAR(Height(30, 34.8), -1.5, 1e-9);  // the 10 mm end mill's flat bottom
  EXPECT_EQ(Height(30, 35.2), 0);
  EXPECT_EQ(grid.Tool().Radius, 5);
  // Taking the flag clears it, so the second call gives false.
  EXPECT_TRUE(run.TakeGridChanged());
  EXPECT_FALSE(run.TakeGridChanged());
  EXPECT_EQ(run.ToolPoint(), (TVector3f{50, 30, 5}));
}

TEST_F(SimulationRun, SlicesEndAtRefreshPausesAndStop) {
  // 30 moves: the first refreshes at once (the count starts at 200), then with turbo off every 11th.
  plans.SetCount(1);
  TMachiningData& plan = plans.GetItemData(1);
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  for (int k = 0; k < 30; ++k) plan.AddMove({10 + k * 0.5f, 10, -1}, {}, {}, TCNCMoveType::cncContourMove);
  TSimulationRun run(grid, tools);
  run.SetTurbo(false);
  run.SetSpeed(1);
  ASSERT_TRUE(run.Start(plans, 0.3));
  EXPECT_EQ(run.RunSlice(), TSimulationRun::TSlice::Refresh);
  EXPECT_EQ(run.ToolPoint(), (TVector3f{10, 10, -1}));
  EXPECT_EQ(run.RunSlice(), TSimulationRun::TSlice::Refresh);
  EXPECT_EQ(run.ToolPoint(), (TVector3f{15.5f, 10, -1}));  // 11 moves on
  run.SetPaused(true);
  EXPECT_EQ(run.RunSlice(), TSimulationRun::TSlice::Paused);
  EXPECT_EQ(run.ToolPoint(), (TVector3f{15.5f, 10, -1}));
  run.SetEscapeHeld(true);  // move by move
  EXPECT_EQ(run.RunSlice(), TSimulationRun::TSlice::Paused);
  // While paused, a slice with Escape held does one move: 15.5 + 0.5 = 16.
  EXPECT_EQ(run.ToolPoint(), (TVector3f{16, 10, -1}));
  run.SetEscapeHeld(false);
  run.SetPaused(false);
  run.Stop();
  EXPECT_EQ(run.RunSlice(), TSimulationRun::TSlice::Finished);
  EXPECT_TRUE(run.Simulated());
  // At depth 1 the ball cuts sqrt(9 - 4) = 2.24 to each side, so from X 16 it reaches 18.24 and X
  // 20 is untouched.
  EXPECT_EQ(Height(20, 10), 0);  // the stopped run cut no further
  EXPECT_LT(Height(16, 10), -0.99);
}

TEST_F(SimulationRun, PositionsWithoutAPlaceAreNotCutButBecomeThePoint) {
  plans.SetCount(1);
  TMachiningData& plan = plans.GetItemData(1);
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  plan.AddMove({10, 10, -1}, {}, {}, TCNCMoveType::cncRapid);
  plan.AddMove({100000, 10, -1}, {}, {}, TCNCMoveType::cncRapid);
  plan.AddMove({30, 10, -1}, {}, {}, TCNCMoveType::cncContourMove);
  plan.AddMove({40, 10, -1}, {}, {}, TCNCMoveType::cncContourMove);
  TSimulationRun run(grid, tools);
  ASSERT_TRUE(run.Start(plans, 0.3));
  while (run.RunSlice() != TSimulationRun::TSlice::Finished) {
  }
  // Were the far position simply dropped, the next cut would start from X 10 and lower X 20.
  EXPECT_EQ(Height(20, 10), 0);
  EXPECT_NEAR(Height(35, 10), -1, 1e-9);
}

TEST_F(SimulationRun, ArcsAreCutAlongTheirPoints) {
  plans.SetCount(1);
  TMachiningData& plan = plans.GetItemData(1);
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  plan.AddMove({40, 20, -1}, {}, {}, TCNCMoveType::cncRapid);
  plan.AddMove({20, 20, -1}, {30, 20, -1}, {0, 0, 1}, TCNCMoveType::cncContourArc);  // half circle through y = 30
  TSimulationRun run(grid, tools);
  ASSERT_TRUE(run.Start(plans, 0.3));
  while (run.RunSlice() != TSimulationRun::TSlice::Finished) {
  }
  EXPECT_NEAR(Height(30, 30), -1, 0.01);
  // A straight cut from X 40 to X 20 would pass right through this point.
  EXPECT_EQ(Height(30, 20), 0);  // the centre stays
}

}  // namespace
