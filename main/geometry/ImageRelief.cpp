/*
 * Turns a picture into a relief mesh and fits the placement data to it. The picture's low bytes
 * are read once into a grey array; the mesh builder measures their range, scales the greys to the
 * wanted depth and lays two triangles on each square of neighbouring pixels. Relief creation then
 * centres a copy of that mesh for display and derives the cut-model box from it, storing and
 * placing the result last.
 */
#include "geometry/ImageRelief.h"

#include <algorithm>
#include <cmath>

#include "geometry/ModelImport.h"

TGreyPicture TGreyPicture::FromImage(const QImage& image) {
  // RGB32 gives each pixel one 32-bit word, which the QRgb cast below depends on.
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  TGreyPicture picture;
  picture.Width = pixels.width();
  picture.Height = pixels.height();
  picture.Grey.reserve(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
  for (int r = 0; r < picture.Height; ++r) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(r));
    for (int c = 0; c < picture.Width; ++c) picture.Grey.push_back(static_cast<std::uint8_t>(line[c] & 0xFF));
  }
  return picture;
}

int ImageGreyRange(const TGreyPicture& picture) {
  if (picture.Height <= 0) return -255;
  int smallest = 255, largest = 0;
  for (const std::uint8_t g : picture.Grey) {
    smallest = std::min<int>(smallest, g);
    largest = std::max<int>(largest, g);
  }
  return largest - smallest;
}

TRelief BuildReliefMesh(const TGreyPicture& picture, double depth, double currentScale) {
  TRelief relief;
  const int w = picture.Width, h = picture.Height;
  if (w <= 0 || h <= 0) return relief;
  relief.Range = ImageGreyRange(picture);
  // Dividing by the scale lets the later scaling restore the entered depth. With depth 5, scale 1
  // and greys 50 to 250 the range is 200 and ZScale 0.025, so Z runs from -1.25 to -6.25: the span
  // is 5, but the top is not at 0.
  relief.ZScale = relief.Range > 0 ? depth / relief.Range / currentScale : 0;
  const double flat = -depth / currentScale;
  const auto point = [&](int c, int r) {
    const double z = relief.Range > 0 ? -picture.At(c, h - 1 - r) * relief.ZScale : flat;
    return TVector3f{static_cast<float>(c * relief.XYScale), static_cast<float>(r * relief.XYScale),
                     static_cast<float>(z)};
  };
  relief.Mesh.Vertices.reserve(static_cast<std::size_t>(std::max(0, w - 1)) * static_cast<std::size_t>(std::max(0, h - 1)) * 6);
  for (int r = 0; r + 1 < h; ++r)
    for (int c = 0; c + 1 < w; ++c) {
      // Both triangles run counter-clockwise seen from above, so their normals point to +Z. A
      // picture one pixel wide or high has no square and gives no triangles.
      const TVector3f a = point(c, r), b = point(c, r + 1), cc = point(c + 1, r + 1), d = point(c + 1, r);
      AddTriangle(relief.Mesh, a, cc, b);
      AddTriangle(relief.Mesh, d, cc, a);
    }
  return relief;
}

void ShowPicturePlane(TModelPlacement& p, int width, int height) {
  p.BitmapMode = true;
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  p.CutModelMax = p.ModelMax = {w / 2, h / 2, 0};
  p.CutModelMin = p.ModelMin = {-w / 2, -h / 2, -0.001f};
  p.CutModelSizeX = p.ModelSizeX = std::fabs(p.CutModelMax.X - p.CutModelMin.X);
  p.CutModelSizeY = p.ModelSizeY = std::fabs(p.CutModelMax.Y - p.CutModelMin.Y);
  p.CutModelSizeZ = p.ModelSizeZ = std::fabs(p.CutModelMax.Z - p.CutModelMin.Z);
  p.CubeSize = {static_cast<float>(p.CutModelSizeX), static_cast<float>(p.CutModelSizeY),
                static_cast<float>(p.CutModelSizeZ)};
  p.OriginalCutSizeX = width;
  p.OriginalCutSizeY = height;
  // Replaces the 0.001 set with the cut-model sizes; CutModelSizeZ and CubeSize keep 0.001.
  p.ModelSizeZ = 0.0001;
}

TRelief CreateRelief(const TGreyPicture& picture, TModelPlacement& p, TFreeForm& display) {
  p.BitmapMode = true;
  p.ModelSizeZ = p.ReliefDepth;
  TRelief relief = BuildReliefMesh(picture, p.ReliefDepth, p.CurrentScale);
  display = TFreeForm{};
  // A copy, so centring moves only the display's vertices and the returned relief keeps X and Y
  // counted from 0.
  display.MeshObjects.push_back(relief.Mesh);
  CentreModelOnOrigin(display);
  // A flat relief has no depth of its own to centre: it lies at the bottom of the relief's box.
  if (relief.Range <= 0) TranslateVertices(display, {0, 0, static_cast<float>(-p.ReliefDepth / 2 / p.CurrentScale)});
  p.ModelPosX = p.BilletSizeX / 2;
  p.ModelPosY = p.BilletSizeY / 2;
  p.ModelPosZ = 0;

  // The relief's box as shown (scaled), its depth the entered one.
  TExtents e = GetMeshWorldExtents(display);
  // Min above Max means that no vertex widened the extents, as for a picture one pixel wide; the
  // box then shrinks to a point.
  if (e.Min.X > e.Max.X) e.Min = e.Max = {};
  const auto s = static_cast<float>(p.CurrentScale);
  p.CutModelMin = {e.Min.X * s, e.Min.Y * s, e.Min.Z * s};
  p.CutModelMax = {e.Max.X * s, e.Max.Y * s, e.Max.Z * s};
  p.CutModelSizeX = std::fabs(p.CutModelMax.X - p.CutModelMin.X);
  p.CutModelSizeY = std::fabs(p.CutModelMax.Y - p.CutModelMin.Y);
  p.CutModelSizeZ = std::fabs(p.ReliefDepth);
  p.CubeSize = {static_cast<float>(p.CutModelSizeX / p.CurrentScale), static_cast<float>(p.CutModelSizeY / p.CurrentScale),
                static_cast<float>(p.CutModelSizeZ / p.CurrentScale)};
  p.StoreOriginalModelSize();
  p.PlaceCutModel();
  return relief;
}
