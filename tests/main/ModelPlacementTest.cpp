/*
 * Checks the arithmetic that places a model in its billet: fitting and clamping the scale, turned
 * sizes, bounding boxes, the change between billet and scene coordinates, and the walls and boxes
 * around the model. The tests share no state: each builds its own placement, sets billet, border
 * and position as it needs them, and compares the result with numbers worked by hand. In the
 * billet frame X and Y run from a corner and Z is 0 at the top and negative downwards, while the
 * scene has its origin in the billet's middle.
 */
#include "geometry/ModelPlacement.h"

#include <gtest/gtest.h>

#include "geometry/Billet.h"

namespace {

// A cut model of the given size at 100 %, as the cut-model chain leaves it.
TModelPlacement WithCutModel(double x, double y, double z) {
  TModelPlacement p;
  p.CutModelSizeX = p.OriginalCutSizeX = x;
  p.CutModelSizeY = p.OriginalCutSizeY = y;
  p.CutModelSizeZ = p.OriginalCutSizeZ = z;
  p.CubeSize = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  // The cut plane lies at the model's bottom, so the whole height z counts as cut; a test that
  // needs a shallower cut moves the plane itself.
  p.OriginalCutPlane = p.CutPlane = -z;
  p.ModelSizeZ = z;
  p.CutModelMin = {0, 0, static_cast<float>(-z)};
  p.CutModelMax = {static_cast<float>(x), static_cast<float>(y), 0};
  return p;
}

// The fit is the smallest of the three ratios of room to size. The border is taken off twice in X
// and Y but not in Z: with border 5 the Z ratio stays 20 / 10 = 2, so X decides with 1.8. No room
// left on an axis, as with border 50 in 100, gives no value.
TEST(ModelPlacement, ScaleToFitFitsTheModelAndBothBorders) {
  const struct {
    double billetX, billetY, billetZ, border;
    std::optional<double> percent;
  } cases[] = {
      {100, 100, 10, 0, 100},  // the Z ratio 1 is the smallest
      {100, 100, 20, 0, 200},
      {100, 100, 20, 5, 180},  // (100 - 2 x 5) / 50
      {100, 30, 20, 5, 100},   // (30 - 10) / 20
      {100, 100, 20, 50, std::nullopt},
      {100, 100, 0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    TModelPlacement p = WithCutModel(50, 20, 10);
    p.SetBilletSize(c.billetX, c.billetY, c.billetZ);
    p.XBorderSize = p.YBorderSize = c.border;
    const std::optional<double> percent = p.FitModelToBillet();
    ASSERT_EQ(percent.has_value(), c.percent.has_value()) << c.billetY << " " << c.border;
    if (percent) {
      EXPECT_NEAR(*percent, *c.percent, 1e-9) << c.billetY << " " << c.border;
    }
  }
  // At 200 % the sizes are twice as large: the same fit is 100 % of the original.
  TModelPlacement scaled = WithCutModel(100, 40, 20);
  scaled.CurrentScale = 2;
  scaled.SetBilletSize(50, 50, 50);
  // The smallest ratio is 50 / 100 = 0.5 in X; times the current scale 2 that is 100 %.
  EXPECT_NEAR(*scaled.FitModelToBillet(), 100, 1e-9);
  EXPECT_FALSE(WithCutModel(0, 20, 10).FitModelToBillet());
}

// The edited size divided by its original gives one factor for all axes. X 80 / 40 = 2 makes Y 60
// and Z 2 x 8 = 16, not 20, because Z is measured by the cut plane.
TEST(ModelPlacement, SizeEditsKeepTheProportions) {
  TModelPlacement p = WithCutModel(40, 30, 10);
  p.OriginalCutPlane = -8;  // the Z reference is the cut depth
  const TSizeEdits x = p.SizeFromEdit(TSizeAxis::X, 80);
  EXPECT_DOUBLE_EQ(x.Y, 60);
  EXPECT_DOUBLE_EQ(x.Z, 16);
  EXPECT_DOUBLE_EQ(x.ScalePercent, 200);
  const TSizeEdits z = p.SizeFromEdit(TSizeAxis::Z, 4);
  EXPECT_DOUBLE_EQ(z.X, 20);
  EXPECT_DOUBLE_EQ(z.Y, 15);
  EXPECT_DOUBLE_EQ(z.ScalePercent, 50);
  // Edits are measured from the original sizes and do not build on each other, so 30 / 30 is 100 %
  // after the two before it.
  EXPECT_DOUBLE_EQ(p.SizeFromEdit(TSizeAxis::Y, 30).ScalePercent, 100);
}

// Each axis is clamped in turn on the sizes the axis before it left, and all sizes shrink
// together. Here X 200 to 100 halves Y to 25.
TEST(ModelPlacement, ClampToBilletAxisByAxis) {
  TModelPlacement p = WithCutModel(200, 50, 10);
  p.SetBilletSize(100, 100, 100);
  const std::optional<TSizeEdits> e = p.ClampModelToBillet();
  ASSERT_TRUE(e);
  EXPECT_DOUBLE_EQ(e->X, 100);
  EXPECT_DOUBLE_EQ(e->Y, 25);
  EXPECT_DOUBLE_EQ(e->ScalePercent, 50);
  p.SetBilletSize(100, 20, 100);  // X first to 100 (Y 25), then Y to 20
  // After X the scale is 50 %; Y 25 to 20 takes it by 0.8 to 40 %.
  EXPECT_DOUBLE_EQ(p.ClampModelToBillet()->ScalePercent, 40);
  p.SetBilletSize(300, 300, 300);
  // A model that already fits gives no value, so the caller can tell that nothing has to change.
  EXPECT_FALSE(p.ClampModelToBillet());
}

TEST(ModelPlacement, InsideTheBilletWithin001) {
  TModelPlacement p = WithCutModel(100.01, 50, 10);
  p.SetBilletSize(100, 100, 10);
  EXPECT_TRUE(p.ModelInBillet());
  p.CutModelSizeX = 100.02;
  EXPECT_FALSE(p.ModelInBillet());
  // X goes back inside first, so that only Z can fail the next check.
  p.CutModelSizeX = 50;
  p.CutModelSizeZ = 10.02;
  EXPECT_FALSE(p.ModelInBillet());
}

// The scaled size is 60 x 30, and a quarter turn swaps the two sides. At 45 degrees the box around
// a 40 x 20 rectangle is (40 + 20) / sqrt 2 wide, about 42.43. The second placement has to start
// from the unscaled size, not from the result of the first.
TEST(ModelPlacement, TurnedAndScaledCutModelSize) {
  TModelPlacement p = WithCutModel(40, 20, 10);
  p.CurrentScale = 1.5;
  p.Rotation = 90;
  p.PlaceCutModel();
  EXPECT_NEAR(p.CutModelSizeX, 30, 1e-4);
  EXPECT_NEAR(p.CutModelSizeY, 60, 1e-4);
  EXPECT_NEAR(p.CutModelSizeZ, 15, 1e-4);
  p.Rotation = 45;
  p.CurrentScale = 1;
  p.PlaceCutModel();
  EXPECT_NEAR(p.CutModelSizeX, 60 / std::sqrt(2.0), 1e-4);
}

// The model's box is position minus border to position plus size plus border: X 10 - 5 = 5 to 10 +
// 30 + 5 = 45. The billet's box spans the full sides but reaches only as deep as the cut model,
// except in bitmap mode, where it takes the billet's own depth.
TEST(ModelPlacement, PlanBoundsBoxes) {
  TModelPlacement p = WithCutModel(30, 40, 6);
  p.SetBilletSize(100, 100, 20);
  p.ModelPosX = 10;
  p.ModelPosY = 20;
  p.XBorderSize = 5;
  p.YBorderSize = 7;
  const TBox3 model = p.ModelBoundsBox();
  EXPECT_EQ(model.Min, (TVector3f{5, 13, -6}));
  EXPECT_EQ(model.Max, (TVector3f{45, 67, 0}));
  const TBox3 billet = p.BilletBoundsBox();
  EXPECT_EQ(billet.Min, (TVector3f{0, 0, -6}));
  EXPECT_EQ(billet.Max, (TVector3f{100, 100, 0}));
  p.BitmapMode = true;
  EXPECT_EQ(p.BilletBoundsBox().Min, (TVector3f{0, 0, -20}));
}

// The border around the model stops at the billet's sides, so a model and its border never ask for more stock
// than the billet holds; the model itself is never cut short.
TEST(ModelPlacement, TheModelBorderStopsAtTheBillet) {
  struct Case {
    const char* name;
    double billet, position, size, border;
    float min, max;
  };
  // In the second row 2.09 - 2.1 falls just below 0 and 2.09 + 85.82 + 2.1 = 90.01 just above 90,
  // so both ends are clamped. In the last row the model ends at 70, beyond the billet's 50: the
  // box ends there, without a border.
  const Case cases[] = {
      {"inside", 100, 10, 30, 5, 5, 45},
      {"model fills the billet", 90, 2.09, 85.82, 2.1, 0, 90},
      {"border past one side", 100, 1, 30, 5, 0, 36},
      {"border past the other", 100, 68, 30, 5, 63, 100},
      {"model itself outside", 50, 40, 30, 5, 35, 70},
  };
  for (const Case& c : cases) {
    TModelPlacement p = WithCutModel(c.size, c.size, 6);
    p.SetBilletSize(c.billet, c.billet, 20);
    p.ModelPosX = p.ModelPosY = c.position;
    p.XBorderSize = p.YBorderSize = c.border;
    const TBox3 box = p.ModelBoundsBox();
    EXPECT_FLOAT_EQ(box.Min.X, c.min) << c.name;
    EXPECT_FLOAT_EQ(box.Max.X, c.max) << c.name;
    EXPECT_FLOAT_EQ(box.Min.Y, c.min) << c.name;
    EXPECT_FLOAT_EQ(box.Max.Y, c.max) << c.name;
  }
}

TEST(ModelPlacement, FitBilletToTheCutModel) {
  TModelPlacement p = WithCutModel(30, 40, 6);
  p.FitBilletToModel();
  EXPECT_EQ(p.BilletSizeX, 30);
  EXPECT_EQ(p.BilletSizeY, 40);
  EXPECT_EQ(p.BilletSizeZ, 6);
  p.BitmapMode = true;
  p.FitBilletToModel();
  // Bitmap mode gives a billet half as deep as the cut model's 6.
  EXPECT_EQ(p.BilletSizeZ, 3);
}

// Values outside 0 to 359 are brought back by a full turn: -90 + 360 = 270.
TEST(ModelPlacement, RotationEditValues) {
  const int cases[][2] = {{360, 0}, {-90, 270}, {90, 90}, {0, 0}, {270, 270}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseRotationEdit(c[0]), c[1]);
}

TEST(ModelPlacement, BilletAndSceneFrames) {
  TModelPlacement p;
  p.SetBilletSize(100, 60, 20);
  EXPECT_EQ(p.BilletToScene({0, 0, 0}), (TVector3f{-50, -30, 10}));
  EXPECT_EQ(p.SceneToBillet({50, 30, -10}), (TVector3f{100, 60, -20}));
  // Half the billet's size is the shift: 10 - 50, 20 - 30 and -5 + 10.
  EXPECT_EQ(DatumScenePosition(p, {10, 20, -5}), (TVector3f{-40, -10, 5}));
  // In X and Y the datum may lie up to 150 outside the billet: 0 - 150 and 60 + 150. In Z it goes
  // down to the billet's bottom.
  const TDatumRanges d = DatumRanges(p);
  EXPECT_EQ(d.MinX, -150);
  EXPECT_EQ(d.MaxY, 210);
  EXPECT_EQ(d.MinZ, -20);
}

// With the flag set the model and its border leave no gap: left and right are 50 wide each and
// meet in the middle.
TEST(BilletWalls, TheBilletPageShowsTheWholeBillet) {
  TModelPlacement p = WithCutModel(20, 20, 10);
  p.SetBilletSize(100, 80, 30);
  p.XBorderSize = p.YBorderSize = 5;
  const TBilletWalls w = ComputeBilletWalls(p, true);
  EXPECT_EQ(w.Left.Size.X + w.Right.Size.X, 100);
  EXPECT_EQ(w.Left.Centre.X, -25);
  EXPECT_EQ(w.Right.Centre.X, 25);
  EXPECT_EQ(w.Top.Size.X, 0);
  EXPECT_EQ(w.Top.Centre.Y, 20);
  EXPECT_EQ(w.Left.Size.Z, 30);
  EXPECT_EQ(w.Outline, (TVector3f{100, 80, 30}));
}

// Left and right walls fill the billet beside the region, from -50 to -45 and from -15 to 50. Top
// and bottom are only as wide as the region, 30, so the walls do not overlap at the corners.
TEST(BilletWalls, WallsLeaveTheModelAndItsBorderUncovered) {
  TModelPlacement p = WithCutModel(20, 20, 10);
  p.SetBilletSize(100, 80, 30);
  p.XBorderSize = 5;
  p.YBorderSize = 2;
  p.ModelPosX = 10;  // cut model from X 10 to 30, Y 30 to 50
  p.ModelPosY = 30;
  const TBilletWalls w = ComputeBilletWalls(p, false);
  // scene X of the region: -45 .. -15 (border 5), Y: -12 .. 12 (border 2)
  EXPECT_FLOAT_EQ(w.Left.Size.X, 5);
  EXPECT_FLOAT_EQ(w.Left.Centre.X, -47.5f);
  EXPECT_FLOAT_EQ(w.Right.Size.X, 65);
  EXPECT_FLOAT_EQ(w.Right.Centre.X, 17.5f);
  EXPECT_FLOAT_EQ(w.Bottom.Size.Y, 28);
  EXPECT_FLOAT_EQ(w.Top.Size.Y, 28);
  EXPECT_FLOAT_EQ(w.Top.Size.X, 30);
  EXPECT_FLOAT_EQ(w.Top.Centre.Y, 26);
  // A model past the billet's edge gives no negative wall.
  p.ModelPosX = -20;
  EXPECT_EQ(ComputeBilletWalls(p, false).Left.Size.X, 0);
  // Machining the whole billet: the walls stand only under the model's depth.
  p.BilletBoundsDown = true;
  const TBilletWalls whole = ComputeBilletWalls(p, false);
  // The walls are 30 - 10 = 20 high and stand on the bottom at -15, which puts their centre at -5.
  EXPECT_FLOAT_EQ(whole.Left.Size.Z, 20);
  EXPECT_FLOAT_EQ(whole.Left.Centre.Z, -5);
}

// The lowest plane is the model's full depth; the highest stays a little below the top, by an
// amount that depends on the unit.
TEST(CutPlaneRange, MetricAndInch) {
  TModelPlacement p;
  p.ModelSizeZ = 40;
  EXPECT_EQ(CutPlaneRange(p, false).Minimum, -40);
  EXPECT_EQ(CutPlaneRange(p, false).Maximum, -1);
  EXPECT_EQ(CutPlaneRange(p, true).Maximum, -0.005);
}

}  // namespace

namespace {

TEST(CutModelBoxes, TheBoundsBoxHoldsTheDisplayedModelAndTheBaseSitsUnderIt) {
  // A display mesh of 20 x 10 x 6 about its own XY centre, with its top at Z 6, turned and placed in the billet.
  TModelPlacement p = WithCutModel(20, 10, 6);
  p.ModelSizeZ = 12;  // the whole model; the mesh's local Z runs from -6 (cut) to +6 (top)
  p.SetBilletSize(100, 80, 30);
  p.ModelPosX = 10;
  p.ModelPosY = 20;
  p.ModelPosZ = 2;
  p.XBorderSize = 3;
  p.YBorderSize = 4;
  TExtents shown;
  // The three bits of the corner number choose the end on X, Y and Z: corner 5 is +10, -5, 6.
  // Together the eight corners give the extents to compare with.
  for (int corner = 0; corner < 8; ++corner)
    shown.Widen(p.DisplayToScene({corner & 1 ? 10.f : -10.f, corner & 2 ? 5.f : -5.f, corner & 4 ? 6.f : 0.f}));
  const TSceneBox bounds = CutModelBoundsBox(p);
  for (int a = 0; a < 3; ++a) {
    const float lo[3] = {shown.Min.X, shown.Min.Y, shown.Min.Z}, hi[3] = {shown.Max.X, shown.Max.Y, shown.Max.Z};
    const float centre[3] = {bounds.Centre.X, bounds.Centre.Y, bounds.Centre.Z};
    const float size[3] = {bounds.Size.X, bounds.Size.Y, bounds.Size.Z};
    EXPECT_NEAR(centre[a] - size[a] / 2, lo[a], 1e-4) << a;
    EXPECT_NEAR(centre[a] + size[a] / 2, hi[a], 1e-4) << a;
  }
  const TSceneBox base = CutModelBaseBox(p);
  // The base is centred on the model's underside and wider by the border on both sides: 20 + 2 x 3
  // = 26 and 10 + 2 x 4 = 18.
  EXPECT_FLOAT_EQ(base.Centre.Z, shown.Min.Z);
  EXPECT_FLOAT_EQ(base.Size.X, 26);
  EXPECT_FLOAT_EQ(base.Size.Y, 18);
  // Machining the whole billet leaves no border around the model.
  p.BilletBoundsDown = true;
  EXPECT_FLOAT_EQ(CutModelBaseBox(p).Size.X, 20);
}

}  // namespace
