/*
 * Measures how far sampled points of a span lie from its chord, comparing squared distances so
 * that no root is needed per point. SpanDeviatesFromChord asks its callback for one point at a
 * time and stops at the first that is too far, so a strongly curved span costs a single
 * evaluation.
 */
#include "Evaluator/ChordTests.h"

#include <cmath>

long double DistanceSquaredToSegment(const CVector3f& p, const CVector3f& a, const CVector3f& b) {
  const CVector3f v = b - a;
  const CVector3f w = p - a;
  const long double vv = static_cast<long double>(v.x) * v.x + static_cast<long double>(v.y) * v.y +
                         static_cast<long double>(v.z) * v.z;
  const long double wv = static_cast<long double>(w.x) * v.x + static_cast<long double>(w.y) * v.y +
                         static_cast<long double>(w.z) * v.z;
  // s is the position of the projection along a-b, 0 at a and 1 at b. A segment of zero length
  // takes s = 0, which yields the distance from a.
  const long double s = vv != 0.0L ? wv / vv : 0.0L;
  const auto squared = [](long double x, long double y, long double z) { return x * x + y * y + z * z; };
  if (s >= 1.0L) return squared(static_cast<long double>(p.x) - b.x, static_cast<long double>(p.y) - b.y,
                                static_cast<long double>(p.z) - b.z);
  if (s <= 0.0L) return squared(w.x, w.y, w.z);
  return squared(w.x - s * v.x, w.y - s * v.y, w.z - s * v.z);
}

double InterpolateParameter(double t0, double t1, double f) { return t0 == t1 ? t0 : t0 * (1.0 - f) + t1 * f; }

bool SpanDeviatesFromChord(const CSpanPointFunction& pointAt, const CVector3f& a, const CVector3f& b,
                           double boundSquared, double& fraction, CVector3f& point) {
  fraction = 0.5;
  point = pointAt(fraction);
  if (DistanceSquaredToSegment(point, a, b) > boundSquared) return true;
  const CVector3f d = a - b;
  const double L2 = d.Dot(d);
  // Compared as a double first: a chord of NaN or infinite length has no sample count.
  if (!(L2 > 1.0)) return false;
  const double root = std::ceil(std::sqrt(L2));
  if (root <= 2.0) return false;
  // A chord of length 3.2 rounds up to 4 and is tested at 0.25, 0.5 and 0.75; the cap of 7 bounds
  // the cost of long chords.
  const int n = root > 7.0 ? 7 : static_cast<int>(root);
  for (int k = 1; k < n; ++k) {
    fraction = static_cast<double>(k) / n;
    point = pointAt(fraction);
    if (DistanceSquaredToSegment(point, a, b) > boundSquared) return true;
  }
  return false;
}
