#pragma once
// B-spline knot vectors indexed the way the spline readers number them: a degree-M spline of N spans has the
// knots T(-M) .. T(N + M), its natural range is [T(0), T(N)] and span s is [T(s), T(s + 1)].

#include <cstdint>
#include <vector>

class CKnotVector {
public:
  std::vector<double> values;
  std::int32_t firstIndex = 0;

  CKnotVector() = default;
  CKnotVector(std::vector<double> v, std::int32_t first) : values(std::move(v)), firstIndex(first) {}

  double T(int i) const { return values[static_cast<std::size_t>(i - firstIndex)]; }
  double& T(int i) { return values[static_cast<std::size_t>(i - firstIndex)]; }
  bool operator==(const CKnotVector& o) const { return values == o.values && firstIndex == o.firstIndex; }

  // Copies `source` and mends every decreasing run by setting the knots it covers to the middle of their
  // extent. False when a run would cover every knot (nothing sound is left to keep); this vector then holds
  // the copy as far as it was mended. `source` must hold T(-M) .. T(N + M).
  bool Set(const CKnotVector& source, int degree, int spanCount);
};

// True when `knots` holds T(-degree) .. T(spanCount + degree), the knots a spline of that shape reads.
bool CoversSplineKnots(const CKnotVector& knots, int degree, int spanCount);

// Mends T(-degree) .. T(spanCount + degree) of `knots` into `out` (see CKnotVector::Set); false when `knots`
// does not hold them all or they cannot be mended.
bool TakeSplineKnots(const CKnotVector& knots, int degree, int spanCount, CKnotVector& out);

// Knot layouts for splines whose files give no knots. All start at firstIndex -degree.
// -degree .. spanCount + degree, one apart: unclamped.
CKnotVector MakeUniformKnots(int degree, int spanCount);
// degree + 1 zeros, 1 .. spanCount - 1, then spanCount repeated degree + 1 times.
CKnotVector MakeClampedUniformKnots(int degree, int spanCount);
// Piecewise Bezier: each segment of `degree` control points gets its own integer knot, repeated `degree`
// times. A degree-0 spline has one knot per control point instead (the segment counter would not advance).
CKnotVector MakeBezierKnots(int degree, int spanCount, int upperControlIndex);
