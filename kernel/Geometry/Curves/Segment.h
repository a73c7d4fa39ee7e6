#pragma once
// Straight pieces parameterised from 0 at p0 to 1 at p1. Queries return parameters so that callers can clamp,
// sort and merge them. A zero-length segment answers 0.5 ("anywhere on it") wherever a parameter is asked.

#include <utility>

#include "Geometry/Coordinates.h"

// A parameter on the queried object and the squared distance that goes with it.
struct CClosestParam {
  double t = 0.0;
  double distanceSquared = 0.0;
};

class CSegment2d {
public:
  CVector2d p0, p1;
  CVector2d dir;               // p1 - p0
  double lengthSquared = 0.0;  // dir.dir; 0 marks a degenerate segment

  CSegment2d() = default;
  CSegment2d(const CVector2d& a, const CVector2d& b)
      : p0(a), p1(b), dir(b - a), lengthSquared(dir.x * dir.x + dir.y * dir.y) {}

  bool IsDegenerate() const { return lengthSquared == 0.0; }
  // Unclamped; 0.5 when degenerate.
  double ProjectParameter(const CVector2d& q) const;
  CClosestParam Closest(const CVector2d& q) const;
  CVector2d PointAt(double t) const;
  // Where the other segment crosses this segment's line, as an unclamped parameter on this segment. An end
  // exactly on the line counts as below it.
  bool CrossingParameter(const CSegment2d& other, double& t) const;
  // Closed segments: touching counts. t, when asked for, is a parameter on this segment in [0, 1].
  bool Intersects(const CSegment2d& other, double* t = nullptr) const;
  CClosestParam ClosestToSegment(const CSegment2d& other) const;
  // (tc, h): the line meets the circle at tc -+ sqrt(h) when h >= 0; (0.5, -1) when degenerate.
  std::pair<double, double> CircleParameters(const CVector2d& centre, double radius) const;
};

class CSegment3d {
public:
  CVector3d p0, p1;
  CVector3d dir;
  double lengthSquared = 0.0;

  CSegment3d() = default;
  CSegment3d(const CVector3d& a, const CVector3d& b)
      : p0(a), p1(b), dir(b - a), lengthSquared(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z) {}

  bool IsDegenerate() const { return lengthSquared == 0.0; }
  double ProjectParameter(const CVector3d& q) const;
  CClosestParam Closest(const CVector3d& q) const;
  CClosestParam ClosestToSegment(const CSegment3d& other) const;
  // (tc, h) as for circles: h is the squared half chord in units of lengthSquared; (0.5, -1) when degenerate.
  std::pair<double, double> SphereParameters(const CVector3d& centre, double radius) const;
};

// (s, t) of the closest points of the lines a + s (b - a) and c + t (d - c); neither is clamped.
std::pair<double, double> ClosestLineParameters(const CVector2d& a, const CVector2d& b, const CVector2d& c,
                                                const CVector2d& d);
// The same in space; lines near parallel whose determinant A C - B^2 is at most `parallelThreshold` take the
// middle of their overlap.
std::pair<double, double> ClosestLineParameters(const CVector3d& a, const CVector3d& b, const CVector3d& c,
                                                const CVector3d& d, double parallelThreshold);
double SquaredDistancePointToSegment2d(const CVector2d& q, const CVector2d& a, const CVector2d& b);
double SquaredDistancePointToSegment(const CVector3d& q, const CVector3d& a, const CVector3d& b);
CVector3d LerpVector3d(const CVector3d& a, const CVector3d& b, double t);
// The point at `distance` from c towards the midpoint of p and q (distance -1: keep p's distance); straight up
// or down from c when that midpoint is at c.
CVector3d PointTowardsMidpoint(CVector3d p, const CVector3d& c, const CVector3d& q, double distance, bool upwards);
// Angle at the centre of a circle of radius r resting on height 0, between its lowest point and its point at
// height h; in [0, pi].
double ProfileAngleAtHeight(double h, double r);
