// The batch run's model: the project's model placed in its billet from the options alone. temp.stl must hold
// the model's own triangles moved by the placement the options name, computed here from the model's box.
#include "compute/BatchRunModel.h"

#include <QFile>

#include <gtest/gtest.h>

#include "compute/BatchRun.h"
#include "geometry/StlFile.h"
#include "support/ModelFixtures.h"
#include "support/TestFolders.h"

namespace {

class BatchModel : public ::testing::Test {
protected:
  void SetUp() override {
    netUtil = std::make_unique<TNetUtil>(TProgramLocation{home.Path("bin/MillrookPRO"), home.Path("bin")});
    options = std::make_unique<TOptions>(*netUtil);
    options->SetLastFileUsed(home.Write("box.stl", TextStl(Cuboid({0, 0, 0}, {40, 20, 10}).Vertices)));
    options->BilletSizeX = 100;
    options->BilletSizeY = 50;
    options->BilletSizeZ = 30;
    options->CutPlaneType = TCutPlaneType::cpBottom;
  }
  TestHome home;
  std::unique_ptr<TNetUtil> netUtil;
  std::unique_ptr<TOptions> options;
};

// A car is cut past its middle whatever the type says, as the window cuts it.
TEST(BatchModelCutPlane, FollowsTheStoredTypeAndNeverPassesTheModelsBottom) {
  const struct {
    TCutPlaneType type;
    double stored, expected;
    bool car = false;
  } cases[] = {
      {TCutPlaneType::cpMiddle, -3, -27.5},
      {TCutPlaneType::cpBottom, -3, -55},
      {TCutPlaneType::cpValue, -10, -10},
      {TCutPlaneType::cpValue, -80, -55},
      {TCutPlaneType::cpMiddle, -3, -31.5, true},
  };
  for (const auto& c : cases) {
    TOptionValues options;
    options.CutPlaneType = c.type;
    options.CutPlaneHeight = c.stored;
    options.LastFileWasTorvex = c.car;
    EXPECT_EQ(CutPlaneFromOptions(options, 55), c.expected) << static_cast<int>(c.type) << " " << c.stored;
  }
}

// A model 1e7 mm long and 0.001 mm wide has no cell above its cut plane: refused, not placed as 0 x 0 x 0.
TEST_F(BatchModel, AModelWithNothingToMachineIsRefused) {
  options->SetLastFileUsed(home.Write("thin.stl", TextStl(Cuboid({0, 0, 0}, {1e7f, 0.001f, 1}).Vertices)));
  options->BilletSizeX = 2000;
  TPlacedModel placed;
  QString error;
  EXPECT_FALSE(PlaceProjectModel(*options, placed, error));
  EXPECT_EQ(error, "The model " + options->LastFileUsed() + " has nothing to machine above its cut plane: it is too thin");
}

// Each place of the position pad puts the 40 x 20 x 10 box where the pad says, its top `depth` below the
// billet's, and temp.stl holds exactly the box's corners moved there.
TEST_F(BatchModel, ThePositionPadPlacesTheModelAndTempStlHoldsItThere) {
  const struct {
    int pad;
    double depth, x, y;
  } cases[] = {
      {4, 0, 30, 15},  // the middle
      {0, 0, 0, 30},   // top left: Y at the far side
      {8, 5, 60, 0},   // bottom right, 5 down
      {2, 20, 60, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pad);
    options->ModelPos = c.pad;
    options->ModelZPos = c.depth;
    TPlacedModel placed;
    QString error;
    ASSERT_TRUE(PlaceProjectModel(*options, placed, error)) << error.toStdString();
    EXPECT_EQ(placed.Placement.CutModelSizeX, 40);
    EXPECT_EQ(placed.Placement.CutModelSizeY, 20);
    EXPECT_EQ(placed.Placement.CutModelSizeZ, 10);
    EXPECT_EQ(placed.Placement.ModelPosX, c.x);
    EXPECT_EQ(placed.Placement.ModelPosY, c.y);

    TMachiningList plans;
    TToolOffsets tools;
    TNcModelValues model;
    const QString temp = home.Path("temp.stl");
    ASSERT_TRUE(TBatchServices::Default().WriteModel({*options, plans, tools, model}, temp, error))
        << error.toStdString();
    EXPECT_EQ(model.ModelPosX, c.x);
    EXPECT_EQ(model.CutModelSizeZ, 10);
    const std::optional<TMeshObject> written = ReadStlFile(temp);
    ASSERT_TRUE(written.has_value());
    ASSERT_EQ(written->TriangleCount(), 12);
    const TExtents box = VertexExtents(*written);
    EXPECT_FLOAT_EQ(box.Min.X, c.x);
    EXPECT_FLOAT_EQ(box.Max.X, c.x + 40);
    EXPECT_FLOAT_EQ(box.Min.Y, c.y);
    EXPECT_FLOAT_EQ(box.Max.Y, c.y + 20);
    EXPECT_FLOAT_EQ(box.Max.Z, -c.depth);
    EXPECT_FLOAT_EQ(box.Min.Z, -c.depth - 10);
    for (const TVector3f& v : written->Vertices) {
      EXPECT_TRUE(v.X == box.Min.X || v.X == box.Max.X);
      EXPECT_TRUE(v.Z == box.Min.Z || v.Z == box.Max.Z);
    }
  }
}

TEST_F(BatchModel, TheScaleAndTheStoredTurnComeFromTheOptions) {
  options->Scale = 50;
  options->LastRollAngle = 90;  // about Z: the box lies 20 along X and 40 along Y
  TPlacedModel placed;
  QString error;
  ASSERT_TRUE(PlaceProjectModel(*options, placed, error)) << error.toStdString();
  EXPECT_EQ(placed.Placement.CurrentScale, 0.5);
  EXPECT_NEAR(placed.Placement.CutModelSizeX, 10, 1e-4);
  EXPECT_NEAR(placed.Placement.CutModelSizeY, 20, 1e-4);
  EXPECT_NEAR(placed.Placement.CutModelSizeZ, 5, 1e-4);
}

TEST_F(BatchModel, AModelThatCannotBePlacedSaysWhy) {
  const QString garbage = home.Write("garbage.stl", QByteArray("solid x\nfacet normal 0 0 1\n"));
  const struct {
    const char* name;
    std::function<void(TOptions&)> change;
    const char* message;
  } cases[] = {
      {"picture", [](TOptions& o) { o.LastFileWasBMP = true; }, "cannot make a picture into a relief"},
      {"unreadable", [&](TOptions& o) { o.SetLastFileUsed(garbage); }, "Could not read from file:"},
      {"missing", [&](TOptions& o) { o.SetLastFileUsed(home.Path("gone.stl")); }, "File does not exist !"},
      {"billet too small", [](TOptions& o) { o.BilletSizeX = 30; }, "does not fit its billet"},
      {"too deep", [](TOptions& o) { o.ModelZPos = 25; }, "does not fit its billet"},
      // The 40 x 20 box in the 100 x 50 billet: placed off it, or hanging over its far side.
      {"placed off the billet", [](TOptions& o) { o.ModelPlaced = true; o.ModelPosX = -500; },
       "holds [MODEL] MODELPOSX = -500, outside 0 .. 60"},
      {"placed over its side", [](TOptions& o) { o.ModelPlaced = true; o.ModelPosY = 31; },
       "holds [MODEL] MODELPOSY = 31, outside 0 .. 30"},
  };
  for (const auto& c : cases) {
    SetUp();
    c.change(*options);
    TPlacedModel placed;
    QString error;
    EXPECT_FALSE(PlaceProjectModel(*options, placed, error)) << c.name;
    EXPECT_TRUE(error.contains(c.message)) << c.name << ": " << error.toStdString();
    TMachiningList plans;
    TToolOffsets tools;
    TNcModelValues model;
    QString written;
    EXPECT_FALSE(TBatchServices::Default().WriteModel({*options, plans, tools, model}, home.Path("t.stl"), written));
    EXPECT_EQ(written, error) << c.name;
    EXPECT_FALSE(QFile::exists(home.Path("t.stl"))) << c.name;
  }
}

}  // namespace
