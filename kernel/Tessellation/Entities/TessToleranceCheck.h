#pragma once
// Measures how far triangles lie from the surface they approximate: samples at the parameter midpoints of the
// edges and at the parameter centroids, measured against the triangles (and the neighbour across each edge).
// It also keeps the smallest interior angle, the signed parameter area and, when asked, the triangles
// themselves, each with a cell range, for refining far samples and for locating points on the triangles.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Runtime/Memory/HeapAllocator.h"

class EvaSurface;

// Vertex indices into the check's points, then the cell range per axis (both ends included).
struct CCheckTriangle {
  std::int32_t v0, v1, v2;
  std::int32_t lowX, highX, lowY, highY, lowZ, highZ;
  bool Holds(std::int32_t x, std::int32_t y, std::int32_t z) const {
    return x >= lowX && x <= highX && y >= lowY && y <= highY && z >= lowZ && z <= highZ;
  }
};

class CTessToleranceCheck {
public:
  CTessToleranceCheck();
  // 1: record triangles; 2: keep angles; anything else: neither.
  explicit CTessToleranceCheck(int mode);
  // Switch 1: record triangles and collect the samples beyond the tolerance for refinement.
  CTessToleranceCheck(int collectSwitch, double tolerance);
  // Records triangles for point location; the parameter nearness shrinks with extents below 1.
  explicit CTessToleranceCheck(const CVector2d& extents);

  void AddTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2);
  void AddTriangleWithParameters(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, const CVector2d& uv0,
                                 const CVector2d& uv1, const CVector2d& uv2);
  // opposite12 is the far vertex of the neighbour across p1-p2 (null at a border), and so on.
  void MeasureTriangle(const CVector2d& uv0, const CVector2d& uv1, const CVector2d& uv2, const CVector3f& p0,
                       const CVector3f& p1, const CVector3f& p2, EvaSurface& surface, const CVector3f* opposite12,
                       const CVector3f* opposite20, const CVector3f* opposite01);
  // The quadrilateral split along the diagonal from corner 1 to corner 4: triangles (3, 4, 1) and (2, 4, 1).
  void MeasureQuad(const CVector2d& uv1, const CVector2d& uv2, const CVector2d& uv3, const CVector2d& uv4,
                   const CVector3f& p1, const CVector3f& p2, const CVector3f& p3, const CVector3f& p4,
                   EvaSurface& surface);

  // The worst deviation (0 when nothing was measured); count: collected samples still beyond the tolerance.
  // Not a number once a sample was not finite (a surface that evaluates to NaN is never within tolerance).
  double MaxDeviation(int* count = nullptr) const;
  double ParameterArea() const { return parameterArea_; }
  double MinAngle() const { return minAngle_; }

  // Point location on the recorded triangles. Each output may be null; w1, w2 weigh the second and third
  // vertex. With no triangle nothing is written and the query point itself comes back.
  CVector3d ClosestPointWithParameters(const CVector3d& query, const CVector2d& hint, std::int32_t* triangle,
                                       double* w1, double* w2, bool* onEdge) const;
  CVector3d ClosestPoint(const CVector3d& query, std::int32_t* triangle, double* w1, double* w2, bool* onEdge) const;
  void LocateParameter(const CVector2d& query, std::int32_t* triangle, double* w1, double* w2, bool* onEdge) const;

  const std::vector<CCheckTriangle, HeapAllocator<CCheckTriangle>>& Triangles() const { return triangles_; }
  const std::vector<CVector3f, HeapAllocator<CVector3f>>& Points() const { return points_; }
  double UTolerance() const { return uTolerance_; }
  double VTolerance() const { return vTolerance_; }
  std::size_t CollectedCount() const { return samples_.size(); }
  double KeptMaximum() const { return keptMaximum_; }
  // The refinement of the collected samples against every recorded triangle, and the number still beyond.
  double RefineCollected(int& count) const;
  // The least squared distance from the point to a triangle whose range holds it, -1 when none does; the
  // walk stops at the first value within the larger of the collect threshold and the bound.
  double DistanceToTriangles(const CVector3d& point, double bound) const;

private:
  struct Best;
  void RecordTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2);
  void AccumulateAngles(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2);
  void AddSample(double d, const CVector3d& point);
  void MeasureEdgeMidpoint(EvaSurface& surface, const CVector2d& uvA, const CVector2d& uvB, const CVector3f& pA,
                           const CVector3f& pB, const CVector3f& pOwn, const CVector3f* pNeighbour);
  void MeasureCentroid(EvaSurface& surface, const CVector2d& uv0, const CVector2d& uv1, const CVector2d& uv2,
                       const CVector3f& p0, const CVector3f& p1, const CVector3f& p2);
  template <class Visit>
  void VisitTriangles3d(const CVector3d& query, Visit&& visit, const Best& best) const;

  std::vector<CVector3f, HeapAllocator<CVector3f>> points_;
  std::vector<CVector2d, HeapAllocator<CVector2d>> parameters_;
  std::vector<CCheckTriangle, HeapAllocator<CCheckTriangle>> triangles_;
  double keptMaximum_ = -1.0;
  double minAngle_ = 360.0;
  bool recordTriangles_ = false;
  bool angleStatistics_ = false;
  double collectThreshold_ = 1.0;
  bool collect_ = false;
  bool nonFinite_ = false;
  // Squared deviation to surface point, largest first; equal keys keep their insertion order.
  std::multimap<double, CVector3d, std::greater<double>> samples_;
  double parameterArea_ = 0.0;
  double uTolerance_ = 0.45;
  double vTolerance_ = 0.45;
};

double PointTriangleDistance2(const CVector3f& a, const CVector3f& b, const CVector3f& c, const CVector3d& point);
double SignedParameterArea(const CVector2d& a, const CVector2d& b, const CVector2d& c);
double TriangleMinAltitude(const CVector3d& a, const CVector3d& b, const CVector3d& c);

// The foot of p on the plane of (a, b, c) with the weights of b and c; inside is false off the closed
// triangle and for a degenerate triangle. d is the squared distance to the foot.
struct CTriangleFoot {
  bool inside = false;
  double d = -1.0;
  double w1 = 0.0, w2 = 0.0;
};
CTriangleFoot ProjectOnTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c, const CVector3d& p);
