#pragma once
// A grid over the XY plane whose cells list the passes with a move within reach of the cell, so that a point is
// measured against those passes only: a pass with a point within reach (in space) of a point has a move whose
// XY box, grown by the reach, holds the point, and that box is listed in every cell it meets.

#include <cstdint>
#include <span>
#include <vector>

#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Coordinates.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"

class CPassReachGrid {
public:
  CPassReachGrid() = default;
  CPassReachGrid(const std::vector<EvaluatorHolder<EvaToolpathFrag>>& passes, double reach);
  // The indices of the passes listed in the cell of the point, ascending.
  std::span<const std::int32_t> PassesNear(const CVector3d& p) const;

private:
  int Column(double x) const;
  int Row(double y) const;

  double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0;
  int columns_ = 0, rows_ = 0;
  std::vector<std::int32_t> first_;  // per cell, where its passes start in passes_; one past the last cell too
  std::vector<std::int32_t> passes_;
};
