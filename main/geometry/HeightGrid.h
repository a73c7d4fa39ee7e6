#pragma once
// The model height grid: the upper envelope of the oriented model on a square grid of integer heights in
// units of 0.0001 mm, each cell starting at the cut plane, and the XY extent of the cells above it.

#include <cstdint>
#include <vector>

#include "geometry/ArcInterpolator.h"
#include "model/MachiningTypes.h"

inline constexpr int kGridPointCap = 600000;

// Nearest integer, halves to the even neighbour.
std::int32_t RoundHalfEven(double value);
// Height in mm as grid units (0.0001 mm).
inline std::int32_t HeightUnits(double millimetres) { return RoundHalfEven(millimetres * 10000); }

// The spacing for a model of sizeX x sizeY at the requested spacing: enlarged by the ratio of the point count
// to 600000 when it is larger.
double ModelGridAccuracy(double requested, double sizeX, double sizeY);

class THeightGrid {
public:
  // Counts rnd(size / accuracy); every cell with i < CountX and j < CountY starts at rnd(base * 10000), the last
  // row and column at 0.
  void Reset(double accuracy, double sizeX, double sizeY, double base);

  double Accuracy() const { return accuracy_; }
  int CountX() const { return countX_; }
  int CountY() const { return countY_; }
  std::int32_t BaseHeight() const { return baseHeight_; }
  std::int32_t Cell(int i, int j) const { return cells_[Index(i, j)]; }

  // Height in mm at the grid point nearest (x, y); false outside the grid.
  bool HeightAt(double x, double y, double& z) const;
  // The grid callback: the height, or the base height outside.
  double HeightOrBase(double x, double y) const;
  // The cell nearest (x, y) rises to rnd(z * 10000) when that is higher; outside cells are ignored.
  void Raise(double z, double x, double y);

  // Raises the cells under each triangle (grid-frame vertices, three per triangle) to its height there. With
  // `accurate` the vertical line is cut by the triangle within its Z range, otherwise the downward ray test.
  void Rasterise(const TAffineVectorList& triangles, bool accurate);

  struct TCutExtent {
    bool Found = false;
    TVector3f Min, Max, Centre;
  };
  // The box of the occupied cells with one cell of margin where there is room, from `cutPlane` to 0.
  TCutExtent FindCutExtent(double cutPlane) const;

private:
  std::size_t Index(int i, int j) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(countY_ + 1) + static_cast<std::size_t>(j);
  }
  double accuracy_ = 0.1;
  int countX_ = 0, countY_ = 0;
  double sizeX_ = 0, sizeY_ = 0;  // the model's extent, which the last cells may fall short of
  std::int32_t baseHeight_ = 0;
  std::vector<std::int32_t> cells_;
};

// The ray test of the grid: the line through `origin` along `direction` (not cut off at the origin) against
// the triangle v1, v2, v3, in single precision.
bool RayTriangleIntersect(const TVector3f& origin, const TVector3f& direction, const TVector3f& v1,
                          const TVector3f& v2, const TVector3f& v3, TVector3f* hit = nullptr,
                          TVector3f* normal = nullptr);
