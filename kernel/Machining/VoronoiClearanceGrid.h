#pragma once
// A uniform grid over the boundary segments of one build attempt: tells whether any boundary point lies inside
// a circle, so that only empty circles become diagram vertices.

#include <vector>

#include "Geometry/Coordinates.h"

class VoronoiClearanceGrid {
public:
  void Build(std::vector<CVector2d> segmentEnds);  // pairs (a, b)
  // True when some segment comes nearer to the centre than radius - tolerance.
  bool Intrudes(const CVector2d& centre, double radius, double tolerance) const;

private:
  std::vector<CVector2d> ends_;
  std::vector<int> cellStart_;
  std::vector<int> entries_;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 0, ny_ = 0;
};
