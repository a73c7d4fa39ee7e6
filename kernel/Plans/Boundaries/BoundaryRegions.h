#pragma once
// Region operations on closed boundaries as polygons: each boundary's outline with its arcs as chords, united,
// intersected, taken by odd parity or offset by a polygon clipper, and traced back as closed profiles.

#include <vector>

#include "Geometry/Coordinates.h"

class EvaToolBoxFrags;
class ToolpathBuilder;

enum class RegionOperation {
  Union,         // inside any outline
  Intersection,  // inside every outline
  OddParity,     // inside an odd number of outlines
  Grown,         // the odd-parity area grown by the distance
  Shrunk,        // the odd-parity area shrunk by the distance
  Band,          // within the distance of any outline
};

struct RegionRequest {
  RegionOperation operation = RegionOperation::Union;
  double distance = 0.0;
  // Arcs of the outlines and the rounded corners of offsets become chords within this.
  double chordTolerance = 0.005;
};

// One closed outline: its corners in order, the first not repeated at the end.
using RegionLoop = std::vector<CVector2d>;

// An input curve: an area's outline is closed by a chord when it does not close; the band runs along the
// curve as it is.
struct RegionCurve {
  RegionLoop points;
  bool closed = true;
};

// The curve of every frag of the set, in the set's order.
std::vector<RegionCurve> CurvesOfFrags(const EvaToolBoxFrags& set, double chordTolerance);

// The intersection of the frags' areas, as CombineCurves gives it, reading no frag after it is empty.
std::vector<RegionLoop> IntersectFrags(const EvaToolBoxFrags& set, double chordTolerance);

// The outlines of the region: outer ones counter-clockwise, islands clockwise. Each curve's own area is the
// area it winds around (both lobes of a figure eight).
std::vector<RegionLoop> CombineCurves(const std::vector<RegionCurve>& curves, const RegionRequest& request);

// Every loop as one closed profile at height z, in the weave's orientation (outer outlines clockwise).
void AddLoopProfiles(ToolpathBuilder& builder, const std::vector<RegionLoop>& loops, double z);
