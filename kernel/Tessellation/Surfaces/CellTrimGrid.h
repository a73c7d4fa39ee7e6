#pragma once
// Where the trim loops meet each cell of the parameter grid: per cell the entries and exits of loop pieces in
// order round the cell's boundary, the loops lying wholly inside it, and whether a loop runs along its low-u
// or low-v side. The cell triangulation reads it, repairing a cell's list just before it uses it.

#include <cstdint>
#include <span>

#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/BoxedVertexList.h"
#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"

// A point on a cell's boundary, clockwise from its lower-left corner: 0-1 up the low-u side, 1-2 along the
// high-v side, 2-3 down the high-u side, 3-4 back along the low-v side. Corners are 0, 1, 2 and 3.
using CellBoundaryPosition = double;

struct CellTrimRecord {
  enum Kind : std::int32_t {
    kEntry = 1,
    kExit = 2,
    kWholeExterior = 4,
    kWholeInterior = 5,
    kEntryUsed = 6,
    kExitUsed = 7,
    kWholeUsed = 8,
  };
  static constexpr double kWholeLoopPosition = 10.0;

  std::int32_t loop = 0;
  std::int32_t vertex = 0;  // position in the loop's index vector; 0 for whole loops
  std::int32_t kind = 0;
  CellBoundaryPosition position = 0.0;
};

struct TrimCell {
  TrimArray<CellTrimRecord> records{ThreadHeapAllocator<CellTrimRecord>()};
  bool lowUBlocked = false;  // a loop runs along the side towards cell (i - 1, j)
  bool lowVBlocked = false;  // ... towards cell (i, j - 1)
};

class CellTrimGrid {
public:
  void SetUp(std::span<const double> uValues, int firstU, int lastU, std::span<const double> vValues, int firstV,
             int lastV);
  void AddLoop(const CBoxedVertexList& loop, std::span<const CVector2d> parameters, int loopIndex);
  void AddEvent(int i, int j, const CVector2d& point, int vertex, int loopIndex, bool isEntry);
  void AddTouchingPair(int i, int j, const CVector2d& point, int vertex, int loopIndex, bool entryFirst);
  // Makes entries and exits alternate by one swap where two consecutive loop vertices met the boundary in the
  // wrong order; false when the list cannot be made consistent.
  static bool RepairCellRecords(TrimArray<CellTrimRecord>& records);

  // -1 when the point is not on the cell's boundary.
  CellBoundaryPosition PositionInCell(int i, int j, const CVector2d& point) const;
  bool HasCell(int i, int j) const { return i >= 0 && j >= 0 && i < rows_ && j < columns_; }
  TrimCell& Cell(int i, int j) { return cells_[static_cast<std::size_t>(j + i * columns_)]; }
  const TrimCell& Cell(int i, int j) const { return cells_[static_cast<std::size_t>(j + i * columns_)]; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

private:
  int rows_ = 0;     // u spans
  int columns_ = 0;  // v spans
  TrimArray<double> u_{ThreadHeapAllocator<double>()};
  TrimArray<double> v_{ThreadHeapAllocator<double>()};
  TrimArray<TrimCell> cells_{ThreadHeapAllocator<TrimCell>()};
};

// 1 to 4 for the open quadrants counter-clockwise from (+, +), 11 to 14 along +v, -u, -v, +u, 0 for no direction.
int DirectionQuadrant(double du, double dv);
// Orders two directions leaving a grid line to one side by their turn from the line.
double SideOrderKey(int sideCode, double diamondAngle);
double RangeFraction(double lo, double hi, double x);
