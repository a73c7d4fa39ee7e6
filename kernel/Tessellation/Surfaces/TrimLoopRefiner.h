#pragma once
// Builds the trimmed triangulation of a surface from its grid mesh and the trim boundaries traced over it:
// every grid triangle is rebuilt in a target mesh, split at the boundary points in and on it, every boundary
// span is made an edge of the target by flips, and the target's triangles are labelled inside or outside the
// trimmed face by floods that toggle at the spans.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "Tessellation/Surfaces/ParamMesh.h"

class CProgressScope;

// The boundary points and spans that fall on and in one grid triangle.
struct TriangleSpanBin {
  std::vector<std::int32_t> points, pointEdges;
  std::vector<std::int32_t> spans;
  std::vector<std::int32_t> extraPoints, extraEdges;
};

class TrimLoopRefiner {
public:
  // source: the grid mesh with the boundaries' vertices; its edges' crossable bytes are written. target must
  // be empty; it holds the result, also a partial one after a failure.
  void Refine(ParamMesh& source, const std::vector<HeapVector<BoundarySpan>>& boundaries, double curveTolerance,
              bool invert, ParamMesh& target, bool breakMayInvert, bool oddSeamCrossings, bool& orientationOk,
              bool& inverted, bool& failedOut, CProgressScope& progress);

  // The flip of a target edge; true when it was not flipped.
  bool TryFlip(std::int32_t edge);
  bool OrientationAgrees() const;
  bool AllSpansEmbedded() const;
  // Whether a boundary's break (one span ending where the next does not start) jumps across a closed side.
  static bool BreakCrossesClosedSide(const ParamMesh& mesh, const std::vector<HeapVector<BoundarySpan>>& boundaries);

  HeapVector<BoundarySpan> spans;
  std::uint8_t failed = 0;

private:
  using Key = std::pair<std::int32_t, std::int32_t>;
  static Key KeyOf(std::int32_t a, std::int32_t b) { return a < b ? Key{a, b} : Key{b, a}; }

  void CombineSpans(const std::vector<HeapVector<BoundarySpan>>& boundaries);
  void EmbedSpans(bool invert, CProgressScope& progress);
  void PlacePointsOnEdges();
  void CheckSpans();
  void RefineTriangle(std::int32_t t);
  bool InsertTrianglePoints(std::int32_t t, std::int32_t firstNew);
  // -1 when none; side: -1 inside, else 0 (c0-c1), 1 (c1-c2), 2 (c2-c0).
  std::int32_t FindTriangleContaining(std::int32_t p, std::int32_t firstNew, int& side) const;
  std::int32_t FindTriangleOnSide(std::int32_t p, std::int32_t firstNew, int side) const;
  std::int32_t FindOrMakeEdge(std::int32_t a, std::int32_t b);
  void MarkEmbedded(std::int32_t edge, bool tryFlip);
  // The new edges whose (u, v) segments cross the span's, sharing no vertex with it, in order along the span.
  std::vector<std::int32_t> Crossings(const BoundarySpan& span, std::int32_t firstNewEdge) const;
  // The same with a target vertex on the span at each crossing.
  std::vector<std::pair<std::int32_t, std::int32_t>> CollectCrossings(std::int32_t s, std::int32_t firstNewEdge);
  // Makes span s pass through vertex a on crossed edge e: the edge is split there or flipped onto it and the
  // span split; s continues as the part beyond a. last is set when e's far apex is the span's end.
  bool ResolveCrossing(std::int32_t e, std::int32_t& s, std::int32_t a, bool& last);
  // Resolves the crossings in order until one fails or the span's end is reached.
  void ResolveAlong(std::int32_t s, const std::vector<std::pair<std::int32_t, std::int32_t>>& crossings);
  void SplitSpanAlongEdges(std::int32_t& s, std::int32_t a, std::int32_t edge1, std::int32_t edge2);
  // Splits the span at a vertex next to its chord that new edges join to both its ends.
  bool DetourThroughNeighbour(std::int32_t& s, std::int32_t firstNewEdge);
  // Flips the new edges that raise the smaller angle of their two triangles, up to 99 passes.
  void ImproveByFlips(std::int32_t firstNewEdge);
  std::int32_t EdgeJoining(std::int32_t a, std::int32_t b) const;
  // apex lies on the segment lo-hi (between its ends, within rounding of its line).
  bool IsFlatOver(std::int32_t lo, std::int32_t hi, std::int32_t apex) const;
  // Flips the new edges one of whose triangles is flat over them; true when any flipped.
  bool FlipFlatTriangles(std::int32_t firstNewEdge);
  // Splits the span at the vertex nearest its start that lies on it; false when none does.
  bool SplitAtVertexOnSpan(std::int32_t& s, std::int32_t firstNewEdge);
  void Carry(std::int32_t edge, std::int32_t s);
  std::int32_t SplitSpanAtVertex(std::int32_t s, std::int32_t p);
  void MergeDuplicateSpan(std::int32_t first, std::int32_t second);
  void EnterKey(std::int32_t s);
  double Orient(std::int32_t a, std::int32_t b, std::int32_t c) const;
  // Counter-clockwise with its lowest height above rounding.
  bool Upright(const ParamTriangle& t) const;

  double curveTolerance_ = 0.0;
  ParamMesh* source_ = nullptr;
  ParamMesh* target_ = nullptr;
  std::vector<TriangleSpanBin> bins_;
  std::map<Key, std::int32_t> pendingEdges_;
  std::map<Key, std::int32_t> spanKeys_;
  std::int32_t firstNewEdge_ = 0;
};
