#pragma once
// The pocket levels of PocketLevels.h in a test database, and an independent measure of how far a point lies
// inside a pocket, worked out from its outlines alone.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "PocketLevels.h"
#include "ToolpathTestSupport.h"

namespace pocket_testing {

// The pocket as the test measures it: polygons for straight outlines, a circle for the round one.
struct PocketShape {
  std::vector<std::vector<CVector2d>> outers;   // the tool centre stays inside
  std::vector<std::vector<CVector2d>> islands;  // and outside these
  bool circular = false;
  CVector2d circleCentre;
  double circleRadius = 0.0;
};

inline double SegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const CVector2d d = b - a;
  const double l2 = d.Dot(d);
  const double t = l2 == 0.0 ? 0.0 : std::clamp((p - a).Dot(d) / l2, 0.0, 1.0);
  const CVector2d q = a + d * t - p;
  return std::sqrt(q.Dot(q));
}

// Positive inside the polygon: the distance to its sides, signed by ray-casting parity.
inline double SignedPolygonDistance(const CVector2d& p, const std::vector<CVector2d>& poly) {
  double best = std::numeric_limits<double>::infinity();
  bool inside = false;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const CVector2d& a = poly[i];
    const CVector2d& b = poly[(i + 1) % poly.size()];
    best = std::min(best, SegmentDistance(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside ? best : -best;
}

// How far the point lies inside the pocket (negative outside).
inline double PocketClearance(const PocketShape& shape, const CVector2d& p) {
  double d = std::numeric_limits<double>::infinity();
  if (shape.circular) d = shape.circleRadius - std::hypot(p.x - shape.circleCentre.x, p.y - shape.circleCentre.y);
  for (const auto& outer : shape.outers) d = std::min(d, SignedPolygonDistance(p, outer));
  for (const auto& island : shape.islands) d = std::min(d, -SignedPolygonDistance(p, island));
  return d;
}

inline std::vector<CVector2d> Corners(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

class PocketTest : public toolpath_testing::ToolpathTest {
protected:
  CEntityKey MakeLevel(const std::vector<Outline>& outlines, const std::vector<PassLoop>& passes, float z,
                       std::int32_t type = ToolpathType::AreaClear) {
    return MakePocketLevel(Db(), outlines, passes, z, type);
  }
};

}  // namespace pocket_testing
