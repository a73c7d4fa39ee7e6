#include "Geometry/DiamondAngles.h"

namespace {

// The clockwise turn from r to v in diamond units, folded into (-2, 2].
double ClockwiseTurn(const CVector2d& r, const CVector2d& v) {
  const double turn = CVector2d(r.Dot(v), r.y * v.x - r.x * v.y).DiamondAngle();
  return turn > 2.0 ? turn - 4.0 : turn;
}

}  // namespace

double DiamondTurnRatio(const CVector2d& r, const CVector2d& w, const CVector2d& v) {
  const CVector2d frame(r.Dot(w), r.y * w.x - r.x * w.y);
  if (frame.x == 0.0 && frame.y == 0.0) return -1.0;
  const double full = ClockwiseTurn(r, w);
  if (full == 0.0) return -1.0;
  return ClockwiseTurn(r, v) / full;
}

CVector2d DiamondTurnDirection(const CVector2d& r, const CVector2d& w, double t) {
  double d = t * ClockwiseTurn(r, w);
  if (d < 0.0) d += 4.0;
  const int quadrant = static_cast<int>(d);
  const double f = d - quadrant;
  CVector2d frame;
  switch (quadrant) {
    case 0:
    case 4: frame = {1.0 - f, f}; break;
    case 1: frame = {-f, 1.0 - f}; break;
    case 2: frame = {f - 1.0, -f}; break;
    case 3: frame = {f, f - 1.0}; break;
    default: frame = {0.0, 0.0}; break;
  }
  return r * frame.x + CVector2d(r.y, -r.x) * frame.y;
}
