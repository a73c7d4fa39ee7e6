#pragma once
// The working object that turns a surface net into the data of a grid surface tessellation: the grid values
// read from the net's iso-lines, the nodes evaluated on the surface, the patches between the net's lines
// and, for a trimmed surface, the trimming pcurves matched to the surface's boundaries. It refines the grid
// until its cells keep to the chordal tolerance.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Geometry/Polylines/BoxedVertexList.h"
#include "Runtime/Memory/HeapAllocator.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessSimpleNet.h"

class CEntityDatabase;
class CellTrimGrid;
class EvaSurface;
class EvaTrimmedSurface;

template <class T>
using TrimArray = std::vector<T, HeapAllocator<T>>;

struct CTrimSurfaceSettings {
  double tolerance = 0.0;                    // chordal tolerance of ordinary cells
  double largeTriangleSegmentLength = -1.0;  // cells with a longer edge are large; -1: none is
  double largeTriangleTolerance = -1.0;      // chordal tolerance of large cells
  std::int32_t maxInsertions = 0;            // the refinement's budget of grid values
};

// One grid cell: p0 at (u0, v0), p1 at (u1, v1), p2 at (u0, v1), p3 at (u1, v0).
struct CGridCell {
  CGridCell() = default;
  CGridCell(const CVector2d& a, const CVector2d& b, const CVector2d& c, const CVector2d& d, const CVector3f& q0,
            const CVector3f& q1, const CVector3f& q2, const CVector3f& q3)
      : p0(q0), p1(q1), p2(q2), p3(q3), uv0(a), uv1(b), uv2(c), uv3(d) {}
  CVector3f p0, p1, p2, p3;
  CVector2d uv0, uv1, uv2, uv3;
};

struct CCellSplit {
  bool splitU = false;
  bool splitV = false;
};

class CTessTrimSurfaceStructure {
public:
  // The trimmed form: matches every pcurve of the list to a boundary of the evaluator; a boundary left
  // without one is 8016 at Tessellation\TessTrimSurfaceStructure line 170.
  CTessTrimSurfaceStructure(CEntityDatabase* database, EvaTrimmedSurface& evaluator, CEntityKey netKey,
                            const EntityList& pcurveKeys, const CTrimSurfaceSettings& settings);
  // The untrimmed form over the whole parameter rectangle of the surface.
  CTessTrimSurfaceStructure(CEntityDatabase* database, CEntityKey netKey, const CTrimSurfaceSettings& settings,
                            EvaSurface& surface);
  CTessTrimSurfaceStructure(const CTessTrimSurfaceStructure&) = delete;
  CTessTrimSurfaceStructure& operator=(const CTessTrimSurfaceStructure&) = delete;

  // Reads the grid values from the net; with a convergence limit other than -1 also the snapping tolerances.
  // A net without a line in one direction, or with fewer than two grid values in one, is 8004.
  void ExtractGrid(double convergenceLimit);
  void BuildUntrimmedGrid();
  bool HasFlaggedInput() const;
  // Loops on the grid, then the cells: the whole inside cells marked in the patches, the cut ones triangulated
  // into strips. Sets the loops-built flag, the overshoot and the failed-cell count.
  void BuildTrimRegions(EvaTrimmedSurface& evaluator);
  std::int32_t AddNode(const CVector3f& point, const CVector2d& parameters);

  // The trim loops on the grid: each pcurve snapped, cleaned and cut at every grid line it crosses. False when
  // the exterior loop (any loop of a bounded surface) is degenerate (309); other degenerate loops are dropped
  // (316).
  bool BuildLoops(EvaSurface& base, bool isBounded);
  static bool CleanLoop(TrimArray<CVector2d>& points, TrimArray<CGridVal>& words);
  bool PlaceLoopOnGrid(CBoxedVertexList& loop, const TrimArray<CVector2d>& points, const TrimArray<CGridVal>& words,
                       EvaSurface& base, const CTessUntrimmedSurface* locator, bool& singleCell);
  // A bounded surface names no exterior: the loop holding all others becomes it (152 when none does).
  bool ChooseBoundedSurfaceExterior(EvaTrimmedSurface& evaluator);
  // Exterior clockwise, interiors counter-clockwise in (u, v).
  void OrientLoops();
  // The loop that nests the others outermost is the exterior (151 when the label was elsewhere).
  void CheckExteriorLoop();

  // The cells of one block between break lines: returns how many cut cells failed to triangulate.
  std::int32_t TriangulateCellBlock(CellTrimGrid& cells, int iFirst, int iLast, int jFirst, int jLast,
                                    EvaTrimmedSurface& evaluator);
  void EnsureGridNode(CTessGridPatch& block, int iFirst, int jFirst, int i, int j);
  bool TriangulateTrimmedCell(CTessStrip& output, const CTessGridPatch& block, int iFirst, int jFirst,
                              CellTrimGrid& cells, int i, int j);
  std::uint32_t& NodeWord(int i, int j) {
    return nodeWords[static_cast<std::size_t>(i) * static_cast<std::size_t>(nodeRowWidth) + static_cast<std::size_t>(j)];
  }

  // Inserts grid values until the cells keep to the tolerance; true when nothing was inserted. A refinement
  // cut short by its budget or its three passes logs warning 692; a cell whose deviation is not a number
  // sets flag (the tessellation cannot be trusted) and is logged.
  bool RefineGrid(bool& flag);
  void ReindexGrid(double convergenceLimit);
  bool CellWithinTolerance(const CGridCell& cell);
  CCellSplit ChooseCellSplit(const CGridCell& cell);
  std::vector<CGridCell> SplitCellAt(const CGridCell& cell, const TrimArray<double>& newU, int firstU, int lastU,
                                     const TrimArray<double>& newV, int firstV, int lastV);
  static bool FindValuesInside(const TrimArray<double>& values, const CInterval& interval, int& first, int& last);

  // The working arrays the creators take over.
  void ClearNodesAndPatches();

  CEntityDatabase* database = nullptr;
  double tolerance = 0.0;
  double largeTriangleSegmentLength = -1.0;
  double largeTriangleTolerance = -1.0;
  EvaSurface* surface = nullptr;
  bool isTrimmed = false;
  std::int32_t maxInsertions = 0;
  std::vector<CTypedDtbObjectPtrR<CTessPCurve>> interiorPCurves;
  CTypedDtbObjectPtrR<CTessPCurve> exteriorPCurve;
  CTypedDtbObjectPtrR<CTessSimpleNet> net;
  CTypedDtbObjectPtrR<CTessUntrimmedSurface> untrimmedSurface;
  bool hasExterior = false;
  bool loopsBuilt = false;
  std::int32_t failedCells = 0;
  double maxRangeExcess = 0.0;  // the overshoot: how far a loop point lay outside the grid
  CEntityKey netKey;
  CEntityKey exteriorPCurveKey;
  EntityList interiorPCurveKeys{false};
  TrimArray<CVector3f> gridPoints;
  TrimArray<CVector2d> gridParams;
  TrimArray<CBoxedVertexList> trimLoops;
  TrimArray<double> uLineValues;
  TrimArray<double> vLineValues;
  TrimArray<double> uGridValues;
  double uSnapTolerance = -1.0;
  TrimArray<double> vGridValues;
  double vSnapTolerance = -1.0;
  TrimArray<std::int32_t> uBreakIndices;
  TrimArray<std::int32_t> vBreakIndices;
  TrimArray<CTessGridPatch> patches;
  TrimArray<CTessStrip> strips;
  // One word per grid node, u outer: its point index and whether it has one, and the mark of the cell above
  // and to the right of it (4 inside, 5 cut, 6 cut and failed).
  TrimArray<std::uint32_t> nodeWords;
  int nodeRowWidth = 0;

private:
  void InitialiseArrays();
  void AssignPCurves(EvaTrimmedSurface& evaluator, const EntityList& pcurveKeys);
  void DeriveSnapTolerances(double convergenceLimit);
  void RebuildBreakIndices();
  CVector3f SurfacePoint(double u, double v) const;

  bool nonFiniteDeviation_ = false;
};

// Whether a trimmed result is created broken (5042) instead of 5032.
bool TrimmedResultIsBroken(bool evaluatorBroken, bool flaggedInput, bool loopsBuilt, std::int32_t failedCells);

// x on the nearest grid value within the tolerance (the lower one on a tie), clamped into the values' range;
// overshoot grows to the distance clamped away.
double SnapToGridValues(const TrimArray<double>& values, double tolerance, double x, double& overshoot);
