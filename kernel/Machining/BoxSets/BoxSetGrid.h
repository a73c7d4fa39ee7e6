#pragma once
// The regular plan grid every box set lays over its elements: the cell layout from an X range, a Y range and a
// wanted box width, the column or row of a coordinate, and the columns an interval touches and the rows of one
// column that a disc or a capsule touches. The owner keeps the per-cell lists; cells are numbered
// column + row * columns, and neighbouring cells share their closed boundaries.

#include <cstdint>
#include <utility>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/Curves/CutterShape.h"

// First cell and cell count of a range; a count of 0 or less means no cells.
struct CCellRange {
  std::int32_t first = 0;
  std::int32_t count = 0;
  bool IsEmpty() const { return count <= 0; }
  bool operator==(const CCellRange& o) const { return first == o.first && count == o.count; }
};

// The cell along one axis of boundaries b[0..n] over [range[0], range[1]] that contains x: below 0 or at least n
// outside (x equal to the high end gives n). On a collapsed axis (both ends equal) the one cell holds exactly
// that value; a NaN lies outside below.
std::int32_t FindGridCell(const double* bounds, const double range[2], std::int32_t n, double x);

// A plan rectangle a grid may be cut down to (see BoxSetGrid::Init).
struct CGridWindow {
  double xLo = 0.0, xHi = 0.0, yLo = 0.0, yHi = 0.0;
};

// r = -1 exactly in the range operations: no radius applies, every column (row) is meant.
inline constexpr double kNoRadius = -1.0;

class BoxSetGrid {
public:
  BoxSetGrid() = default;

  // Lays the grid out; every layout field is set anew on each call. A width that is not a positive finite
  // number, or a range that is not finite, is bad input (8017). With a window only the columns and rows of that
  // layout which meet the window are kept (at least one of each), their bounds exactly those of the whole layout,
  // so that a cell holds what it would hold in the whole grid.
  void Init(const float xRange[2], const float yRange[2], float width, const float zRange[2], bool keepPlanarArcs,
            const CGridWindow* window = nullptr);

  std::int32_t ColumnOf(double x) const;
  std::int32_t RowOf(double y) const;
  CCellRange ColumnsNear(double x, double r) const;
  CCellRange ColumnsOfSpan(double x0, double x1, double r) const;
  // Clamped ranges of a closed interval, as every range operation clamps them.
  CCellRange ColumnsOfInterval(double lo, double hi) const;
  CCellRange RowsOfInterval(double lo, double hi) const;
  CCellRange RowsInDisc(std::int32_t column, const CVector3f& centre, double r) const;
  // p precedes q by x, then by y; dt and dy as CapsuleYRangeAtX takes them.
  CCellRange RowsInCapsule(std::int32_t column, const CVector3f& p, const CVector3f& q, double dt, double dy,
                           double r) const;
  std::int64_t CellOf(std::int32_t column, std::int32_t row) const {
    return column + static_cast<std::int64_t>(row) * columns;
  }

  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::int64_t cellCount = 0;
  double cellDiagonal = 0.0;
  double xLo = kEmptyRangeLo, xHi = kEmptyRangeHi;
  double yLo = kEmptyRangeLo, yHi = kEmptyRangeHi;
  CBox3f box;
  float width = 0.0f;
  std::vector<double> xBounds;
  std::vector<double> yBounds;
  bool keepPlanarArcs = false;
  bool facetListFlag = false;
  CCutterShape cutter;
  bool smoothingFlag = false;
  double cellTolerance = 0.0;
};

// The Y extent (lo, hi) on the line x = X of the capsule of radius r about the plan segment p-q (p before q by
// x, then y), with dt = r |q.y - p.y| / (L |q.x - p.x|) and dy = r |q.x - p.x| / L for the plan length L, both 0
// when q.x equals p.x.
std::pair<double, double> CapsuleYRangeAtX(double X, const CVector3f& p, const CVector3f& q, double dt, double dy,
                                           double r);
