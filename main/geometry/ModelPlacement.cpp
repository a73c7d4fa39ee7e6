/*
 * Keeps the sizes, turn, scale and offsets that put a model into its billet, and converts points
 * between three frames: the display model's own, the scene centred on the billet, and the billet
 * with its corner at zero and its top at Z 0. UpdateModelBounds measures the loaded form, while
 * PlaceCutModel derives the cut sizes from the cube, scale and turn. The conversions and boxes
 * read those stored sizes, so PlaceCutModel must run again after a change of scale or turn.
 */
#include "geometry/ModelPlacement.h"

#include <algorithm>
#include <cmath>

#include "geometry/StlFile.h"

// Only these two values are folded; others, such as 450 or -180, pass unchanged.
int NormaliseRotationEdit(int degrees) {
  if (degrees == 360) return 0;
  if (degrees == -90) return 270;
  return degrees;
}

// The billet size is not touched here and so carries over to the next model.
void TModelPlacement::ResetModelState() {
  XBorderSize = YBorderSize = 0;
  CurrentScale = 1;
  Rotation = 0;
  BitmapMode = false;
  ModelSizeX = ModelSizeY = ModelSizeZ = 0;
  ModelPosX = ModelPosY = ModelPosZ = 0;
  CutModelSizeX = CutModelSizeY = 0;
  CutGridSizeX = CutGridSizeY = 0;
  CutModelCentre.X = CutModelCentre.Y = 0;
}

void TModelPlacement::SetBilletSize(double x, double y, double z) {
  BilletSizeX = x;
  BilletSizeY = y;
  BilletSizeZ = z;
}

// A model 99.6 wide on a grid of 100 gets a billet 100 wide. In bitmap mode the thickness is fixed
// instead of measured.
void TModelPlacement::FitBilletToModel() {
  // The billet keeps the grid's rounding up: the model as read fits inside it.
  BilletSizeX = std::max<double>(std::fabs(CutModelMax.X - CutModelMin.X), CutGridSizeX);
  BilletSizeY = std::max<double>(std::fabs(CutModelMax.Y - CutModelMin.Y), CutGridSizeY);
  BilletSizeZ = BitmapMode ? 3.0 : std::fabs(CutModelMax.Z - CutModelMin.Z);
}

void TModelPlacement::UpdateModelBounds(const TFreeForm& loaded) {
  // In bitmap mode the sizes already stored stay in force.
  if (BitmapMode) return;
  const TExtents e = GetMeshWorldExtents(loaded);
  // Inverted extents mean that no vertex was found; the bounds become zero rather than a huge
  // false size.
  if (e.Min.X > e.Max.X) {
    ModelMin = ModelMax = {};
  } else {
    ModelMin = e.Min;
    ModelMax = e.Max;
  }
  ModelSizeX = std::fabs(ModelMax.X - ModelMin.X);
  ModelSizeY = std::fabs(ModelMax.Y - ModelMin.Y);
  ModelSizeZ = std::fabs(ModelMax.Z - ModelMin.Z);
}

// Gives 0 when the model is within the limit, otherwise twice its farthest coordinate from the
// origin. Doubling makes that the side of an origin-centred cube holding every vertex.
double TModelPlacement::OversizedExtent(const TFreeForm& loaded) {
  double farthest = 0.0;
  for (const TMeshObject& mesh : loaded.MeshObjects)
    for (const TVector3f& v : mesh.Vertices)
      for (const float c : {v.X, v.Y, v.Z}) {
        const double d = std::fabs(static_cast<double>(c));
        // Returned at once, because std::max would keep the old value when compared with a NaN and
        // the bad coordinate would go unnoticed.
        if (std::isnan(d)) return d;
        farthest = std::max(farthest, d);
      }
  return 2.0 * farthest <= kLargestModelSize ? 0.0 : 2.0 * farthest;
}

// Measures the upright box around the turned and scaled cube, not around the vertices. The three
// bits of `corner` choose the sides: a cube of 100 x 50 turned by 90 degrees gives 50 x 100, and
// by 45 degrees about 106 x 106.
void TModelPlacement::PlaceCutModel() {
  TExtents e;
  const TMatrix3 turn = RotationZ(Rotation);
  const auto s = static_cast<float>(CurrentScale);
  for (int corner = 0; corner < 8; ++corner) {
    const TVector3f p{(corner & 1 ? 0.5f : -0.5f) * CubeSize.X * s, (corner & 2 ? 0.5f : -0.5f) * CubeSize.Y * s,
                      (corner & 4 ? 0.5f : -0.5f) * CubeSize.Z * s};
    e.Widen(turn.Apply(p));
  }
  CutModelSizeX = std::fabs(e.Max.X - e.Min.X);
  CutModelSizeY = std::fabs(e.Max.Y - e.Min.Y);
  CutModelSizeZ = std::fabs(e.Max.Z - e.Min.Z);
}

void TModelPlacement::StoreOriginalModelSize() {
  OriginalModelSizeX = CutModelSizeX;
  OriginalModelSizeY = CutModelSizeY;
  OriginalModelSizeZ = CutModelSizeZ;
}

// The answer is a percentage of the unscaled model, as the cut sizes already contain CurrentScale.
// With size 120, border 10 and a cut size of 50 the room is 100 and the factor 2, so scale 1 gives
// 200 if X is the tightest axis.
std::optional<double> TModelPlacement::ScaleToFit(double sizeZ, double sizeY, double sizeX) const {
  // The model and a border on both of its sides must fit; the old rule divided by (size - border).
  const double roomX = sizeX - 2 * XBorderSize, roomY = sizeY - 2 * YBorderSize;
  // Written as "not greater than zero" so that a NaN is refused too.
  if (!(roomX > 0) || !(roomY > 0) || !(sizeZ > 0)) return std::nullopt;
  if (!(CutModelSizeX > 0) || !(CutModelSizeY > 0) || !(CutModelSizeZ > 0)) return std::nullopt;
  const double f = std::min({roomX / CutModelSizeX, roomY / CutModelSizeY, sizeZ / CutModelSizeZ});
  return CurrentScale * 100 * f;
}

// One edited size scales the others by the same ratio to the originals. From 200 x 100 x 40,
// entering 100 for X gives 100 x 50 x 20 and 50 percent.
TSizeEdits TModelPlacement::SizeFromEdit(TSizeAxis axis, double value) const {
  const double depth = std::fabs(OriginalCutPlane);
  const double reference = axis == TSizeAxis::X ? OriginalCutSizeX : axis == TSizeAxis::Y ? OriginalCutSizeY : depth;
  const double r = reference != 0 ? value / reference : 1.0;
  TSizeEdits edits{OriginalCutSizeX * r, OriginalCutSizeY * r, depth * r, r * 100};
  // The edited axis takes the typed value exactly, free of rounding and also when its reference is
  // zero and the ratio falls back to 1.
  if (axis == TSizeAxis::X) edits.X = value;
  if (axis == TSizeAxis::Y) edits.Y = value;
  if (axis == TSizeAxis::Z) edits.Z = value;
  return edits;
}

std::optional<TSizeEdits> TModelPlacement::ClampModelToBillet() const {
  std::optional<TSizeEdits> edits;
  double x = CutModelSizeX, y = CutModelSizeY, z = CutModelSizeZ;
  const auto apply = [&](TSizeAxis axis, double value) {
    edits = SizeFromEdit(axis, value);
    x = edits->X;
    y = edits->Y;
    z = edits->Z;
  };
  // Each test sees the sizes left by the one before. Originals of 200 x 100 x 40 in a billet of
  // 100 x 40 x 50 shrink to 100 x 50 x 20 for X, then to 80 x 40 x 16 for Y, and Z fits. Nothing
  // is returned when no axis had to shrink.
  if (BilletSizeX < x) apply(TSizeAxis::X, BilletSizeX);
  if (BilletSizeY < y) apply(TSizeAxis::Y, BilletSizeY);
  if (BilletSizeZ < z) apply(TSizeAxis::Z, BilletSizeZ);
  return edits;
}

// The 0.01 allowance absorbs rounding: a billet of 100 accepts 100.005 but not 100.02.
bool TModelPlacement::ModelInBillet() const {
  return !(CutModelSizeX / 2 > (BilletSizeX + 0.01) / 2 || CutModelSizeY / 2 > (BilletSizeY + 0.01) / 2 ||
           CutModelSizeZ / 2 > (BilletSizeZ + 0.01) / 2);
}

TBox3 TModelPlacement::ModelBoundsBox() const {
  // A border reaches no further than the billet: past its sides there is nothing to cut.
  const double minX = std::max(ModelPosX - XBorderSize, 0.0), minY = std::max(ModelPosY - YBorderSize, 0.0);
  // The border is clipped but the model is not. At position 5, size 50, border 10 and billet 60, X
  // runs from 0 to 60; a model overhanging the billet still keeps its full extent.
  const double maxX = std::min(ModelPosX + CutModelSizeX + XBorderSize, std::max(BilletSizeX, ModelPosX + CutModelSizeX));
  const double maxY = std::min(ModelPosY + CutModelSizeY + YBorderSize, std::max(BilletSizeY, ModelPosY + CutModelSizeY));
  TBox3 box;
  box.Min = {static_cast<float>(std::min(minX, ModelPosX)), static_cast<float>(std::min(minY, ModelPosY)),
             static_cast<float>(-CutModelSizeZ - ModelPosZ)};
  box.Max = {static_cast<float>(maxX), static_cast<float>(maxY), 0};
  return box;
}

TBox3 TModelPlacement::BilletBoundsBox() const {
  TBox3 box;
  // Outside bitmap mode the box reaches down to the model's underside, not to the billet's.
  box.Min = {0, 0, static_cast<float>(BitmapMode ? -BilletSizeZ : -CutModelSizeZ - ModelPosZ)};
  box.Max = {static_cast<float>(BilletSizeX), static_cast<float>(BilletSizeY), 0};
  return box;
}

// Half the model less half the billet lines up their low corners before the offset is added. In Z
// the tops are lined up and the model is then sunk by ModelPosZ.
TVector3f TModelPlacement::DisplayModelPosition() const {
  return {static_cast<float>(CutModelSizeX / 2 - BilletSizeX / 2 + ModelPosX),
          static_cast<float>(CutModelSizeY / 2 - BilletSizeY / 2 + ModelPosY),
          static_cast<float>(BilletSizeZ / 2 - ModelSizeZ / 2 * DisplayScale() - ModelPosZ)};
}

TVector3f TModelPlacement::DisplayToScene(const TVector3f& v) const {
  const auto s = static_cast<float>(CurrentScale);
  const TVector3f p = RotationZ(Rotation).Apply({v.X * s, v.Y * s, v.Z * s});
  const TVector3f at = DisplayModelPosition();
  return {p.X + at.X, p.Y + at.Y, p.Z + at.Z};
}

// For a billet of 100 x 80 x 30 the corner (0, 0, 0) goes to (-50, -40, 15). SceneToBillet is the
// exact reverse, so the two must change together.
TVector3f TModelPlacement::BilletToScene(const TVector3f& p) const {
  return {static_cast<float>(p.X - BilletSizeX / 2), static_cast<float>(p.Y - BilletSizeY / 2),
          static_cast<float>(p.Z + BilletSizeZ / 2)};
}

TVector3f TModelPlacement::SceneToBillet(const TVector3f& p) const {
  return {static_cast<float>(p.X + BilletSizeX / 2), static_cast<float>(p.Y + BilletSizeY / 2),
          static_cast<float>(p.Z - BilletSizeZ / 2)};
}

// Equals SceneToBillet after DisplayToScene apart from rounding, the billet's size cancelling out.
// A turn about Z leaves z alone, so only the upper-left 2 x 2 of the matrix is used.
TVector3f TModelPlacement::DisplayToBillet(const TVector3f& v) const {
  // In double from the display vertex straight to the billet frame, so that no scene value is rounded between.
  const TMatrix3 turn = RotationZ(Rotation);
  const double s = CurrentScale;
  const double x = v.X * s, y = v.Y * s, z = v.Z * s;
  const auto& m = turn.M;
  return {static_cast<float>(m[0][0] * x + m[0][1] * y + CutModelSizeX / 2 + ModelPosX),
          static_cast<float>(m[1][0] * x + m[1][1] * y + CutModelSizeY / 2 + ModelPosY),
          static_cast<float>(z - ModelSizeZ / 2 * DisplayScale() - ModelPosZ)};
}

TFreeForm TModelPlacement::MakeMachiningModel(const TFreeForm& display) const {
  // The copy keeps the default position, turns and scale, since its vertices already hold the
  // placement; taking over the display form's values would place it twice.
  TFreeForm copy;
  copy.MeshObjects = display.MeshObjects;
  for (TMeshObject& mesh : copy.MeshObjects)
    for (TVector3f& v : mesh.Vertices) v = DisplayToBillet(v);
  return copy;
}

bool WriteTempModel(const TModelPlacement& placement, const TFreeForm& display, const QString& fileName,
                    QString* failure) {
  // With no vertices nothing is written and `failure` is left as it was.
  if (!display.HasVertices()) return false;
  return WriteStlFile(
      display, fileName, [&placement](const TVector3f& v) { return placement.DisplayToBillet(v); }, failure);
}
