#pragma once
// The planar graph of the morphed passes plan's drive boundaries: nodes where boundaries share a vertex,
// edges along the boundaries between them, and the three- and four-sided faces of the graph that become
// patches (Coons patches bounded by two "parallel" and up to two "perpendicular" side curves). Everything
// discarded on the way is logged as a warning.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Runtime/KString.h"

class CTessBoundary;

// One drive boundary as the morphing reads it: the words of its first polyline over its point store (held by
// the caller), whether it is closed and its edge type.
struct MorphBoundary {
  CMsArrayView store;
  std::vector<CGridVal> words;
  std::vector<CGridCView> polylines;  // every polyline, for the seam's crossing test
  bool closed = false;
  bool perpendicular = true;

  int Count() const { return static_cast<int>(words.size()); }
  bool IsCentre(int p) const { return GridVal::IsPlanarArcCentre(words[static_cast<std::size_t>(p)]); }
  int Kind(int p) const { return GridVal::Kind(words[static_cast<std::size_t>(p)]); }
  CVector2f Point(int p) const;
  CVector2d PointD(int p) const { return ToVector2d(Point(p)); }
  // Along the boundary; a closed one steps from its second-last word to word 0 and back.
  int Next(int p) const { return closed && p == Count() - 2 ? 0 : p + 1; }
  int Prev(int p) const { return closed && p == 0 ? Count() - 2 : p - 1; }
};

// The boundary as the morphing reads it; it refers to the entity's store and polylines.
MorphBoundary ReadMorphBoundary(const CTessBoundary& boundary);

struct MorphIncidence {
  int edge = 0;
  std::uint8_t startsHere = 0;
};

struct MorphEdge {
  int startNode = 0;
  int endNode = 0;
  int boundary = 0;
  int firstPosition = 0;
  int lastPosition = 0;  // below the first one when the edge runs over a closed boundary's start
  int forwardPatch = -1;
  int backwardPatch = -1;
  std::uint8_t emitted = 0;
};

struct MorphNode {
  float x = 0.0f, y = 0.0f;
  std::vector<MorphIncidence> incidences;
  std::vector<std::pair<double, int>> angularOrder;  // {diamond angle, incidence}, ascending
  std::vector<std::uint8_t> visited;

  void SortIncidences(const std::vector<MorphBoundary>& boundaries, const std::vector<MorphEdge>& edges);
  // The incidence after the arriving edge's, counter-clockwise; -1 when the edge does not meet the node.
  int NextIncidence(int arrivingEdge) const;
};

// Side types: 0 and 1 the "parallel" sides (passes morph from side 0 to side 1), 2 and 3 the "perpendicular"
// ones (each pass runs from side 2 to side 3).
struct MorphPatch {
  std::uint8_t valid = 1;
  std::uint8_t orientation = 0;
  std::vector<CVector2d> points;
  std::array<std::vector<CGridVal>, 4> sides;
  std::array<std::vector<double>, 4> sideParameters;
  std::array<double, 4> sideLengths{};
  std::array<std::vector<int>, 4> sideEdges;
  int chain = 0;
  CVector2d c0, c1, c2, c3;  // c0 joins sides 0 and 2, c2 sides 0 and 3, c1 sides 1 and 2, c3 sides 1 and 3

  bool HasSide(int side) const { return !sides[static_cast<std::size_t>(side)].empty(); }
  // The bilinearly blended Coons patch; an absent side is its corner.
  CVector2d PointAt(double u, double v) const;
  // The side curve at its normalised length parameter.
  CVector2d PointOnSide(int side, double t) const;
};

// One side of a face being validated: its edges in walk order, the sense they are walked in, its type.
struct MorphFaceSide {
  std::vector<int> edges;
  bool perpendicular = false;
  bool forward = false;
  int type = 0;
};

class MorphGraph {
public:
  std::vector<MorphNode> nodes;
  std::vector<MorphEdge> edges;
  std::vector<MorphPatch> patches;

  // Nodes and edges of the boundaries, dangling edges removed, every node's edges in angular order.
  void BuildBoundaryGraph(const std::vector<MorphBoundary>& boundaries);
  int FindOrAddNode(float x, float y, int edge, std::uint8_t startsHere);
  // Walks every face and keeps the acceptable ones as patches.
  void FindPatches(const std::vector<MorphBoundary>& boundaries);
  bool IsInteriorFace(const std::vector<int>& faceEdges, const std::vector<std::uint8_t>& senses,
                      const std::vector<MorphBoundary>& boundaries) const;
  bool ValidatePatch(std::vector<int> faceEdges, std::vector<std::uint8_t> senses,
                     const std::vector<MorphBoundary>& boundaries);
  void BuildPatch(const std::vector<MorphFaceSide>& sides, const std::vector<MorphBoundary>& boundaries,
                  bool sense);
  // "Edge{(x, y), (x, y)}" per edge, separated by ", ".
  void FormatEdgeList(CString& text, const std::vector<int>& edgeList) const;

  // The patches across a side of a patch (valid, of the same orientation). Strict: true when the whole side
  // is shared with one patch whose opposite side is shared back whole; a non-strict search reports false.
  bool FindNeighbours(int patch, int side, std::vector<int>& list, bool strict) const;
  // The patch across an edge from this one (-1 when none).
  int PatchAcross(const MorphEdge& edge, int patch) const {
    return edge.forwardPatch == patch ? edge.backwardPatch : edge.forwardPatch;
  }

private:
  void RemoveDanglingEdges();
  void AddBoundaryEdges(const std::vector<MorphBoundary>& boundaries, int k, std::vector<int> positions);
  void AddEdge(const MorphBoundary& boundary, int k, int p, int q);
  void ExtractSide(MorphPatch& patch, const MorphFaceSide& side, const std::vector<MorphBoundary>& boundaries,
                   int patchIndex);
};

// The edge's word positions from first to last along its boundary.
std::vector<int> EdgePositions(const MorphEdge& edge, const MorphBoundary& boundary);
// "(x, y)" with six decimals.
CString MorphPointText(float x, float y);

// A curve of words over points (arc centres between their ends) measured by length: one value per word, the
// length up to it divided by the whole (undivided when the whole is 0), -1 at arc centres, the last exactly 1.
std::vector<double> NormalisedLengths(const std::vector<CGridVal>& words, const std::vector<CVector2d>& points,
                                      double& length);
// The point at a normalised length: on the line or arc between the words around it.
CVector2d PointAtNormalisedLength(const std::vector<CGridVal>& words, const std::vector<double>& parameters,
                                  const std::vector<CVector2d>& points, double t);
// The word the parameter falls before: the first from 1 whose value is not below it (the last when none is).
std::size_t WordAtNormalisedLength(const std::vector<double>& parameters, double t);
