// The stock model's finishing steps and cell view: diagonal choice with its flood between walls, block boxes
// against the points of every block, the cell view's edge flags, packed normals and sample positions.

#include <gtest/gtest.h>

#include <cmath>

#include "StockModelFixtures.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Evaluators/TessMemberServices.h"

using namespace stock_testing;

namespace {

// Normals of z = f(x, y) from its gradient, packed.
void SetNormals(CStockModel& m, const std::function<CVector3d(double x, double y)>& gradient) {
  for (int j = 0; j < m.NodeRows(); ++j)
    for (int i = 0; i < m.NodeColumns(); ++i) {
      const CVector3d g = gradient(m.xs[static_cast<std::size_t>(i)], m.ys[static_cast<std::size_t>(j)]);
      const double l = std::sqrt(g.x * g.x + g.y * g.y + 1.0);
      const CPackedNormal p = CPackedNormal::Pack({float(-g.x / l), float(-g.y / l), float(1.0 / l)});
      CStockNode& n = m.Node(i, j);
      n.normal[0] = p.x, n.normal[1] = p.y, n.normal[2] = p.z;
    }
}

int DiagonalBit(const CStockModel& m, int i, int j) { return m.Node(i, j).OtherDiagonal() ? 1 : 0; }

}  // namespace

TEST(StockModelDiagonals, EachCellIsSplitAlongTheStraightDirectionOfAValley) {
  // z = (x - s y)^2 is straight along (s, 1): the diagonal that runs that way lies on the surface.
  for (const int s : {1, -1}) {
    GridShape shape;
    shape.nx = 6, shape.ny = 5;
    shape.height = [s](float x, float y) { return (x - s * y) * (x - s * y) * 0.1f; };
    const auto mOwned = MakeGrid(shape);
  CStockModel& m = *mOwned;
    SetNormals(m, [s](double x, double y) { return CVector3d{0.2 * (x - s * y), -0.2 * s * (x - s * y), 0}; });
    Finish(m);
    for (int j = 1; j < 5; ++j)
      for (int i = 1; i < 6; ++i) EXPECT_EQ(DiagonalBit(m, i, j), s == 1 ? 0 : 1) << s << " " << i << " " << j;
  }
}

TEST(StockModelDiagonals, FloodingStopsAtSplitCells) {
  // Columns 3 and 4 are split by samples on the column line x = 3; to the right a valley that wants bit 1, to
  // the left a plane that prefers neither and so takes the bit 0 of its own seed.
  GridShape shape;
  shape.nx = 8, shape.ny = 5;
  shape.height = [](float x, float y) { return x >= 3.0f ? (x + y) * (x + y) * 0.05f : 0.0f; };
  const auto mOwned = MakeGrid(shape);
  CStockModel& m = *mOwned;
  SetNormals(m, [](double x, double y) { return x >= 3.0 ? CVector3d{0.1 * (x + y), 0.1 * (x + y), 0} : CVector3d{}; });
  for (int j = 1; j < 5; ++j) CellOf(m, 3, j).yEdge = {Sample(0.5f, 0.0f, 1)};
  m.Node(2, 2).flags |= kStockDiagonalBit;  // stale bits are overwritten
  Finish(m);
  for (int j = 1; j < 5; ++j) {
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(DiagonalBit(m, i, j), 0) << i << " " << j;
    for (int i = 3; i <= 4; ++i) EXPECT_EQ(DiagonalBit(m, i, j), 0) << "split " << i << " " << j;
    for (int i = 5; i < 8; ++i) EXPECT_EQ(DiagonalBit(m, i, j), 1) << i << " " << j;
  }
}

TEST(StockModelDiagonals, DegenerateGridsAndCancellation) {
  GridShape row;
  row.nx = 5, row.ny = 1;
  const auto singleOwned = MakeGrid(row);
  CStockModel& single = *singleOwned;
  single.Node(2, 0).flags |= kStockDiagonalBit;
  CProgressScope silent = CProgressScope::ConstructSilent();
  single.ChooseDiagonals(silent);
  EXPECT_EQ(DiagonalBit(single, 2, 0), 1);  // no cells: nothing changes
  // Every cell split: every bit ends 0.
  GridShape all;
  all.nx = 4, all.ny = 4;
  const auto splitOwned = MakeGrid(all);
  CStockModel& split = *splitOwned;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      split.Node(i, j).flags |= kStockDiagonalBit;
      if (i > 0) CellOf(split, i, j).xEdge = {Sample(0.5f, 0.0f, 1)};
    }
  split.ChooseDiagonals(silent);
  for (int j = 1; j < 4; ++j)
    for (int i = 1; i < 4; ++i) EXPECT_EQ(DiagonalBit(split, i, j), 0);
}

TEST(StockModelDiagonals, DeviationComparesTheTwoDiagonalMidpoints) {
  // With every normal vertical the two sums are equal whatever the heights.
  const CVector3f up(0, 0, 1);
  const CVector3f vertical[4] = {up, up, up, up};
  const CVector3f heights[4] = {{0, 0, 2}, {0, 1, -1}, {1, 1, 5}, {1, 0, 0.5f}};
  EXPECT_FLOAT_EQ(DiagonalDeviation(heights, vertical), 0.0f);
  // The valley z = (x - y)^2 over the unit cell: M1 = (.5, .5, 0) gives 1/9 + 1/9, M2 = (.5, .5, 1) gives
  // 1 + 1 + 4/9 + 4/9.
  const CVector3f q[4] = {{0, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}};
  const CVector3f n[4] = {up, {2.0f / 3, -2.0f / 3, 1.0f / 3}, up, {-2.0f / 3, 2.0f / 3, 1.0f / 3}};
  EXPECT_NEAR(DiagonalDeviation(q, n), -8.0 / 3.0, 1e-5);
}

TEST(StockModelBlocks, EachBlockBoxHoldsItsNodesAndTheSamplesOnItsInnerEdges) {
  GridShape shape;
  shape.nx = 7, shape.ny = 7, shape.blockSize = 3;
  shape.height = [](float x, float y) { return x * 0.5f + y * 0.25f; };
  const auto mOwned = MakeGrid(shape);
  CStockModel& m = *mOwned;
  // On the y edge of node (2, 3): node row 3 is the first row of block row 2, so only block row 1 holds it.
  CellOf(m, 2, 3).yEdge = {Sample(0.5f, 40.0f, 2)};
  // On the x edge of node (3, 5): node column 3 is the first column of block column 2.
  CellOf(m, 3, 5).xEdge = {Sample(0.25f, -30.0f, 2)};
  Finish(m);
  ASSERT_EQ(m.blockBoxes.size(), 4u);
  CBox3f all;
  for (int a = 1; a <= 2; ++a)
    for (int c = 1; c <= 2; ++c) {
      CBox3f expected;
      for (int i = m.blockColumns[a - 1]; i <= m.blockColumns[a]; ++i)
        for (int j = m.blockRows[c - 1]; j <= m.blockRows[c]; ++j)
          expected.AddPoint({m.xs[i], m.ys[j], m.Node(i, j).z});
      if (a == 1 && c == 1) expected.AddPoint({2.0f, 2.5f, 40.0f});
      if (a == 1 && c == 2) expected.AddPoint({2.25f, 5.0f, -30.0f});
      EXPECT_EQ(m.blockBoxes[m.BlockBoxIndex(a, c)], expected) << a << " " << c;
      all.AddBox(expected);
    }
  EXPECT_EQ(m.box, all);
  const auto flatOwned = MakeGrid(GridShape{.nx = 4, .ny = 1});
  CStockModel& flat = *flatOwned;
  flat.box.AddPoint({1, 1, 1});
  flat.ComputeBlockBoxes();
  EXPECT_TRUE(flat.box.IsEmpty());
}

TEST(StockGridCellView, EdgeFlagsComeFromTheCornersSamplesAndSpansForceThem) {
  GridShape shape;
  shape.nx = 4, shape.ny = 4;
  const auto mOwned = MakeGrid(shape);
  CStockModel& m = *mOwned;
  CellOf(m, 2, 2).xEdge = {Sample(0.5f, 0, 1)};  // top of cell (2, 2), bottom of cell (2, 3)
  CellOf(m, 1, 2).yEdge = {Sample(0.5f, 0, 1)};  // left of cell (2, 2), right of cell (1, 2)
  CellOf(m, 3, 3);                                // a complex cell with no samples
  m.Node(3, 1).complexIndex = m.complexIndexCount++;  // an index with no cell behind it
  struct Case {
    int i0, i1, j0, j1;
    bool top, right, bottom, left;
  };
  for (const Case& c : {Case{1, 2, 1, 2, true, false, false, true}, Case{1, 2, 2, 3, false, false, true, false},
                        Case{0, 1, 1, 2, false, true, false, false}, Case{2, 3, 2, 3, false, false, false, false},
                        Case{2, 3, 0, 1, false, false, false, false}, Case{0, 2, 0, 1, true, false, true, false},
                        Case{0, 1, 0, 3, false, true, false, true}}) {
    CStockGridCell cell;
    cell.Set(c.i0, c.i1, c.j0, c.j1, m);
    EXPECT_EQ(cell.top, c.top) << c.i0 << c.i1 << c.j0 << c.j1;
    EXPECT_EQ(cell.right, c.right) << c.i0 << c.i1 << c.j0 << c.j1;
    EXPECT_EQ(cell.bottom, c.bottom) << c.i0 << c.i1 << c.j0 << c.j1;
    EXPECT_EQ(cell.left, c.left) << c.i0 << c.i1 << c.j0 << c.j1;
    EXPECT_EQ(cell.cornerTR, CVector3f(float(c.i1), float(c.j1), 0.0f));
  }
}

TEST(StockRecordsValues, PackedNormalsAndSamplePositions) {
  struct Case {
    float n;
    std::uint8_t byte;
  };
  for (const Case& c : {Case{1.0f, 255}, Case{-1.0f, 0}, Case{0.0f, 128}, Case{0.5f, 192}, Case{1.0f / 256, 129},
                        Case{-1.0f / 256, 127}, Case{2.0f, 255}, Case{-3.0f, 0}})
    EXPECT_EQ(CPackedNormal::PackComponent(c.n), c.byte) << c.n;
  const std::uint8_t zero[3] = {128, 128, 128};
  EXPECT_EQ(CPackedNormal::Decode(zero), CVector3f(0, 0, 0));
  const std::uint8_t up[3] = {128, 128, 192};
  EXPECT_EQ(CPackedNormal::Decode(up), CVector3f(0, 0, 1));
  EXPECT_EQ(StockLerp(2.0f, 3.0f, 0), 2.0f);
  EXPECT_EQ(StockLerp(2.0f, 3.0f, 32768), 2.5f);
  EXPECT_EQ(StockLerp(7.0f, 7.0f, 65535), 7.0f);
}

TEST(StockModelServices, CollectionsLearnAStockModelsToolRotation) {
  CTessMemberServices services;
  CStockModel m;
  m.toolRotation = CRotationAngles(0.25, -0.5, 1.0);
  CRotationAngles angles;
  ASSERT_TRUE(services.GetStockModelAngles(m, angles));
  EXPECT_EQ(angles, CRotationAngles(0.25, -0.5, 1.0));
  CTessBoundary other;
  EXPECT_FALSE(services.GetStockModelAngles(other, angles));
}
