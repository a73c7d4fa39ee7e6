#pragma once
// The planar layout of grid pass plans: layout lines in a line store, the pieces of them that lie inside the
// boundaries (segments, as positions on their line), the growing, joining and merging of those pieces, and
// the grid they become: a shared planar point store with groups of polylines, one group per layout line.

#include <cstdint>
#include <vector>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/Passes/GridPassStepping.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"

// The part of one layout line that lies inside the boundaries.
struct GridSegment {
  CToolpathFragEnd start;
  CToolpathFragEnd end;
  std::uint8_t clipAttribute = 0;  // merging two segments ORs it
  std::uint8_t clipMark = 0;
};
// The segments of every line, in line order and along each line.
using GridSegments = std::vector<std::vector<GridSegment>>;

// Layout lines over a point store of three floats per point; a line's positions are on its moves, move j
// running from vertex j-1 to vertex j (j from 1).
struct GridLineStore {
  WorkMsArray points;
  std::vector<WorkGridC> lines;
  std::vector<GridLineRecord> records;  // one per line, or none

  // Appends a polyline through the points (narrowed to floats, z = 0).
  void AddLine(const std::vector<CVector2d>& vertices);
  void AddLine(const CVector2d& a, const CVector2d& b) { AddLine(std::vector<CVector2d>{a, b}); }
  int VertexCount(int line) const { return lines[static_cast<std::size_t>(line)].count; }
  CVector3d Vertex(int line, int position) const;
  CToolpathFragEnd LineStart(int line) const;
  CToolpathFragEnd LineEnd(int line) const;
  // The length along a line from position a to position b (b not before a).
  double PathLength(int line, const CToolpathFragEnd& a, const CToolpathFragEnd& b) const;
};

// The grid that the passes are stepped along: planar points shared by every polyline, and per group its
// polylines with, for the plans that have them, one line record per polyline.
struct GridPassGrid {
  WorkMsArray points;
  std::vector<std::vector<WorkGridC>> groups;
  std::vector<std::vector<GridLineRecord>> records;

  GridPassGrid() { points.planar = true; }
  // Starts a polyline in the last group; points beyond the 24-bit vertex index are refused (8017).
  WorkGridC& AddPolyline();
  void AddVertex(WorkGridC& polyline, const CVector2d& point);
  CVector2d Vertex(const WorkGridC& polyline, int position) const;
};

// Every segment becomes a polyline of the grid (line records copied when the store has them); every line with
// a segment becomes a group.
void SegmentsToPolylines(const GridSegments& segments, const GridLineStore& store, GridPassGrid& grid);

// Joins segments of one line whose gap along it is at most maxGap, or whose ends are equal; lines from
// firstLine on.
void JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap, std::size_t firstLine = 0);

// Grows the pieces of two-vertex lines by the extension at both ends, never beyond the ends of their line;
// two pieces closer than twice the extension along their line become one.
void ExtendLinearSegments(GridSegments& segments, const GridLineStore& store, double extension);

// Raster lines at a fixed angle (radians) and stepover across the extents [uMin, uMax] along u and
// [vMin, vMax] along the line direction v, reaching one unit plus the extension beyond them at both ends.
struct RasterDirections {
  CVector2d v, u;
};
RasterDirections RasterDirectionsOf(double angle);
void LayOutRasterLines(GridLineStore& store, double angle, double stepover, double extension, float vMin, float vMax,
                       float uMin, float uMax);

// Radial lines from the focal point, one stepover apart at the outer radius, between two angles (radians).
struct RadialLayout {
  CVector2d focus;
  double closeRadius = 0.0, farRadius = 0.0;
  double startAngle = 0.0, endAngle = 0.0;
  double extension = 0.0;
  double stepover = 1.0;
};
void LayOutRadialLines(GridLineStore& store, const RadialLayout& layout);
// How many lines the layout makes (NaN or infinite for parameters the layout refuses).
double RadialLineCount(const RadialLayout& layout);

// An Archimedean spiral around the focal point, one stepover of growth per turn from the close radius until
// the far radius, linearised to the tolerance; one polyline per turn.
struct SpiralLayout {
  CVector2d focus;
  double closeRadius = 0.0, farRadius = 0.0;
  double stepover = 1.0;
  double spiralLinearisationTolerance = 0.01;
  bool clockwise = true;
};
// The exact point of the spiral at n/m turns.
CVector2d SpiralPoint(const SpiralLayout& layout, std::int64_t n, std::int64_t m);
void LayOutSpiralTurns(GridLineStore& store, const SpiralLayout& layout);
// About how many points the spiral's turns hold, before any is made.
double SpiralPointCount(const SpiralLayout& layout);
// Joins pieces along the spiral, also across turns; turns passed over completely gain a whole-turn piece.
void JoinSpiralSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap);

// The chord points of an arc move from start to end about the centre (fractions 1/k .. (k-1)/k and the end),
// k chosen to keep the chord error within the tolerance.
std::vector<CVector2d> ArcChordPoints(const CVector2d& start, const CVector2d& centre, const CVector2d& end,
                                      bool clockwise, double tolerance);
