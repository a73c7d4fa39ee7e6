#pragma once
// The placement of one trim boundary on the grid triangulation of its surface: every polyline point located
// on a mesh triangle (near its given (u, v), or by projection), snapped onto an edge or a vertex within the
// curve tolerance, with corner points where the boundary reaches a pole, the loop closed, seam spikes
// repaired and the start moved off a seam. The spans and chains made from the placed points
// are not built yet.

#include <cstdint>
#include <memory>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Tessellation/Surfaces/ParamMesh.h"

class CProgressScope;
class CSegment3d;
class CTessToleranceCheck;
class EvaSurface;
class ParamMeshAdjacency;

struct PlacedPoint {
  double u = 0.0, v = 0.0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::int32_t triangle = -1;
  double w1 = 0.0, w2 = 0.0;  // weights of the triangle's corners c1 and c2
  std::uint8_t onSide = 0;
  std::int32_t edge = -1;
  double edgeParam = -1.0;  // 0 at the edge's lo, 1 at its hi
  std::uint8_t atCorner = 0;
  std::int32_t corner = -1;
  std::int32_t source = -1;  // the polyline point, -1 for an inserted one

  bool SameAs(const PlacedPoint& o) const {
    return u == o.u && v == o.v && x == o.x && y == o.y && z == o.z;
  }
};

struct BoundarySpan {
  std::int32_t startVertex = -1, endVertex = -1;
  std::uint8_t alongEdge = 0;
  std::int32_t edge = -1;
  std::int32_t triangle = -1;
  std::uint8_t startOnSide = 0;
  std::int32_t startEdge = -1;
  std::uint8_t startAtCorner = 0;
  std::uint8_t endOnSide = 0;
  std::int32_t endEdge = -1;
  std::uint8_t endAtCorner = 0;
  std::int32_t useCount = 1;
  std::uint8_t deleted = 0;
  HeapVector<std::int32_t> successors;
  HeapVector<std::int32_t> predecessors;
  std::int32_t embeddedEdge = -1;
  ParamVertex start, end;
};

// (1 - t) start + t end, or the start of a segment of zero length.
CVector3d SegmentPointAt(const CSegment3d& segment, double t);

struct SpikeClass {
  bool u = false, v = false;
  bool Any() const { return u || v; }
};

class ParamBoundaryTracer {
public:
  // Steps 1-7 of the tracing: fills placed in boundary order and returns runsAlongBox. A pole
  // corner point that cannot be placed sets failed and is left out (the caller halves the tolerances and
  // repeats, as for any trace failure). parameters: one (u, v) per polyline point, or empty.
  bool PlaceBoundary(ParamMesh& mesh, EvaSurface& surface, const CMsArrayView& polyline,
                     const HeapVector<CVector2d>& parameters, double curveTolerance, double tolerance,
                     CProgressScope& progress, HeapVector<PlacedPoint>& placed);

  // The whole tracing of one boundary: placement, spans, boundary spans and chains. The mesh gains the
  // vertices of span ends that were not vertices yet.
  void TraceBoundary(ParamMesh& mesh, EvaSurface& surface, const CMsArrayView& polyline,
                     const HeapVector<CVector2d>& parameters, double curveTolerance, double tolerance,
                     HeapVector<BoundarySpan>& boundarySpans, HeapVector<WorkGridC>& chains,
                     bool& oddSeamCrossings, bool& runsAlongBox, bool& failedOut, CProgressScope& progress);

  void MakeSegmentSpans(const CTessToleranceCheck& locator, HeapVector<BoundarySpan>& spans, const PlacedPoint& a,
                        const PlacedPoint& b);
  void WalkSegment(HeapVector<BoundarySpan>& spans, const PlacedPoint& a, const PlacedPoint& b);
  bool IsSamePoint(const PlacedPoint& a, const PlacedPoint& b) const;
  bool ShareTriangle(const PlacedPoint& a, const PlacedPoint& b) const;
  std::int32_t FindExitEdge(const PlacedPoint& point, const CVector2d& target) const;
  void ChooseSeamSide(PlacedPoint& a, PlacedPoint& b);
  void KeepSeamSide(const BoundarySpan& lastSpan, HeapVector<PlacedPoint>& placed, std::size_t index);
  void RelocateOnBoxSide(PlacedPoint& point, bool uSide);
  void PlaceOnEdge(PlacedPoint& point, std::int32_t edge) const;
  void AddSpan(HeapVector<BoundarySpan>& spans, const PlacedPoint& a, const PlacedPoint& b) const;
  void FixSpanEnds(BoundarySpan& span) const;
  void CreateBoundarySpans(HeapVector<BoundarySpan>& spans, HeapVector<BoundarySpan>& out);
  void BuildChains(const HeapVector<BoundarySpan>& boundarySpans, HeapVector<WorkGridC>& chains,
                   bool& oddSeamCrossings);
  // The mesh edge joining two vertices, -1 for none.
  std::int32_t EdgeJoining(std::int32_t a, std::int32_t b) const;

  void CompleteLocation(PlacedPoint& point, bool inserted);
  void SnapToTriangle(PlacedPoint& point, bool inserted);
  SpikeClass ClassifySpike(const PlacedPoint& previous, const PlacedPoint& point, const PlacedPoint& next) const;
  void RepairSeamSpikes(const CTessToleranceCheck& locator, const CMsArrayView& polyline,
                        HeapVector<PlacedPoint>& placed);
  void RotateLoopStart(HeapVector<PlacedPoint>& placed) const;
  bool RunsAlongBox(const HeapVector<PlacedPoint>& placed) const;

  // The seam distance of a box side of length d: 1, d / 2 below 1.5, d / 10 above 10.
  static double SeamDistance(double d);

  ParamMesh* mesh = nullptr;
  double curveTolerance = 0.0;
  double toleranceSq = 0.0;
  EvaSurface* surface = nullptr;
  std::uint8_t failed = 0;
  std::uint8_t hasParameters = 0;
  double seamDistanceU = 1.0, seamDistanceV = 1.0;

  ParamBoundaryTracer();
  ~ParamBoundaryTracer();
  ParamBoundaryTracer(ParamBoundaryTracer&&) noexcept;
  ParamBoundaryTracer& operator=(ParamBoundaryTracer&&) noexcept;

private:
  // The mesh triangles in a tolerance check, for the location queries; built by PlaceBoundary and released
  // when TraceBoundary ends.
  std::unique_ptr<CTessToleranceCheck> locator_;
  // Each vertex's triangles and edges, for the lookups of the walk's every step; built by TraceBoundary for
  // its walk, which adds no triangle or edge, and released with the locator. Without it a lookup scans the
  // whole mesh.
  std::unique_ptr<ParamMeshAdjacency> adjacency_;
  // Inserts the corner point between last and point where one of them lies on a degenerate side.
  void InsertPoleCorner(const CTessToleranceCheck& locator, HeapVector<PlacedPoint>& placed,
                        const PlacedPoint& point, bool vSide);
  CVector3f VertexPoint(std::int32_t i) const { return mesh->vertices[static_cast<std::size_t>(i)].Point(); }
};
