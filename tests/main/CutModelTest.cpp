#include "geometry/CutModel.h"

#include <gtest/gtest.h>

#include "base/GeneralUtils.h"
#include "geometry/ModelImport.h"
#include "geometry/StlFile.h"
#include "support/ModelFixtures.h"
#include "support/TestFolders.h"

namespace {

// The loaded model as the load leaves it: centred and measured.
TFreeForm Loaded(const TVector3f& min, const TVector3f& max, TModelPlacement& placement) {
  TFreeForm loaded = CuboidForm(min, max);
  CentreModelOnOrigin(loaded);
  placement.UpdateModelBounds(loaded);
  return loaded;
}

TEST(CutModel, BoxCutAtItsBottomKeepsItsSize) {
  TModelPlacement p;
  const TFreeForm loaded = Loaded({0, 0, 0}, {40, 20, 10}, p);
  p.CutPlane = -10;
  THeightGrid grid;
  TFreeForm display;
  BuildCutModel(loaded, 0.1, false, p, grid, display);
  EXPECT_NEAR(grid.Accuracy(), 0.1, 1e-12);
  EXPECT_EQ(grid.CountX(), 400);
  EXPECT_NEAR(p.CutModelSizeX, 40, 1e-4);
  EXPECT_NEAR(p.CutModelSizeY, 20, 1e-4);
  EXPECT_NEAR(p.CutModelSizeZ, 10, 1e-6);
  EXPECT_EQ(p.OriginalCutSizeX, p.CutModelSizeX);
  EXPECT_EQ(p.OriginalModelSizeY, p.CutModelSizeY);
  const TExtents e = VertexExtents(display.MeshObjects[0]);
  EXPECT_NEAR(e.Min.X, -20, 1e-4);
  EXPECT_NEAR(e.Max.Y, 10, 1e-4);
  EXPECT_NEAR(e.Max.Z, 5, 1e-6);
}

// Sizes that are no whole number of grid cells: the cut model has the model's size as read, and an autosized
// billet, rounded up to the grid's cells, still holds the model.
TEST(CutModel, TheCutModelAndAnAutosizedBilletHoldTheWholeModel) {
  const struct {
    TVector3f size;
    double accuracy;
  } cases[] = {{{85.82f, 40.33f, 12}, 0.2},
               {{85.9f, 40.05f, 12}, 0.2},
               {{7.77f, 3.01f, 2}, 0.5},
               {{100.977f, 60.2f, 20}, 0.5}};  // 201.954 cells: the grid would say 101
  for (const auto& c : cases) {
    TModelPlacement p;
    const TFreeForm loaded = Loaded({0, 0, 0}, c.size, p);
    p.CutPlane = -c.size.Z;
    THeightGrid grid;
    TFreeForm display;
    BuildCutModel(loaded, c.accuracy, false, p, grid, display);
    p.FitBilletToModel();
    EXPECT_NEAR(p.CutModelSizeX, c.size.X, 1e-4) << c.size.X;
    EXPECT_NEAR(p.CutModelSizeY, c.size.Y, 1e-4) << c.size.Y;
    EXPECT_EQ(FormatLength(TUnits::Metric, p.CutModelSizeX), QString::number(c.size.X, 'f', 3)) << c.size.X;
    EXPECT_LT(p.BilletSizeX, c.size.X + 2 * c.accuracy) << c.size.X;
    EXPECT_GE(p.BilletSizeX, c.size.X) << c.size.X;
    EXPECT_GE(p.BilletSizeY, c.size.Y) << c.size.Y;
    EXPECT_GE(p.BilletSizeZ, c.size.Z - 1e-6) << c.size.Z;
  }
}

// A smaller block standing on a wide plate: a cut plane above the plate keeps only the block, at its own size;
// the grid's box, which an autosized billet takes, reaches one cell past the outermost occupied ones.
TEST(CutModel, CutPlaneAboveThePlateKeepsTheBlock) {
  TModelPlacement p;
  TFreeForm loaded = CuboidForm({0, 0, 0}, {100, 50, 2});
  loaded.MeshObjects.push_back(Cuboid({60, 10, 2}, {80, 30, 12}));
  CentreModelOnOrigin(loaded);
  p.UpdateModelBounds(loaded);
  p.CutPlane = -5;
  THeightGrid grid;
  TFreeForm display;
  BuildCutModel(loaded, 0.05, false, p, grid, display);
  const double acc = 0.05 * 2000000 / 600000;
  EXPECT_NEAR(grid.Accuracy(), acc, 1e-12);
  // The block covers grid points 60 .. 80 in X; the box reaches one cell past the outermost occupied ones.
  const int first = static_cast<int>(std::ceil(60 / acc - 1e-9)), last = static_cast<int>(std::floor(80 / acc + 1e-9));
  EXPECT_NEAR(p.CutGridSizeX, (last + 1 - (first - 1)) * acc, 1e-4);
  EXPECT_NEAR(p.CutModelMin.X, 60, 1e-4);
  EXPECT_NEAR(p.CutModelMax.X, 80, 1e-4);
  EXPECT_NEAR(p.CutModelSizeY, 20, 1e-4);
  EXPECT_NEAR(p.CutModelSizeZ, 5, 1e-6);
  // The display mesh's XY origin is the cut model's centre.
  const TExtents e = GetMeshWorldExtents(display);
  EXPECT_NEAR(e.Min.X, -p.CutModelCentre.X, 1e-3);
  EXPECT_NEAR(e.Max.X, 100 - p.CutModelCentre.X, 1e-3);
}

// "temp.stl" holds the display mesh in the billet frame, checked against the closed-form placement of every
// vertex of the loaded box.
TEST(CutModel, TempModelHoldsTheBilletFrameVertices) {
  const struct {
    double scale;
    int rotation;
    double posX, posY, posZ;
  } cases[] = {{1, 0, 10, 20, 0}, {1, 0, 0, 0, 5}, {0.5, 0, 30, 5, 2}, {1, 90, 10, 20, 0}};
  for (const auto& c : cases) {
    TModelPlacement p;
    const TFreeForm loaded = Loaded({0, 0, 0}, {40, 20, 10}, p);
    p.CutPlane = -10;
    THeightGrid grid;
    TFreeForm display;
    BuildCutModel(loaded, 0.5, false, p, grid, display);
    p.SetBilletSize(100, 80, 30);
    p.CurrentScale = c.scale;
    p.Rotation = c.rotation;
    p.PlaceCutModel();
    p.ModelPosX = c.posX;
    p.ModelPosY = c.posY;
    p.ModelPosZ = c.posZ;

    TestHome home;
    const QString path = home.Path(QStringLiteral("temp.stl"));
    ASSERT_TRUE(WriteTempModel(p, display, path));
    const std::optional<TMeshObject> written = ReadStlFile(path);
    ASSERT_TRUE(written);
    const TAffineVectorList source = loaded.Triangles();  // centred: X -20..20, Y -10..10, Z -5..5
    ASSERT_EQ(written->Vertices.size(), source.size());
    const double s = c.scale;
    for (std::size_t k = 0; k < source.size(); ++k) {
      const TVector3f& v = source[k];
      // scaled about the centre, turned about Z, its box's low corner at the position, its top at -posZ
      const double x = c.rotation == 90 ? -v.Y * s : v.X * s, y = c.rotation == 90 ? v.X * s : v.Y * s;
      const double halfX = (c.rotation == 90 ? 10 : 20) * s, halfY = (c.rotation == 90 ? 20 : 10) * s;
      const TVector3f expected{static_cast<float>(x + halfX + c.posX), static_cast<float>(y + halfY + c.posY),
                               static_cast<float>(v.Z * s - 5 * s - c.posZ)};
      ASSERT_EQ(written->Vertices[k], expected) << k << " scale " << s << " turn " << c.rotation;
    }
  }
}

TEST(CutModel, NoDisplayModelWritesNothing) {
  TestHome home;
  const QString path = home.Path(QStringLiteral("temp.stl"));
  EXPECT_FALSE(WriteTempModel(TModelPlacement{}, TFreeForm{}, path));
  EXPECT_FALSE(QFile::exists(path));
}

// An oriented model: turned 90 degrees about X the box 40 x 20 x 10 stands 40 x 10 x 20.
TEST(CutModel, OrientationIsBakedIntoTheDisplayMesh) {
  TModelPlacement p;
  TFreeForm loaded = Loaded({0, 0, 0}, {40, 20, 10}, p);
  loaded.PitchAngle = 90;
  p.UpdateModelBounds(loaded);
  EXPECT_NEAR(p.ModelSizeY, 10, 1e-5);
  EXPECT_NEAR(p.ModelSizeZ, 20, 1e-5);
  p.CutPlane = -20;
  THeightGrid grid;
  TFreeForm display;
  BuildCutModel(loaded, 0.5, false, p, grid, display);
  EXPECT_NEAR(p.CutModelSizeY, 10, 1e-5);
  const TExtents e = VertexExtents(display.MeshObjects[0]);
  EXPECT_NEAR(e.Max.Z - e.Min.Z, 20, 1e-5);
  EXPECT_NEAR(e.Max.Z, 10, 1e-5);
}

}  // namespace
