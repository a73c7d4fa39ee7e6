#pragma once
// The rectangular-grid triangulation of a surface's parameter box. The grid: two ascending lists of grid
// values refined until every grid line and every cell follows the surface within the chordal tolerance, with,
// for every final cell, how far its two diagonal splits stray from the surface (fewer than 1,000,000 points).
// The triangulation: cells split along their better diagonal or around their centre, then edges and
// triangles split until the surface's midpoints and centroids lie within the tolerance.

#include <cstdint>
#include <utility>

#include "Geometry/Interval.h"
#include "Tessellation/Surfaces/ParamMesh.h"

class CProgressScope;
class EvaSurface;

// From the plan's parameters ("NewTessellation..."), in this order.
struct GridCellSizeSettings {
  bool adjustGridCellSizes = false;
  double maxCellSize = 0.0;  // a 3D length
  double maxCellAspectRatio = 0.0;
  double minLengthForAspectCheck = 0.0;  // a 3D length
  int maxSplitsForCellSize = 1;
  int maxSplitsForAspectRatio = 1;
};

// The curvature thresholds: areaThreshold is a 3D length whose square is compared with cell areas,
// angleThreshold is in degrees.
using GridCurvatureThresholds = std::pair<double, double>;

// One measured cell: its c00 corner and the deviations of the splits along diagonal A (c00-c11) and
// diagonal B (c01-c10).
struct CellCheck {
  double cornerU = 0.0, cornerV = 0.0;
  double devA = 0.0, devB = 0.0;
};

// The mesh records of one grid cell: corners, the sides at v[j-1], u[i-1], v[j] and u[i], the deviations.
struct GridCell {
  std::int32_t c00 = -1, c01 = -1, c10 = -1, c11 = -1;
  std::int32_t e00_10 = -1, e00_01 = -1, e01_11 = -1, e10_11 = -1;
  double devA = 0.0, devB = 0.0;
};

struct CellMeasure {
  bool passes = true;
  double devA = 0.0, devB = 0.0;
};

class UntrimmedGridTriangulator {
public:
  // The work mesh's box starts as the surface's parameter ranges.
  UntrimmedGridTriangulator(EvaSurface& surface, double tolerance, const GridCurvatureThresholds& thresholds,
                            const GridCellSizeSettings& settings);

  // Replaces the result mesh's settings, vertices, triangles and edges by the grid triangulation (its lookup
  // maps are left alone). approximate: the grid reached its size limit and was resampled to 1000 values per
  // direction without a tolerance check, or the tolerance splits reached their bound.
  static void Triangulate(EvaSurface& surface, double tolerance, const GridCellSizeSettings& settings,
                          const GridCurvatureThresholds& thresholds, bool restrictToTrimRange,
                          const CInterval& uTrimRange, const CInterval& vTrimRange, ParamMesh& result,
                          bool& approximate, int trimLoopCount, bool outerIsDomain, CProgressScope& progress);

  static void RestrictToTrimRange(HeapVector<double>& list, const CInterval& range);
  static void ResampleValues(HeapVector<double>& list, int count);
  void DetectClosureAndPoles(const HeapVector<double>& u, const HeapVector<double>& v);
  void SetUpCells(const HeapVector<double>& u, const HeapVector<double>& v, const HeapVector<CellCheck>& checks,
                  bool approximate);
  void TriangulateCells();
  void TriangulateCell(const GridCell& cell);
  // Splits edges and triangles until the surface's midpoints and centroids lie within the tolerance; false
  // when the splits reached their bound first (the mesh is then approximate).
  bool CheckWithinTolerance();

  // Refines both lists in place; on success one check per final cell, u interval outer, v interval inner.
  // False when the grid reached 1,000,000 points or spent its line tests (the lists then hold the values
  // inserted so far).
  bool GenerateGrid(HeapVector<double>& u, HeapVector<double>& v, HeapVector<CellCheck>& checks);

  // A and B lie on one grid line (differing in u only when alongU). false: no split.
  bool FindGridLineSplit(const CVector2d& a, const CVector2d& b, bool alongU, bool fullTest, double& split);
  // Whether s lies within 1e-5 of the box size of an end of A-B (either coordinate asked for).
  bool IsSplitTooClose(const CVector2d& a, const CVector2d& b, const CVector2d& s, bool checkU, bool checkV) const;
  // A deviation that is not a number counts as beyond the tolerance.
  CellMeasure MeasureCell(const ParamVertex& c00, const ParamVertex& c01, const ParamVertex& c10,
                          const ParamVertex& c11);
  bool AdjustToleranceForCurvature(HeapVector<double>& u, HeapVector<double>& v);
  void AdjustGridCellSizes(HeapVector<double>& u, HeapVector<double>& v);
  static void SubdivideIntervals(HeapVector<double>& result, const HeapVector<double>& source,
                                 const HeapVector<std::int32_t>& counts);

  static constexpr std::int64_t kMaxGridPoints = 1000000;
  // The grid line tests one grid may take before it counts as full: each split of a cell tests its lines again.
  static constexpr std::int64_t kMaxLineTests = 20000000;

  EvaSurface* surface;
  double tolerance;
  // Copied, not referenced: a braced pair handed in would otherwise dangle.
  GridCurvatureThresholds thresholds;
  bool useAdjustedTolerance = false;
  double adjustedTolerance;
  GridCellSizeSettings settings;
  ParamMesh mesh;
  HeapVector<GridCell> cells;

  enum class PassResult { kNothing, kInserted, kLimit };

private:
  // One pass over the grid lines of one direction, from interval `first`.
  PassResult RefineLines(HeapVector<double>& u, HeapVector<double>& v, bool alongU, bool fullTest,
                         std::size_t first);
  PassResult CurvatureSweep(HeapVector<double>& u, HeapVector<double>& v, bool alongU);
  ParamVertex Vertex(double u, double v);

  std::int64_t lineTestsLeft_ = kMaxLineTests;
};
