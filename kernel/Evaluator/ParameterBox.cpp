/*
 * Estimates the box of a parameter-space curve by sampling every span between breaks and joining
 * the span boxes. A single break gives the box of that one point.
 */
#include "Evaluator/ParameterBox.h"

#include <algorithm>


namespace {

// One branch is enough because the interval starts as a single point, so no value can lie beyond
// both ends.
void Extend(CInterval& r, double x) {
  if (x < r.lo)
    r.lo = x;
  else if (x > r.hi)
    r.hi = x;
}

// The interval 0 to 4 becomes -1 to 5.
void Widen(CInterval& r) {
  const double quarter = (r.hi - r.lo) * 0.25;
  r = {r.lo - quarter, r.hi + quarter};
}

}  // namespace

void SampleParameterBox(const std::vector<double>& b, const CParameterPointFunction& uvAt, bool widen,
                        CInterval& uBox, CInterval& vBox) {
  const CVector3d first = uvAt(b[0]);
  uBox = {first.x, first.x};
  vBox = {first.y, first.y};
  // One eleventh, written out so that every platform samples the same parameters.
  const double step = 0.09090909090909091;
  for (std::size_t i = 1; i < b.size(); ++i) {
    const CVector3d start = uvAt(b[i - 1]);
    CInterval u{start.x, start.x}, v{start.y, start.y};
    for (int k = 1; k <= 11; ++k) {
      const double f = k * step;
      // Equal breaks use the value itself, since blending could round it slightly off.
      const CVector3d p = uvAt(b[i - 1] == b[i] ? b[i - 1] : b[i - 1] * (1.0 - f) + b[i] * f);
      Extend(u, p.x);
      Extend(v, p.y);
    }
    if (widen) {
      Widen(u);
      Widen(v);
    }
    uBox = {std::min(uBox.lo, u.lo), std::max(uBox.hi, u.hi)};
    vBox = {std::min(vBox.lo, v.lo), std::max(vBox.hi, v.hi)};
  }
}
