#include "geometry/CutModel.h"

#include <algorithm>
#include <cmath>

#include "base/WorkStop.h"

namespace {

// From the oriented model to the grid frame: its box moved to X and Y from 0 and its top to Z = 0.
TVector3f GridOffset(const TModelPlacement& placement) {
  return {-placement.ModelMin.X, -placement.ModelMin.Y, -placement.ModelMax.Z};
}

// The X and Y extent of the triangles' parts at or above the cut plane (each triangle clipped at the plane);
// false when no triangle reaches it.
bool ExtentAbove(const TAffineVectorList& triangles, double cutPlane, TVector3f& min, TVector3f& max) {
  bool found = false;
  const auto widen = [&](double x, double y) {
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (!found) {
      min = {fx, fy, 0};
      max = min;
      found = true;
    }
    min.X = std::min(min.X, fx);
    min.Y = std::min(min.Y, fy);
    max.X = std::max(max.X, fx);
    max.Y = std::max(max.Y, fy);
  };
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      const TVector3f& a = triangles[t + k];
      const TVector3f& b = triangles[t + (k + 1) % 3];
      if (a.Z >= cutPlane) widen(a.X, a.Y);
      // An edge through the plane meets it where the part above begins.
      if ((a.Z < cutPlane) != (b.Z < cutPlane)) {
        const double f = (cutPlane - a.Z) / (static_cast<double>(b.Z) - a.Z);
        widen(a.X + f * (static_cast<double>(b.X) - a.X), a.Y + f * (static_cast<double>(b.Y) - a.Y));
      }
    }
  }
  return found;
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
  ThrowIfWorkStopped();

  THeightGrid::TCutExtent extent = grid.FindCutExtent(placement.CutPlane);
  placement.CutGridSizeX = std::fabs(extent.Max.X - extent.Min.X);
  placement.CutGridSizeY = std::fabs(extent.Max.Y - extent.Min.Y);
  // The cut model's size is the model's as read, not the grid's cells; the grid's rounding up stays for the
  // billet.
  TVector3f min, max;
  if (ExtentAbove(GridFrameTriangles(loaded, placement), placement.CutPlane, min, max)) {
    extent.Min.X = min.X;
    extent.Min.Y = min.Y;
    extent.Max.X = max.X;
    extent.Max.Y = max.Y;
    extent.Centre.X = (min.X + max.X) / 2;
    extent.Centre.Y = (min.Y + max.Y) / 2;
  }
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
  ThrowIfWorkStopped();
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
