// The net's life: its weave over the machining boundaries, the precision guard of a run, the first stage's
// grid of corner drops with its busy and quiet cells, stop requests and the release of its memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Machining/ToolBoxFixtures.h"
#include "PencilNetFixtures.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"

namespace {

// A plan machining within the square [0, side]^2 over the plane z = 0.5 x.
class SquarePlan : public CPencilNetPlan {
public:
  explicit SquarePlan(double side) {
    paths.AddChain({{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}, {0, 0, 0}});
    set = paths.MakeSet(true, true, true);
  }
  ToolBoxSet& PencilBoundaries() override { return *set; }
  const CCutterShape& PencilCutter() const override { return cutter; }
  const CCutterShape& ProbeCutter() const override { return cutter; }
  CDropCutterQuery ProbeCutterAt(double x, double y) override { return CDropCutterQuery(x, y, 0.0, cutter); }
  bool PencilPointWithinLimits(const CPencilPoint&) override { return true; }
  bool PencilSampleWithinLimits(const CPencilSample&) override { return true; }
  CPencilPoint DropPencilPoint(double x, double y) override {
    ++drops;
    CPencilPoint p;
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    p.z = static_cast<float>(0.5 * x);
    return p;
  }
  toolbox_test::RawPaths paths;
  std::unique_ptr<ToolBoxSetRaw> set;
  CCutterShape cutter{3.0, 3.0};
  int drops = 0;
};

// Follows the stages a run opens and asks it to stop once the chosen one is open.
class StageStatus : public CProgressStatus {
public:
  explicit StageStatus(int stopIn = 0) : stopIn_(stopIn) {}
  bool IsStopRequested() override { return stopping_; }
  void SetPercent(int, bool) noexcept override {}
  void StageOpened(const CProgressScope&, const CProgressScope&, int id) noexcept override {
    stages.push_back(id);
    if (id == stopIn_) stopping_ = true;
  }
  std::vector<int> stages;

private:
  int stopIn_;
  bool stopping_ = false;
};

CString FailureText(const std::function<void()>& f) {
  try {
    f();
  } catch (const CException& e) {
    return e.Text();
  }
  return u"(no failure)";
}

const CString kGuardFailure = CExceptionSourceLocation("fullpennet", 315, MessageId::GenericAlgorithmFailure).Text();

TEST(PencilNetBuildTest, TheWeaveReachesPastTheBoundariesWithFibresAtMostACellApart) {
  const struct {
    float cellSize, offset;
  } cases[] = {{3.5f, 0.0f}, {2.0f, 1.5f}, {2.0f, -3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    SquarePlan plan(20.0);
    CPencilNet net;
    net.Build(c.cellSize, c.offset, &plan, 0.25, 0.01);
    EXPECT_EQ(net.plan, &plan);
    EXPECT_EQ(net.overthickness, 0.25);
    EXPECT_EQ(net.minHorizontalStep, 0.01);
    const float reach = c.cellSize + std::max(c.cellSize + c.offset, 0.0f);
    for (int f = 0; f < 2; ++f) {
      const CWeaveFibreSet& family = net.weave.families[f];
      EXPECT_NEAR(family.spreadLo, -reach, 1e-4);
      EXPECT_NEAR(family.spreadHi, 20.0f + reach, 1e-4);
      for (int i = 1; i < family.count; ++i)
        EXPECT_LE(family.GetFibreCoordinate(i) - family.GetFibreCoordinate(i - 1), c.cellSize * (1 + 1e-6f));
    }
    EXPECT_EQ(net.root.box.x0, net.weave.families[0].spreadLo);
    EXPECT_EQ(net.root.box.x1, net.weave.families[0].spreadHi);
    EXPECT_EQ(net.root.box.y0, net.weave.families[1].spreadLo);
    EXPECT_EQ(net.root.box.y1, net.weave.families[1].spreadHi);
    EXPECT_EQ(net.root.cell.kind, CPencilCell::Root);
    EXPECT_TRUE(net.gridCells.empty());
    EXPECT_EQ(plan.drops, 0);
  }
}

TEST(PencilNetRunTest, ThePrecisionGuardNeedsTheSmallerStepToSurviveAtThreeTimesTheLargestCoordinate) {
  const CCutterShape ball(3.0, 3.0);
  const struct {
    const char* name;
    float extent;
    double first, second;
    bool passes;
  } cases[] = {
      {"zero in the first", 100.0f, 0.0, 0.01, false},
      {"negative in the second", 100.0f, 0.01, -0.001, false},
      {"swallowed by large coordinates", 1e7f, 0.01, 0.01, false},
      {"0.01 and 0.001 within 1000", 1000.0f, 0.01, 0.001, true},
      {"the second may be the larger", 1000.0f, 0.001, 0.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SquarePlan plan(10.0);
    CPencilNet net;
    net.plan = &plan;
    // The weave of a small square with the root box of a large grid: the guard reads the box alone.
    net.weave.ConstructOverBox(*plan.set, 1.0f, 1.0f);
    net.root.box = {-c.extent, c.extent, -c.extent, c.extent};
    const CPencilBiTangentCriteria first(c.first, -1.0, 2.5, 0.35, 2.0, ball, -1.0, -1.0);
    const CStepCriteria second(c.second, 0.01, 2.5, 0.35, 2.0, ball);
    StageStatus status;
    CTimerCategory category(CTimerCategory::kPrimaryNameId);
    CProgressScope progress(&status, category);
    bool ran = false;
    const CString failure = FailureText([&] { ran = net.Run(first, &second, progress); });
    if (c.passes) {
      EXPECT_EQ(failure, CString(u"(no failure)"));
      EXPECT_TRUE(ran);
      // The chains end in the net's list.
      for (const CPencilGridCell& g : net.gridCells) EXPECT_TRUE(g.chains.empty());
      // The three stages in order; the subdivision opens stages of its own name for rows and cells.
      ASSERT_GE(status.stages.size(), 3u);
      EXPECT_EQ(std::vector<int>(status.stages.begin(), status.stages.begin() + 3), (std::vector<int>{39020, 39021, 39022}));
      for (size_t k = 3; k < status.stages.size(); ++k) EXPECT_EQ(status.stages[k], 39022);
    } else {
      EXPECT_EQ(failure, kGuardFailure);
      EXPECT_TRUE(status.stages.empty());
      EXPECT_TRUE(net.gridCells.empty());
      EXPECT_EQ(plan.drops, 0);
    }
  }
}

// A weave of 5 x 5 fibres at 0, 1, .., 4, every fibre covered whole but for the gap the test cuts.
CWeaveInterval Span(float lo, float hi) {
  CWeaveInterval span;
  span.lo = lo;
  span.hi = hi;
  return span;
}

void FiveByFive(CPencilNet& net, SquarePlan& plan, float gapLo, float gapHi) {
  net.plan = &plan;
  for (int f = 0; f < 2; ++f) net.weave.families[f].LayoutFibres({0.0f, 4.0f}, 1.5f, {0.0f, 4.0f}, static_cast<uint8_t>(f));
  for (int f = 0; f < 2; ++f)
    for (int i = 0; i < 5; ++i) {
      CWeaveFibre& fibre = net.weave.families[f][i];
      // Fibre X = 2 has a gap between gapLo and gapHi along Y.
      if (f == 0 && i == 2 && gapLo < gapHi) {
        fibre.intervals.push_back(Span(0.0f, gapLo));
        fibre.intervals.push_back(Span(gapHi, 4.0f));
      } else {
        fibre.intervals.push_back(Span(0.0f, 4.0f));
      }
    }
}

TEST(PencilInitialCornersTest, FiveFibresEachWayMakeSixBySixCellsAnd25Corners) {
  SquarePlan plan(4.0);
  CPencilNet net;
  FiveByFive(net, plan, 0.0f, 0.0f);
  CProgressScope silent = CProgressScope::ConstructSilent();
  net.InitialCorners(silent);
  ASSERT_EQ(net.columns, 6);
  ASSERT_EQ(net.rows, 6);
  ASSERT_EQ(net.gridCells.size(), 36u);
  EXPECT_EQ(plan.drops, 25);
  int shared = 0;
  for (const CPencilPoint* p = net.root.points; p; p = p->link) {
    ++shared;
    EXPECT_EQ(p->z, 0.5f * p->x);
  }
  EXPECT_EQ(shared, 25);

  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << "cell " << i << ", " << j);
      const CPencilGridCell& g = net.GridCell(i, j);
      const CPencilCell& q = g.cell;
      EXPECT_EQ(q.gridCell, &g);
      EXPECT_EQ(q.parent, &net.root.cell);
      EXPECT_EQ(q.id, -1);
      // Every fibre is covered whole: every cell is quiet.
      EXPECT_EQ(q.kind, CPencilCell::Quiet);
      EXPECT_EQ(g.box.x0, static_cast<float>(std::max(i - 1, 0)));
      EXPECT_EQ(g.box.x1, static_cast<float>(std::min(i, 4)));
      EXPECT_EQ(g.box.y0, static_cast<float>(std::max(j - 1, 0)));
      EXPECT_EQ(g.box.y1, static_cast<float>(std::min(j, 4)));
      // The corners lie at the box's corners and are the neighbours' shared points.
      const CPencilPoint* ur = q.corners[CPencilCell::kUpperRight];
      ASSERT_EQ(ur != nullptr, i < 5 && j < 5);
      if (ur) {
        EXPECT_EQ(ur->x, g.box.x1);
        EXPECT_EQ(ur->y, g.box.y1);
      }
      if (j > 0) {
        EXPECT_EQ(q.corners[CPencilCell::kLowerRight], net.GridCell(i, j - 1).cell.corners[CPencilCell::kUpperRight]);
        EXPECT_EQ(q.corners[CPencilCell::kLowerLeft], net.GridCell(i, j - 1).cell.corners[CPencilCell::kUpperLeft]);
      } else {
        EXPECT_EQ(q.corners[CPencilCell::kLowerRight], nullptr);
        EXPECT_EQ(q.corners[CPencilCell::kLowerLeft], nullptr);
      }
      EXPECT_EQ(q.corners[CPencilCell::kUpperLeft],
                i > 0 ? net.GridCell(i - 1, j).cell.corners[CPencilCell::kUpperRight] : nullptr);
      EXPECT_EQ(q.neighbours[CPencilCell::kBelow], j > 0 ? &net.GridCell(i, j - 1).cell : nullptr);
      EXPECT_EQ(q.neighbours[CPencilCell::kRight], i < 5 ? &net.GridCell(i + 1, j).cell : nullptr);
      EXPECT_EQ(q.neighbours[CPencilCell::kAbove], j < 5 ? &net.GridCell(i, j + 1).cell : nullptr);
      EXPECT_EQ(q.neighbours[CPencilCell::kLeft], i > 0 ? &net.GridCell(i - 1, j).cell : nullptr);
    }
  // Cell (0, 0) has only its upper-right corner, at the first crossing; cell (5, 5) only its lower-left one,
  // at the last.
  const CPencilCell& first = net.GridCell(0, 0).cell;
  EXPECT_EQ(first.corners[CPencilCell::kUpperRight]->x, 0.0f);
  EXPECT_EQ(first.corners[CPencilCell::kUpperRight]->y, 0.0f);
  EXPECT_EQ(first.corners[CPencilCell::kUpperLeft], nullptr);
  const CPencilCell& last = net.GridCell(5, 5).cell;
  ASSERT_NE(last.corners[CPencilCell::kLowerLeft], nullptr);
  EXPECT_EQ(last.corners[CPencilCell::kLowerLeft]->x, 4.0f);
  EXPECT_EQ(last.corners[CPencilCell::kLowerLeft]->y, 4.0f);
  for (int k : {CPencilCell::kLowerRight, CPencilCell::kUpperRight, CPencilCell::kUpperLeft})
    EXPECT_EQ(last.corners[k], nullptr);
}

TEST(PencilInitialCornersTest, ACellIsBusyWhenASideLeavesItsFibresInterval) {
  // Fibre X = 2 is open over Y in (1.5, 2.5): the cells on either side of it in rows 2 and 3 are busy.
  SquarePlan plan(4.0);
  CPencilNet net;
  FiveByFive(net, plan, 1.5f, 2.5f);
  CProgressScope silent = CProgressScope::ConstructSilent();
  net.InitialCorners(silent);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << "cell " << i << ", " << j);
      const bool busy = (i == 2 || i == 3) && (j == 2 || j == 3);
      EXPECT_EQ(net.GridCell(i, j).cell.kind, busy ? CPencilCell::Busy : CPencilCell::Quiet);
    }
  // A gap on a border column leaves the border cells quiet: only interior cells are ever busy.
  SquarePlan other(4.0);
  CPencilNet open;
  FiveByFive(open, other, 0.0f, 0.0f);
  open.weave.families[1][0].intervals.clear();
  open.weave.families[1][4].intervals.clear();
  open.InitialCorners(silent);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << "cell " << i << ", " << j);
      const bool interior = 0 < i && i < 5 && 0 < j && j < 5;
      EXPECT_EQ(open.GridCell(i, j).cell.kind,
                interior && (j == 1 || j == 4) ? CPencilCell::Busy : CPencilCell::Quiet);
    }
}

TEST(PencilNetRunTest, CellsInsideTheBoundariesAreBusyAndCellsWhollyOutsideQuiet) {
  SquarePlan plan(20.0);
  CPencilNet net;
  net.Build(2.0f, 0.0f, &plan, 0.0, -1.0);
  CProgressScope silent = CProgressScope::ConstructSilent();
  net.InitialCorners(silent);
  ASSERT_GT(net.columns, 2);
  int busy = 0;
  for (int j = 0; j < net.rows; ++j)
    for (int i = 0; i < net.columns; ++i) {
      const CPencilGridCell& g = net.GridCell(i, j);
      const bool inside = g.box.x1 > 0.0f && g.box.x0 < 20.0f && g.box.y1 > 0.0f && g.box.y0 < 20.0f;
      const bool outside = g.box.x1 < -1e-3f || g.box.x0 > 20.001f || g.box.y1 < -1e-3f || g.box.y0 > 20.001f;
      const bool border = i == 0 || j == 0 || i == net.columns - 1 || j == net.rows - 1;
      if (g.cell.kind == CPencilCell::Busy) ++busy;
      const int expected = border || outside ? CPencilCell::Quiet : (inside ? CPencilCell::Busy : g.cell.kind);
      EXPECT_EQ(g.cell.kind, expected) << i << ", " << j;
    }
  EXPECT_GT(busy, 0);
  EXPECT_EQ(plan.drops, net.weave.families[0].count * net.weave.families[1].count);
}

TEST(PencilNetRunTest, AStopRequestInTheFirstStageEndsTheRunAndTheNetIsReleasedClean) {
  SquarePlan plan(20.0);
  CPencilNet net;
  net.Build(2.0f, 0.0f, &plan, 0.0, -1.0);
  const CCutterShape ball(3.0, 3.0);
  const CPencilBiTangentCriteria first(0.01, -1.0, 2.5, 0.35, 2.0, ball, -1.0, -1.0);
  StageStatus status(39020);
  CTimerCategory category(CTimerCategory::kPrimaryNameId);
  CProgressScope progress(&status, category);
  EXPECT_THROW(net.Run(first, nullptr, progress), CPlanTerminationException);
  EXPECT_EQ(status.stages, std::vector<int>{39020});
  // Stopped at the first row's report: one row of crossings dropped.
  EXPECT_EQ(plan.drops, net.weave.families[0].count);
  net.Release();
  EXPECT_TRUE(net.gridCells.empty());
  EXPECT_TRUE(net.pointBlocks.empty());
  EXPECT_TRUE(net.pairBlocks.empty());
}

// The square over a V-groove along Y at x = 7.3, whose contacts jump from one wall to the other.
class GrooveSquarePlan : public SquarePlan {
public:
  GrooveSquarePlan() : SquarePlan(20.0) {}
  CPencilPoint DropPencilPoint(double x, double y) override {
    ++drops;
    return groove.Drop(cutter, x, y);
  }
  pencil_testing::GroovePlan groove{7.3, 1.0, 3.0, 0.0};
};

TEST(PencilNetRunTest, AStopRequestInAnyStageEndsTheRunAndTheNetIsReleasedClean) {
  const CCutterShape ball(3.0, 3.0);
  const CPencilBiTangentCriteria first(0.01, -1.0, 2.5, 0.35, 2.0, ball, -1.0, -1.0);
  const CStepCriteria second(0.01, 0.01, 2.5, 0.35, 2.0, ball);
  const struct {
    int stage;
    std::vector<int> opened;
  } cases[] = {
      {39020, {39020}},
      {39021, {39020, 39021}},
      {39022, {39020, 39021, 39022}},
      {0, {39020, 39021, 39022}},  // no stop: the run reaches its chains
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    GrooveSquarePlan plan;
    CPencilNet net;
    net.Build(2.0f, 0.0f, &plan, 0.0, -1.0);
    StageStatus status(c.stage);
    CTimerCategory category(CTimerCategory::kPrimaryNameId);
    CProgressScope progress(&status, category);
    if (c.stage != 0) {
      EXPECT_THROW(net.Run(first, &second, progress), CPlanTerminationException);
    } else {
      EXPECT_TRUE(net.Run(first, &second, progress));
      EXPECT_FALSE(net.Chains().empty());
    }
    // The subdivision opens a stage of its id for every row.
    std::vector<int> opened = status.stages;
    opened.erase(std::unique(opened.begin(), opened.end()), opened.end());
    EXPECT_EQ(opened, c.opened);
    net.Release();
    EXPECT_TRUE(net.gridCells.empty());
    EXPECT_TRUE(net.pointBlocks.empty());
    EXPECT_TRUE(net.pairBlocks.empty());
  }
}

}  // namespace
