#pragma once
// The working triangulation of one surface in its parameter space: vertices that carry (u, v) and the surface
// point, triangles counter-clockwise in (u, v), and edges that record the triangles on their two sides.
// Records are never removed, so an index stays valid for the life of the mesh; -1 means none.

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Runtime/Memory/HeapAllocator.h"

class EvaSurface;

template <class T>
using HeapVector = std::vector<T, HeapAllocator<T>>;

struct ParamVertex {
  double u = 0.0;
  double v = 0.0;
  float x = 0.0f, y = 0.0f, z = 0.0f;

  CVector2d Param() const { return {u, v}; }
  CVector3f Point() const { return {x, y, z}; }
};

struct ParamEdge {
  std::int32_t lo = -1, hi = -1;
  std::int32_t tri0 = -1, tri1 = -1;
  std::int32_t apex0 = -1, apex1 = -1;
  std::int32_t span = -1;  // the boundary span the edge lies on
  std::uint8_t examined = 0;
  std::uint8_t crossable = 1;

  ParamEdge() = default;
  ParamEdge(std::int32_t a, std::int32_t b) { SetVertices(a, b); }
  void SetVertices(std::int32_t a, std::int32_t b) {
    lo = a < b ? a : b;
    hi = a < b ? b : a;
  }
  bool Joins(std::int32_t a, std::int32_t b) const { return (lo == a && hi == b) || (lo == b && hi == a); }
  bool IsBorder() const { return tri0 == -1 || tri1 == -1; }
  // The first free slot; the two slots keep apex0 < apex1 when both are set.
  void AttachTriangle(std::int32_t t, std::int32_t apex);
  // Swaps the slots when t is tri1.
  void MakeFirst(std::int32_t t);
};

struct ParamTriangle {
  std::int32_t c0 = -1, c1 = -1, c2 = -1;
  std::int32_t e01 = -1, e12 = -1, e20 = -1;
  std::int32_t region = 0;  // 0 unlabelled, 1 inside, 2 outside
  std::int32_t s01 = -1, s12 = -1, s20 = -1;
  std::uint8_t examined = 0;

  static constexpr std::int32_t kInside = 1;
  static constexpr std::int32_t kOutside = 2;

  ParamTriangle() = default;
  // Edges in the order: opposite a, opposite b, opposite c.
  ParamTriangle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t oppositeA, std::int32_t oppositeB,
                std::int32_t oppositeC)
      : c0(a), c1(b), c2(c), e01(oppositeC), e12(oppositeA), e20(oppositeB) {}
  // Rotates corners, edges and side labels so that a becomes c2.
  void RotateToApex(std::int32_t a);
  // a -> b is a side in the triangle's own sense when inside, reversed when outside; never when unlabelled.
  bool HasDirectedSide(std::int32_t a, std::int32_t b) const;
};

class ParamMesh {
public:
  ParamMesh();

  void Clear();
  void CopySettings(const ParamMesh& other);
  // Replaces the vertices (and their lookup) by other's; triangles, edges and settings stay.
  void CopyVertices(const ParamMesh& other);
  void SetDegenerateSides(bool uMinSide, bool uMaxSide, bool vMinSide, bool vMaxSide);

  CVector2d VertexParam(std::int32_t i) const;
  CVector3d VertexPoint(std::int32_t i) const;
  CVector2d ClampToBox(double u, double v) const;
  bool OnUSide(double u, double v) const;
  bool OnVSide(double u, double v) const;
  bool OnDegenerateUSide(double u) const;
  bool OnDegenerateVSide(double v) const;
  bool IsCounterClockwise(const ParamTriangle& t) const;

  // The index of an equal vertex (the caller's (u, v) may take over that of one within 1e-9), else of the
  // appended vertex.
  std::int32_t FindOrAddVertex(ParamVertex& vertex, double tolerance);
  // First a vertex of exactly the same (u, v), in index order.
  std::int32_t FindOrAddVertexExact(ParamVertex& vertex, double tolerance);
  std::int32_t AddEdge(std::int32_t a, std::int32_t b);
  void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t edgeOppositeA,
                   std::int32_t edgeOppositeB, std::int32_t edgeOppositeC);
  ParamTriangle MakeTriangle(std::int32_t a, std::int32_t b, std::int32_t c) const;

  // Splits with edge records; false (and nothing appended or overwritten) when refused. out receives the
  // edges X-p, Y-p, the split edge (now A-p) and B-p.
  bool SplitInteriorEdge(std::int32_t edge, std::int32_t p, std::int32_t out[4]);
  bool SplitBorderEdge(std::int32_t edge, std::int32_t p);
  bool InsertPointInTriangle(std::int32_t t, std::int32_t p);
  void FlipEdge(std::int32_t edge);

  // Splits of triangles without edge records; the side labels are carried over.
  void SplitTriangleSide01(std::int32_t t, std::int32_t p);
  void SplitTriangleSide12(std::int32_t t, std::int32_t p);
  void SplitTriangleSide20(std::int32_t t, std::int32_t p);
  void SplitTriangleInside(std::int32_t t, std::int32_t p);

  // Labels every triangle inside or outside by floods from the box sides; false when the regions are
  // inconsistent (a triangle no flood reaches is not thinner than the tolerance, or the floods keep meeting
  // conflicts).
  bool SetRegions(const std::vector<std::int32_t>& spanCounts, bool invert, double tolerance);
  void InvertRegions();
  bool EdgeTogglesRegion(const ParamEdge& edge, const std::vector<std::int32_t>& spanCounts) const;

  // The worst deviation of the triangles from the surface; count: samples beyond the tolerance.
  double MeasureDeviation(EvaSurface& surface, double tolerance, int* count) const;

  HeapVector<ParamVertex> vertices;
  HeapVector<ParamTriangle> triangles;
  HeapVector<ParamEdge> edges;
  bool uClosed = false, vClosed = false;
  double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
  bool uMinDegenerate = false, uMaxDegenerate = false, vMinDegenerate = false, vMaxDegenerate = false;

private:
  using PointKey = std::tuple<float, float, float>;
  using ParamKey = std::pair<double, double>;
  std::int32_t FindRegionSeed(const std::vector<std::int32_t>& spanCounts, bool requireSpan, bool alongU) const;
  // False when the flood met a triangle labelled the other way.
  bool FloodRegion(std::int32_t seed, bool inside, const std::vector<std::int32_t>& spanCounts);
  double SignedArea(std::int32_t a, std::int32_t b, std::int32_t c) const;
  void Check(bool valid) const;

  std::multimap<PointKey, std::int32_t, std::less<PointKey>, HeapAllocator<std::pair<const PointKey, std::int32_t>>>
      pointIndex_;
  std::multimap<ParamKey, std::int32_t, std::less<ParamKey>, HeapAllocator<std::pair<const ParamKey, std::int32_t>>>
      paramIndex_;
};
