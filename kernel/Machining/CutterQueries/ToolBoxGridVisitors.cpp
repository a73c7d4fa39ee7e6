#include "Machining/CutterQueries/ToolBoxGridVisitors.h"

#include <algorithm>
#include <cmath>

namespace ToolBoxGridWalk {

std::pair<double, double> ClipParameterRange(double lo, double hi, double a, double b) {
  double t0, t1;
  if (a < lo) t0 = (lo - a) / (b - a);
  else if (a <= hi) t0 = 0.0;
  else t0 = (hi - a) / (b - a);
  if (hi < b) t1 = (hi - a) / (b - a);
  else if (lo <= b) t1 = 1.0;
  else t1 = (lo - a) / (b - a);
  return {t0, t1};
}

bool ArcPassesRectangle(const CArc2d& arc, double x0, double x1, double y0, double y1) {
  // The arc's crossings with the four edges, as fractions along the arc.
  double fractions[8];
  int n = 0;
  auto edge = [&](const CVector2d& a, const CVector2d& b) {
    const CSegment2d s(a, b);
    const auto [tc, h] = s.CircleParameters(arc.centre, arc.radius);
    if (h < 0.0) return;
    const double root = std::sqrt(h);
    for (const double t : {tc - root, tc + root}) {
      if (t < 0.0 || t > 1.0) continue;
      const double f = arc.FractionOf(s.PointAt(t));
      if (f >= 0.0 && f <= 1.0) fractions[n++] = f;
    }
  };
  edge({x0, y0}, {x0, y1});
  edge({x0, y1}, {x1, y1});
  edge({x1, y1}, {x1, y0});
  edge({x1, y0}, {x0, y0});
  if (n < 2) return false;
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && fractions[j] < fractions[j - 1]; --j) std::swap(fractions[j], fractions[j - 1]);
  // Both ends lie outside, so the arc is inside between consecutive crossings where it is inside at all.
  for (int i = 0; i + 1 < n; ++i) {
    const CVector2d m = arc.PointAtFraction((fractions[i] + fractions[i + 1]) / 2.0);
    if (x0 <= m.x && m.x <= x1 && y0 <= m.y && m.y <= y1) return true;
  }
  return false;
}

}  // namespace ToolBoxGridWalk
