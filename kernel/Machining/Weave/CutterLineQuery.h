#pragma once
// A cutter query along a short line across one segment of a weave's boundary loop: placed at a parameter of the
// segment, the line runs perpendicular to it from the covered side of the boundary to the free side, a weave
// spacing and half the segment beyond it either way, clipped to the weave's box. Running it over a surface box set
// (the drop cutter's fibre walk) leaves the stretches of the line along which the cutter, its tip at the weave's
// level, touches the surfaces, with the contact at both ends of each.

#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Curves/WeaveInterval.h"

class CWeave;
class EvaBoxSet;
struct CWeaveNode;

class CutterLineQuery {
public:
  // The frame of the segment from node a to node b; no line is placed yet and the result is empty.
  void SetUpForSegment(const CWeave& weave, const CWeaveNode& a, const CWeaveNode& b, const CCutterShape& cutter);
  // Places the line at parameter q of the segment (0 at a, 1 at b) and clips it to the weave's box; the result
  // is emptied.
  void PlaceAt(float q);

  // The point at along-value v of the line run last.
  CVector2d PositionAt(float v) const;
  // The line run covered at its start and free at its end: the along-value where the last covered stretch
  // ends, or false.
  bool BoundaryCrossing(float& v) const;

  // The placed line: from origin along the unit direction for length (0 when it misses the box).
  CVector2d origin;
  CVector2d direction;
  double length = 0.0;
  // After a run: the line's ends as along-values and the covered stretches between them, ascending and
  // disjoint, with the contacts at their ends.
  float lineStart = 0.0f, lineEnd = 0.0f;
  CVector2d runStart, runDirection;
  std::vector<CWeaveInterval> intervals;

  const CWeave* weave = nullptr;
  CCutterShape cutter;
  CVector2d segmentStart, segmentDirection;  // unit direction of the segment
  double segmentLength = 0.0;
  CVector2d towardsFree;  // unit, across the segment, from the covered side to the free side
  double reach = 0.0;     // how far the line reaches either side of the segment
  float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // the weave's XY box: x range, y range
};

// Runs the placed query over the surfaces; false when the line is empty.
bool RunCutterLineQuery(CutterLineQuery& query, EvaBoxSet& surfaces);
