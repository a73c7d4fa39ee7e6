#pragma once
// Font outline points in 16.16 fixed point, as font rasterisers hand them over.

#include <cstdint>

#include "Geometry/Coordinates.h"

struct CFixedPoint {
  uint16_t fraction = 0;
  int16_t integer = 0;
};

struct CPointFx {
  CFixedPoint x, y;
};

// Each coordinate rounded half up to its integer.
constexpr CVector2d PointFromPointFx(const CPointFx& p) {
  return {double(p.x.integer + (p.x.fraction >= 0x8000 ? 1 : 0)), double(p.y.integer + (p.y.fraction >= 0x8000 ? 1 : 0))};
}
