#pragma once
// The highest a cutter's tip can be raised at a plan position by the elements of a built box set, bounded
// from the set's cell tops: where a link piece is planned at or above that ceiling, the drop cannot raise it
// and need not walk the cells. The ceiling is kept per sub-cell of the set's grid, worked out the first time a
// position in the sub-cell asks.

#include <cstdint>
#include <vector>

#include "Geometry/Curves/CutterShape.h"

class EvaBoxSet;

class LinkDropCeiling {
public:
  // The set must stay alive and unchanged while the ceiling is used.
  LinkDropCeiling(const EvaBoxSet& set, const CCutterShape& cutter);

  // True only when no element of the set can raise the cutter's tip strictly above z at (x, y): the cutter's
  // reach lies inside the grid and every cell in reach stands, less the cutter's underside height there, at or
  // below z. False whenever that is not certain (the set cannot bound its cells, the reach leaves the grid).
  bool CannotRaise(double x, double y, double z);

  // Whether the set's cell tops bound every element a drop of this cutter tests.
  bool Usable() const { return usable_; }

private:
  // A cell in reach of a sub-cell, as its offset from the sub-cell's own cell, with the cutter's lowest underside
  // height over it.
  struct ReachEntry {
    std::int32_t dc, dr;
    double underside;
  };

  float Ceiling(std::int32_t column, std::int32_t row, std::int32_t sx, std::int32_t sy);
  // Where every cell of the grid has one size, the cells in reach of each sub-cell position, worked out once:
  // the distances a hair short, so that the bound stays at or above the one measured cell by cell.
  void BuildReachTables();

  const EvaBoxSet& set_;
  CCutterShape cutter_;
  bool usable_ = false;
  double reach_ = 0.0;
  std::int32_t split_ = 1;      // sub-cells per cell along each axis
  std::vector<float> ceiling_;  // per sub-cell; NaN until asked
  std::vector<std::vector<ReachEntry>> reachBySubCell_;  // split_ x split_ lists; empty for an uneven grid
};
