#pragma once
// Cell geometry of the box sets: where a segment or a triangle lies within one band or cell of the grid, and the
// highest point of a triangle over a cell.

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

// a when a equals b; otherwise a (1 - t) + b t held within the closed range between a and b.
double ClampedLerp(double t, double a, double b);

// The part of r inside the span from a to b, as fractions of b - a (a may lie above b).
CInterval RangeFractions(const CInterval& r, double a, double b);

// Widens the interval to hold the other.
inline void Unite(CInterval& interval, const CInterval& other) {
  if (other.lo < interval.lo) interval.lo = other.lo;
  if (other.hi > interval.hi) interval.hi = other.hi;
}

// The x range of the part of the triangle that lies in the y band, widened by the margin; false when the triangle
// (grown by the margin) does not reach the band.
bool TriangleBandXRange(CInterval& out, const CInterval& yBand, const CVector2d& a, const CVector2d& b,
                        const CVector2d& c, double margin);

// The highest z of the triangle over the closed rectangle; when they do not meet, the z of the triangle's
// point nearest to the rectangle in plan.
double FacetHeightInRect(const CVector3d& p0, const CVector3d& p1, const CVector3d& p2, const CInterval& x,
                         const CInterval& y);
