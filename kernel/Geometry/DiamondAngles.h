#pragma once
// Turns measured in diamond units (a full turn is 4), the cheap stand-in for polar angles.

#include "Geometry/Coordinates.h"

// True when c lies strictly inside the turn from a to b in the given direction; the ends are outside.
constexpr bool DiamondAngleBetween(double a, double b, double c, bool clockwise) {
  if (clockwise) {
    if (b > a) a += 4.0;
    return (b < c && c < a) || (b < c + 4.0 && c + 4.0 < a);
  }
  if (b < a) b += 4.0;
  return (a < c && c < b) || (a < c + 4.0 && c + 4.0 < b);
}

// Ratio of the clockwise turn from r to v to the clockwise turn from r to w; -1 when w gives no turn.
double DiamondTurnRatio(const CVector2d& r, const CVector2d& w, const CVector2d& v);
// The vector at fraction t of the clockwise turn from r to w, on the unit diamond of r's frame.
CVector2d DiamondTurnDirection(const CVector2d& r, const CVector2d& w, double t);
