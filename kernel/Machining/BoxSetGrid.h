#pragma once
// The plan grid laid over the elements of a box set: column and row layout, cell lookup and the cell ranges a
// disc or a capsule touches.

#include <cstdint>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/CutterShape.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

struct CCellRange {
  int32_t first = 0;
  int32_t count = 0;
};

int32_t FindGridCell(const double* bounds, const double range[2], int32_t n, double x);

class BoxSetGrid {
public:
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t cellCount = 0;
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

  void Init(const float xRange[2], const float yRange[2], float width, const float zRange[2], bool keepPlanarArcs);
  int32_t ColumnOf(double x) const;
  int32_t RowOf(double y) const;
  CCellRange ColumnsNear(double x, double r) const;
  CCellRange ColumnsOfSpan(double x0, double x1, double r) const;
  CCellRange RowsInDisc(int32_t column, const CVector3f& centre, double r) const;
  CCellRange RowsInCapsule(int32_t column, const CVector3f& p, const CVector3f& q, double dt, double dy,
                           double r) const;
  CCellRange ClampedRows(double lo, double hi) const;
  CCellRange ClampedColumns(double lo, double hi) const;
};

// (lo, hi) of the capsule of radius r about p-q on the line x = X.
std::pair<double, double> CapsuleYRangeAtX(double X, const CVector3f& p, const CVector3f& q, double dt, double dy,
                                           double r);
