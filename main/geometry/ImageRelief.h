#pragma once
// Picture reliefs: a grey picture becomes a triangle mesh whose depth follows each pixel's grey level (black
// at the top, white deepest), sized and placed in the billet like a cut model.

#include <QImage>

#include <cstdint>
#include <vector>

#include "geometry/MeshTools.h"
#include "geometry/ModelPlacement.h"

// The adjusted picture's grey levels, row 0 at the top.
struct TGreyPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Grey;  // Width x Height, row by row
  std::uint8_t At(int column, int row) const {
    return Grey[static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(column)];
  }
  // The lowest byte of each 32-bit pixel (the blue channel, the grey level of an adjusted picture).
  static TGreyPicture FromImage(const QImage& image);
};

// Largest less smallest grey level; -255 for a picture without rows.
int ImageGreyRange(const TGreyPicture& picture);

struct TRelief {
  int Range = 0;
  double ZScale = 0;  // mm per grey level before scaling; 0 for a picture of one grey
  double XYScale = 1;
  TMeshObject Mesh;
};

// Two triangles per pixel square, vertices one millimetre per pixel with the picture's top row at the largest
// Y. A picture of one grey level gives a flat relief at the full depth instead of dividing by a zero range.
TRelief BuildReliefMesh(const TGreyPicture& picture, double depth, double currentScale);

// The picture shown flat before its relief exists: one millimetre per pixel, 0.001 deep.
void ShowPicturePlane(TModelPlacement& placement, int width, int height);

// Builds the relief into `display` (centred on its origin) and sizes and places it in the billet.
TRelief CreateRelief(const TGreyPicture& picture, TModelPlacement& placement, TFreeForm& display);
