// The grid's tolerance refinement: which middles a cell asks for, the budget and the three passes (values
// found are always merged), cells without all four nodes, the large-cell tolerance and surfaces that evaluate
// to not-a-number.

#include <gtest/gtest.h>

#include <cmath>

#include "ClosedFormSurfaces.h"
#include "NetFixtures.h"
#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"
#include "Tessellation/TessellationClasses.h"

using namespace surface_testing;

namespace {

std::unique_ptr<ClosedFormSurface> Height(std::function<double(double, double)> z) {
  return std::make_unique<ClosedFormSurface>(CInterval{0, 1}, CInterval{0, 1},
                                             [z](double u, double v) { return CVector3d(u, v, z(u, v)); });
}

class GridRefinementTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTessellationEntityClasses(); }

  // A structure on one cell of [0, 1]² (or the given grid), its nodes and patch built.
  std::unique_ptr<CTessTrimSurfaceStructure> Structure(EvaSurface& surface, double tolerance, int budget,
                                                       std::vector<double> grid = {0, 1}) {
    CTrimSurfaceSettings settings;
    settings.tolerance = tolerance;
    settings.maxInsertions = budget;
    auto s = std::make_unique<CTessTrimSurfaceStructure>(db.get(), MakeHandNet(db.get(), FullNet(grid, grid)),
                                                         settings, surface);
    s->ExtractGrid(-1.0);
    s->BuildUntrimmedGrid();
    return s;
  }
  static std::vector<double> Values(const TrimArray<double>& a) { return {a.begin(), a.end()}; }

  LoggedDatabase db;
};

}  // namespace

TEST_F(GridRefinementTest, PlaneInsertsNothing) {
  auto plane = Height([](double u, double v) { return 0.3 * u + 0.2 * v; });
  auto s = Structure(*plane, 0.01, 100);
  bool flag = false;
  EXPECT_TRUE(s->RefineGrid(flag));
  EXPECT_EQ(Values(s->uGridValues), (std::vector<double>{0, 1}));
  EXPECT_EQ(db.CountContaining("Too many insertions"), 0);
}

TEST_F(GridRefinementTest, CellsAskForTheMiddlesTheyNeed) {
  struct Case {
    std::function<double(double, double)> z;
    std::vector<double> u, v;
  };
  const Case cases[] = {
      {[](double u, double) { return u * (1 - u); }, {0, 0.5, 1}, {0, 1}},
      {[](double, double v) { return v * (1 - v); }, {0, 1}, {0, 0.5, 1}},
      {[](double u, double v) { return 0.6 * (u * (1 - u) + v * (1 - v)); }, {0, 0.5, 1}, {0, 0.5, 1}},
  };
  for (const Case& c : cases) {
    auto surface = Height(c.z);
    auto s = Structure(*surface, 0.1, 100);
    bool flag = false;
    EXPECT_FALSE(s->RefineGrid(flag));
    EXPECT_EQ(Values(s->uGridValues), c.u);
    EXPECT_EQ(Values(s->vGridValues), c.v);
    EXPECT_EQ(s->uSnapTolerance, -1.0);
  }
  EXPECT_EQ(db.CountContaining("Too many insertions"), 0);
}

TEST_F(GridRefinementTest, BudgetOrPassesRunningOutWarnAndMergeEverything) {
  struct Case {
    int budget;
    double tolerance;
    std::size_t atLeast;  // grid values in u afterwards
  };
  // Budget 1 runs out in the first pass, 3 in the second; with a tiny tolerance the third pass still adds.
  for (const Case& c : {Case{1, 0.1, 3}, Case{3, 0.001, 3}, Case{100000, 1e-6, 9}}) {
    db.lines.Clear();
    auto surface = Height([](double u, double v) { return u * (1 - u) + v * (1 - v); });
    auto s = Structure(*surface, c.tolerance, c.budget);
    bool flag = true;
    EXPECT_FALSE(s->RefineGrid(flag)) << c.budget;
    EXPECT_FALSE(flag);
    EXPECT_GE(s->uGridValues.size(), c.atLeast) << c.budget;
    EXPECT_EQ(db.CountContaining("Too many insertions or too many loops of insertions"), 1) << c.budget;
  }
}

// A closed cylinder of 16 columns and 250 rows whose columns each need their middle: every cell of a column
// asks for it, but only the new value costs, so a budget of 2000 refines all 16 columns without a warning.
TEST_F(GridRefinementTest, OnlyNewValuesSpendTheBudget) {
  ClosedFormSurface cylinder({0, 1}, {0, 10}, [](double u, double v) {
    return CVector3d(5 * std::cos(2 * kPi * u), 5 * std::sin(2 * kPi * u), v);
  });
  std::vector<double> u, v;
  for (int i = 0; i <= 16; ++i) u.push_back(i / 16.0);
  for (int j = 0; j <= 250; ++j) v.push_back(j / 25.0);
  CTrimSurfaceSettings settings;
  settings.tolerance = 0.05;  // 16 columns leave 0.096 of the cylinder, 32 columns 0.024
  settings.maxInsertions = 2000;
  HandNet net;
  net.u = net.uLines = u;
  net.v = v;
  net.vLines = {0, 10};
  auto s = std::make_unique<CTessTrimSurfaceStructure>(db.get(), MakeHandNet(db.get(), net), settings, cylinder);
  s->ExtractGrid(-1.0);
  s->BuildUntrimmedGrid();
  bool flag = false;
  EXPECT_FALSE(s->RefineGrid(flag));
  EXPECT_EQ(s->uGridValues.size(), 33u);
  EXPECT_EQ(s->vGridValues.size(), 251u);
  EXPECT_EQ(db.CountContaining("Too many insertions"), 0);
}

TEST_F(GridRefinementTest, ZeroBudgetTurnsRefinementOff) {
  auto surface = Height([](double u, double) { return u * (1 - u); });
  auto s = Structure(*surface, 0.1, 0);
  bool flag = false;
  EXPECT_TRUE(s->RefineGrid(flag));
}

TEST_F(GridRefinementTest, CellsWithoutAllFourNodesAreNotExamined) {
  auto surface = Height([](double u, double) { return u * (1 - u); });
  auto s = Structure(*surface, 0.1, 100);
  s->patches[0].words[3] &= ~0x0F000000u;
  bool flag = false;
  EXPECT_TRUE(s->RefineGrid(flag));
}

TEST_F(GridRefinementTest, LargeCellsUseTheirOwnToleranceFromTheSquaredLength) {
  // A cell of side 2 (edge length squared 4) deviating by about 0.25.
  ClosedFormSurface surface({0, 1}, {0, 1}, [](double u, double v) { return CVector3d(2 * u, 2 * v, u * (1 - u)); });
  struct Case {
    double segmentLength;
    bool within;
  };
  for (const Case& c : {Case{2.0, false}, Case{1.99, true}, Case{-1.0, false}}) {
    CTrimSurfaceSettings settings;
    settings.tolerance = 0.01;
    settings.largeTriangleSegmentLength = c.segmentLength;
    settings.largeTriangleTolerance = 1.0;
    CTessTrimSurfaceStructure s(db.get(), MakeHandNet(db.get(), FullNet({0, 1}, {0, 1})), settings, surface);
    const CGridCell cell({0, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0});
    EXPECT_EQ(s.CellWithinTolerance(cell), c.within) << c.segmentLength;
  }
}

TEST_F(GridRefinementTest, NotANumberIsNeverWithinToleranceAndFlagsTheResult) {
  auto surface = Height([](double u, double v) { return u > 0 && u < 1 && v > 0 && v < 1 ? std::nan("") : 0.0; });
  auto s = Structure(*surface, 0.1, 10);
  bool flag = false;
  s->RefineGrid(flag);
  EXPECT_TRUE(flag);
  EXPECT_GE(db.CountContaining("may not be to tolerance"), 1);
}

TEST(GridRefinementValues, FindValuesInsideGivesTheStrictlyInnerRange) {
  TrimArray<double> values(ThreadHeapAllocator<double>());
  for (double x : {0.1, 0.2, 0.5, 0.7, 0.9}) values.push_back(x);
  struct Case {
    CInterval interval;
    int first, last;
  };
  for (const Case& c : {Case{{0.1, 0.9}, 1, 3}, Case{{0.0, 1.0}, 0, 4}, Case{{0.5, 0.7}, -1, -1},
                        Case{{0.6, 0.65}, -1, -1}}) {
    int first = 7, last = 7;
    EXPECT_EQ(CTessTrimSurfaceStructure::FindValuesInside(values, c.interval, first, last), c.first != -1);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}
