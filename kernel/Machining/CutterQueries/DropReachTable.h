#pragma once
// The cells a drop of one cutter can reach about the cell under its axis, in the order the ring walk visits them,
// for a grid whose cells all have one size; with the cutter's lowest underside over each cell and the highest
// entry of each cell's lists. A walk through the table passes over every cell whose lists stand too low to raise
// the cutter before working out the cell's reach, and visits the others in the ring walk's own order, so it
// offers the same elements in the same order and comes to the same rest and contact.

#include <cstdint>
#include <vector>

#include "Geometry/Curves/CutterShape.h"

class BoxSetGrid;
class EvaBoxSet;

// The lowest the cutter's underside stands within its reach at plan distance d from the axis or beyond.
double LowestUndersideFrom(const CCutterShape& cutter, double d);

// The one cell width and height of a grid whose cells all have one size, with the scale of its coordinates;
// false for an uneven or empty grid.
bool EvenCellSize(const BoxSetGrid& grid, double& width, double& height, double& scale);

class CDropReachTable {
public:
  // A cell in reach, as its offset from the cell under the axis, with the cutter's lowest underside over it from
  // anywhere in that cell (a hair low).
  struct Offset {
    std::int32_t dc, dr;
    double underside;
    std::int64_t cellStep;  // dc + dr * columns
  };
  // The highest entry of a cell's lists, and of its vertex and facet lists together; -infinity for an empty list.
  struct Heads {
    float top, vertex, facet, edge, vertexOrFacet;
  };

  // The set must stay built and unchanged, and the cutter alive and unchanged, while the table is used; it serves
  // the drops of that cutter object only.
  CDropReachTable(const EvaBoxSet& set, const CCutterShape& cutter);

  bool Usable() const { return !offsets_.empty(); }
  // Whether every offset about cell (column, row) lies inside the grid, so that no drop there meets its border.
  bool Covers(std::int32_t column, std::int32_t row) const {
    return !offsets_.empty() && column >= spanX_ && column < columns_ - spanX_ && row >= spanY_ && row < rows_ - spanY_;
  }
  const std::vector<Offset>& Offsets() const { return offsets_; }
  const Heads& HeadsOf(std::int64_t cell) const { return heads_[static_cast<std::size_t>(cell)]; }
  const CCutterShape* Cutter() const { return cutter_; }

private:
  const CCutterShape* cutter_;
  std::vector<Offset> offsets_;
  std::vector<Heads> heads_;
  std::int32_t spanX_ = 0, spanY_ = 0;  // the largest offsets
  std::int32_t columns_ = 0, rows_ = 0;
};
