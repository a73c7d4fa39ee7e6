#include "simulation/SimulationField.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr TSimulationField::TColour kBillet{200, 100, 0, 255};
constexpr TSimulationField::TColour kRemoved{255, 255, 255, 255};

void ExpectSameField(const TSimulationField& updated, const TSimulationField& fresh, const char* what) {
  ASSERT_EQ(updated.SamplesX(), fresh.SamplesX()) << what;
  ASSERT_EQ(updated.SamplesY(), fresh.SamplesY()) << what;
  for (int b = 0; b < fresh.SamplesY(); ++b)
    for (int a = 0; a < fresh.SamplesX(); ++a) {
      const TFieldVertex& u = updated.At(a, b);
      const TFieldVertex& f = fresh.At(a, b);
      ASSERT_EQ(u.X, f.X) << what << " " << a << " " << b;
      ASSERT_EQ(u.Y, f.Y) << what << " " << a << " " << b;
      ASSERT_EQ(u.Z, f.Z) << what << " " << a << " " << b;
      ASSERT_EQ(u.NX, f.NX) << what << " " << a << " " << b;
      ASSERT_EQ(u.NY, f.NY) << what << " " << a << " " << b;
      ASSERT_EQ(u.NZ, f.NZ) << what << " " << a << " " << b;
      ASSERT_EQ(u.Colour, f.Colour) << what << " " << a << " " << b;
    }
}

TEST(SimulationField, SamplesTheGridAndItsSideWalls) {
  TSimulationGrid grid;
  grid.Reset(0.5, 10, 5, 20);
  TSimulationField field;
  field.SetColours(kBillet, kRemoved);
  field.Build(grid, 0);
  // X from -1 to 11, Y from -0.5 to 6, both every 0.5 mm.
  EXPECT_EQ(field.SamplesX(), 25);
  EXPECT_EQ(field.SamplesY(), 14);
  EXPECT_EQ(field.Indices().size(), 24u * 13u * 6u);
  EXPECT_EQ(field.At(0, 0).X, -1.0f);
  EXPECT_EQ(field.At(0, 0).Y, -0.5f);
  EXPECT_EQ(field.At(24, 13).X, 11.0f);
  // Outside the cells the field drops to the billet's bottom; on the top it is flat and points up.
  EXPECT_EQ(field.At(0, 5).Z, -20.0f);
  EXPECT_EQ(field.At(10, 5).Z, 0.0f);
  EXPECT_EQ(field.At(10, 5).NZ, 1.0f);
  EXPECT_EQ(field.At(10, 5).Colour, kBillet);
  // A coarser drawing step takes every second sample.
  field.Build(grid, 1.0);
  EXPECT_EQ(field.SamplesX(), 13);
  EXPECT_EQ(field.SamplesY(), 7);
  EXPECT_EQ(field.Step(), 1.0);
}

TEST(SimulationField, CutCellsTakeTheRemovedColour) {
  TSimulationGrid grid;
  grid.Reset(0.5, 10, 10, 20);
  grid.SelectTool({1, false, 25, 25});
  grid.StampTool(5, 5, -2);
  TSimulationField field;
  field.SetColours(kBillet, kRemoved);
  field.Build(grid, 0);
  // Sample (a, b) lies at (-1 + 0.5 a, -0.5 + 0.5 b).
  EXPECT_EQ(field.At(12, 11).Z, -2.0f);
  EXPECT_EQ(field.At(12, 11).Colour, kRemoved);
  EXPECT_EQ(field.At(6, 11).Colour, kBillet);
  const TSimulationField::TColour other{0, 0, 255, 255};
  field.SetColours(kBillet, other);
  EXPECT_EQ(field.At(12, 11).Colour, other);
  EXPECT_TRUE(field.TakePending().All);
}

// Updating only the rows over changed cells gives the field a full build gives, at every drawing step and with
// cuts that reach over the grid's edges.
TEST(SimulationField, UpdatesEqualAFreshBuild) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> x(-4, 44), y(-4, 24), depth(-6, 0.5f);
  for (const double step : {0.0, 0.4, 0.6, 1.6}) {
    TSimulationGrid grid;
    grid.Reset(0.2, 40, 20, 10);
    grid.SelectTool({3, true, 25, 25});
    TSimulationField field;
    field.SetColours(kBillet, kRemoved);
    field.Build(grid, step);
    field.TakePending();
    for (int round = 0; round < 12; ++round) {
      const TVector3f from{x(random), y(random), depth(random)};
      const TVector3f to{from.X + (x(random) - 20) / 4, from.Y + (y(random) - 10) / 4, depth(random)};
      grid.SimulateCut(from, to);
      field.Update(grid, grid.TakeChanged());
      const TSimulationField::TPending pending = field.TakePending();
      EXPECT_FALSE(pending.All);
      TSimulationField fresh;
      fresh.SetColours(kBillet, kRemoved);
      fresh.Build(grid, step);
      ExpectSameField(field, fresh, "after a cut");
    }
  }
}

TEST(SimulationField, AnUpdateNamesOnlyTheRowsNearTheCut) {
  TSimulationGrid grid;
  grid.Reset(0.5, 50, 50, 10);
  grid.SelectTool({2, true, 25, 25});
  TSimulationField field;
  field.Build(grid, 0);
  field.TakePending();
  EXPECT_TRUE(grid.TakeChanged().Empty());
  field.Update(grid, grid.TakeChanged());
  EXPECT_TRUE(field.TakePending().Nothing());
  grid.StampTool(25, 25, -1);
  const TCellRect cells = grid.TakeChanged();
  EXPECT_EQ(cells.MinI, 46);
  EXPECT_EQ(cells.MaxI, 54);
  field.Update(grid, cells);
  const TSimulationField::TPending pending = field.TakePending();
  ASSERT_FALSE(pending.Nothing());
  EXPECT_FALSE(pending.All);
  // Rows at y = -0.5 + 0.5 b: the changed cells span y 23 .. 27 (rows 47 .. 55), one row more on each side for
  // rounding at cell edges and one for the normals.
  EXPECT_EQ(pending.FirstRow, 45);
  EXPECT_EQ(pending.LastRow, 57);
  // A grid reset for another billet makes the next update a full build.
  grid.Reset(0.5, 30, 50, 10);
  grid.StampTool(5, 5, -1);
  field.Update(grid, grid.TakeChanged());
  EXPECT_TRUE(field.TakePending().All);
  EXPECT_EQ(field.SamplesX(), 65);
}

TEST(SimulationField, StampsAtTheCornerAreClippedToTheGrid) {
  TSimulationGrid grid;
  grid.Reset(0.5, 10, 10, 10);
  grid.SelectTool({3, true, 25, 25});
  grid.StampTool(0, 0, -1);
  const TCellRect cells = grid.TakeChanged();
  EXPECT_EQ(cells.MinI, 0);
  EXPECT_EQ(cells.MinJ, 0);
  EXPECT_EQ(cells.MaxI, 6);
  EXPECT_EQ(cells.MaxJ, 6);
  grid.StampTool(-20, -20, -1);  // wholly outside
  EXPECT_TRUE(grid.TakeChanged().Empty());
}

}  // namespace
