#pragma once
// The element nearest to a ray through the view. The draw collections feed their geometry to the query element
// by element (triangles, edges, segments, arcs, points); each kind is measured its own way and the best
// candidate so far is kept, with the vertex or end point it snaps to.

#include <cstdint>

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"

struct CAreaEdge;
struct CAreaEdgeWalker;

class CPickQuery {
public:
  // Mode 0 tests every edge record, 1 only boundary edges (without a complete triangle on both sides), 2 no edge
  // records and no points. Triangles and segments count in every mode.
  CPickQuery(const CVector3d& origin, const CVector3d& direction, const CVector3d& screenX, const CVector3d& screenY,
             double tolerance, int mode);

  // Whether the box can hold anything within the tolerance of the ray.
  bool MayHitBox(const CBox3f& box) const;
  void OnTriangle(const CVector3f& v0, const CVector3f& v1, const CVector3f& v2);
  void OnEdge(const CAreaEdge& edge);
  void OnSegment(const CVector3f& start, const CVector3f& end);
  void OnArc(const CVector3f& start, const CVector3f& centre, const CVector3f& end);
  void OnPoint(const CVector3f& point);
  void SetRotation(float a, float b, float c);
  // The squared distance from the origin to where the ray meets the triangle, or -1 when it misses.
  double TriangleHit(const CVector3f& v0, const CVector3f& v1, const CVector3f& v2, CVector3f& hit,
                     CVector3f& nearest) const;

  // The surface feeding's names for the same operations.
  bool Accept(const CBox3f& box) const { return MayHitBox(box); }
  void OnVertex(const CVector3f& v, int) { OnPoint(v); }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) {
    if (!skipTriangles) OnTriangle(a, b, c);
  }
  void OnEdge(const CVector3f& a, const CVector3f& b, bool, int) { OnSegment(a, b); }
  void OnElementEdge(const CAreaEdge& edge) { OnEdge(edge); }
  void OnElementFacet(const CAreaEdgeWalker& view);

  int mode = 0;
  CVector3d direction, screenX, screenY, origin;
  double toleranceSquared = 0.0;
  double bestDistanceSquared = -1.0;  // -1: nothing found yet
  CVector3f bestPoint;
  int triangleFound = 0;
  CVector3f hitPoint;
  CVector3f triangle[3];
  int segmentPointFound = 0;
  CVector3f segmentPoint;
  float angleA = 0.0f, angleB = 0.0f, angleC = 0.0f;
  CQuaternion rotation;
  bool rotationIsIdentity = true;
  bool skipTriangles = false;
  bool edgesOnly = false;  // set by the surface pick feed for the edge-only draw modes

private:
  CVector3f Turned(const CVector3f& p) const { return rotationIsIdentity ? p : rotation.Rotate(p); }
  bool Improves(double measure) const { return bestDistanceSquared == -1.0 || measure < bestDistanceSquared; }
};

// The parameters of the closest approach of segment s0 -> s1 and the ray line: s along the segment (not
// clamped) and t along the ray.
void ClosestApproach(const CVector3d& origin, const CVector3d& direction, const CVector3d& s0, const CVector3d& s1,
                     double& s, double& t);
// The ray parameter where origin P + t Q meets the plane n . x + k = 0; false when parallel.
bool RayPlaneParameter(double& t, const CVector3d& n, double k, const CVector3d& p, const CVector3d& q);
bool IsOnInnerSide(const CVector2d& p, const CVector2d& q);
// The third coordinate at which the plane through the three points meets the axis u = v = 0.
float PlaneDepthAtAxis(const CVector3f& a, const CVector3f& b, const CVector3f& c);
