#pragma once
// The stay-on-surface link path: a chain of circles wrapped by arcs and joined by common tangents, from a start
// circle to an end circle at one cutting level, routed through the cells of the level's area around its
// islands and walls, simplified, and checked to stay inside the area before it is written. Also the area's
// cell services the path uses: locating a point's cell, the corridor of cell-edge crossings between two
// cells, and the gap check that feeds a cell's outline into a link corridor.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Coordinates.h"
#include "Machining/Linking/LinkCorridor.h"
#include "Machining/Linking/StayOnSurfaceNodes.h"

class EvaTessToolpathAreaClear;
class ToolpathBuilder;

struct CAreaCellLocation {
  std::int32_t cell = 0;
  double distance = 0.0;  // signed: positive inside the cell's outline, capped at the margin + 1
};

// The cell holding the point (the first with the largest signed distance); cell 0 and the distance to the
// boundary profiles when the area has no cells.
CAreaCellLocation LocateCell(const EvaTessToolpathAreaClear& area, const CVector2d& point);
// The signed distance from the point to one cell's outline (profile spans and cell edges), capped at limit.
double SignedDistanceToCell(const EvaTessToolpathAreaClear& area, int cell, const CVector2d& point, double limit);

struct CLinkCrossing {
  std::int32_t edge = 0;
  std::int32_t cell = 0;  // the cell on the start side of the edge
  CVector2d point;
  bool side = false;
};

// The cell-edge crossings from the start's cell to the end's, in path order; empty in one cell or when the
// start's cell cannot be reached.
std::vector<CLinkCrossing> FindCellCorridor(const EvaTessToolpathAreaClear& area, const CVector2d& S, int startCell,
                                            const CVector2d& E, int endCell);

// Adds profile `profile` from position `from` to position `to`, walking forward round the closed polyline.
void FeedProfileToCorridor(const EvaTessToolpathAreaClear& area, CLinkCorridor& corridor, int profile, int from, int to);
// Adds the boundary span leading from cell edge V (walked forward when aV) to cell edge S.
void FeedProfileSpanToCorridor(const EvaTessToolpathAreaClear& area, CLinkCorridor& corridor, int edgeV, bool aV,
                               int edgeS, bool bS);
// A corridor for the gap a-b fed with the outline of the cell (or every boundary profile of an area without
// cells), and whether its route search succeeded. a and b must outlive the corridor.
std::pair<std::unique_ptr<CLinkCorridor>, bool> CheckGapInCell(const EvaTessToolpathAreaClear& area, const CVector2d& a,
                                                               const CVector2d& b, int cell);

// True when the arc runs outside the area between two of its meetings with the area's outlines.
bool ArcLeavesArea(const CArc2d& arc, EvaTessToolpathAreaClear& area);

class CLinkPath {
public:
  using Node = CLinkPathNodeList::iterator;

  CLinkPath() = default;
  // Start arc on circle 1 from `start`, their common tangent, end arc on circle 2 to `end`.
  CLinkPath(const CVector2d& start, const CVector2d& centre1, double radius1, bool clockwise1, const CVector2d& centre2,
            double radius2, bool clockwise2, const CVector2d& end, EvaTessToolpathAreaClear& area);

  // The straight parts and the arcs of the inner nodes; the two end arcs do not count.
  double Length() const;
  // Writes the path as one profile at the builder's constant Z; returns the last point written.
  CVector2d Emit(ToolpathBuilder& builder, bool skipLastArc) const;

  // Routes the path through the area's cells and round what blocks its gaps, then pulls it tight; false when
  // some gap had no corridor route.
  bool Route(EvaTessToolpathAreaClear& area);
  void Simplify(EvaTessToolpathAreaClear& area, double minArcAngle);
  // -1 when the path leaves the area and cannot be repaired, else the number of gaps repaired.
  int CheckClearance(EvaTessToolpathAreaClear& area);

  bool TangentBetween(CVector2d& P, CVector2d& Q, Node p, Node q) const;
  bool FitNodeTangents(CLinkPathNode& W, CVector2d& P, CVector2d& Q, Node p, Node q) const;
  // Wraps the contacts that cut into the gaps between `from` and `to`, deepest first; returns how many.
  int InsertDetourContacts(Node from, Node to, std::vector<CCorridorContact>& contacts, double minGap);
  // A node per crossing before the last node; returns the nodes in crossing order.
  std::vector<Node> AddCrossingNodes(const std::vector<CLinkCrossing>& corridor, const EvaTessToolpathAreaClear& area);

  Node First() { return nodes.begin(); }
  Node Last() { return std::prev(nodes.end()); }

  CLinkPathNodeList nodes;
  CVector2d start;
  CVector2d end;

private:
  // The half-turn tests of a node taking a new leaving point (as the first of a pair) or a new arriving point.
  bool AcceptsLeaving(Node p, const CVector2d& P) const;
  bool AcceptsArriving(Node q, const CVector2d& Q) const;
};

// The sweep from entry to exit in the circle's sense, in [0, 2 pi).
double NodeSweep(const CLinkPathNode& node);
