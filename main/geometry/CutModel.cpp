#include "geometry/CutModel.h"

#include <cmath>

namespace {

// From the oriented model to the grid frame: its box moved to X and Y from 0 and its top to Z = 0.
TVector3f GridOffset(const TModelPlacement& placement) {
  return {-placement.ModelMin.X, -placement.ModelMin.Y, -placement.ModelMax.Z};
}

}  // namespace

TAffineVectorList GridFrameTriangles(const TFreeForm& loaded, const TModelPlacement& placement) {
  TAffineVectorList triangles = loaded.Triangles();
  const TMatrix3 m = loaded.Matrix();
  const TVector3f offset = GridOffset(placement);
  for (TVector3f& v : triangles) {
    const TVector3f p = m.Apply(v);
    v = {p.X + loaded.Position.X + offset.X, p.Y + loaded.Position.Y + offset.Y, p.Z + loaded.Position.Z + offset.Z};
  }
  return triangles;
}

void RebuildModelGrid(THeightGrid& grid, const TFreeForm& loaded, const TModelPlacement& placement,
                      double requestedAccuracy, bool accurate) {
  const double accuracy = ModelGridAccuracy(requestedAccuracy, placement.ModelSizeX, placement.ModelSizeY);
  grid.Reset(accuracy, placement.ModelSizeX, placement.ModelSizeY, placement.CutPlane);
  grid.Rasterise(GridFrameTriangles(loaded, placement), accurate);
}

void BuildCutModel(const TFreeForm& loaded, double requestedAccuracy, bool accurate, TModelPlacement& placement,
                   THeightGrid& grid, TFreeForm& display) {
  RebuildModelGrid(grid, loaded, placement, requestedAccuracy, accurate);

  const THeightGrid::TCutExtent extent = grid.FindCutExtent(placement.CutPlane);
  placement.CutModelMin = extent.Min;
  placement.CutModelMax = extent.Max;
  placement.CutModelCentre = extent.Centre;
  placement.CutModelSizeX = std::fabs(extent.Max.X - extent.Min.X);
  placement.CutModelSizeY = std::fabs(extent.Max.Y - extent.Min.Y);
  placement.CutModelSizeZ = std::fabs(extent.Max.Z - extent.Min.Z);
  placement.OriginalCutSizeX = placement.CutModelSizeX;
  placement.OriginalCutSizeY = placement.CutModelSizeY;
  placement.OriginalCutSizeZ = placement.CutModelSizeZ;
  placement.CubeSize = {static_cast<float>(placement.CutModelSizeX), static_cast<float>(placement.CutModelSizeY),
                        static_cast<float>(placement.CutModelSizeZ)};

  // The display mesh carries the orientation in its vertices, its XY origin at the cut model's centre and the
  // model's box centred in Z, so that scale and the Z turn act about that centre.
  display = TFreeForm{};
  display.MeshObjects = loaded.MeshObjects;
  const TMatrix3 m = loaded.Matrix();
  const TVector3f grid0 = GridOffset(placement);
  const TVector3f shift{grid0.X - extent.Centre.X, grid0.Y - extent.Centre.Y,
                        static_cast<float>(placement.ModelSizeZ / 2) + grid0.Z};
  for (TMeshObject& mesh : display.MeshObjects) {
    for (TVector3f& v : mesh.Vertices) {
      const TVector3f p = m.Apply(v);
      v = {p.X + loaded.Position.X + shift.X, p.Y + loaded.Position.Y + shift.Y, p.Z + loaded.Position.Z + shift.Z};
    }
    for (TVector3f& n : mesh.Normals) n = m.Apply(n);
  }
  placement.StoreOriginalModelSize();
}
