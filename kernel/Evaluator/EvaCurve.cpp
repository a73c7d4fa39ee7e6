/*
 * Supplies the default answers of a curve and the sampling services that work for any curve. The
 * services rest on two operations of the concrete evaluator: GetBreakPoints splits the range into
 * spans, and PointAt is evaluated at even steps within each span, so corners at breaks are hit.
 * ChordDeviates alone goes on to model coordinates.
 */
#include "Evaluator/EvaCurve.h"

#include <algorithm>

#include "Evaluator/ChordTests.h"

namespace {

// Index in bits 0-23, the upper bits (kind and markers) zero.
std::uint32_t VertexWord(std::size_t index) { return static_cast<std::uint32_t>(index) & 0xFFFFFFu; }

// Testing one side is enough because r.lo <= r.hi holds throughout: SampleBox starts each interval
// from a single point.
void Include(CInterval& r, double x) {
  if (x < r.lo)
    r.lo = x;
  else if (x > r.hi)
    r.hi = x;
}

}  // namespace

EvaCurve::EvaCurve(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                   int reserved, const CEntityKey& parentKey)
    : EvaGeometryBase(database, key, workPlaneKey, depth, reserved, parentKey) {}

bool EvaCurve::GetLine(CVector3d&, CVector3d&) { return false; }

double EvaCurve::ParameterOf(const CVector3d&) { return range_.lo; }

bool EvaCurve::IsClosed() { return false; }

void EvaCurve::SamplePolyline(std::vector<CVector3f>& points, std::vector<std::uint32_t>& words) {
  std::vector<double> b;
  const int m = GetBreakPoints(b);
  if (m < 1) return;
  const auto append = [&](double t) {
    words.push_back(VertexWord(points.size()));
    points.push_back(ToVector3f(PointAt(t)));
  };
  // The index counts from what the vector already holds, so several curves can share it. With 10
  // points present, the polygon starts and closes with word 10.
  const std::uint32_t first = VertexWord(points.size());
  append(b[0]);
  for (int i = 1; i < m; ++i) {
    // The span's end is appended from b[i] itself, free of interpolation rounding. Three breaks
    // give 41 points and 42 words.
    for (int k = 1; k <= 19; ++k) append(InterpolateParameter(b[i - 1], b[i], 0.05 * k));
    append(b[i]);
  }
  words.push_back(first);
}

bool EvaCurve::SampleBox(CInterval& x, CInterval& y, CInterval& z) {
  std::vector<double> b;
  const int m = GetBreakPoints(b);
  if (m < 1) return true;
  const CVector3d p0 = PointAt(b[0]);
  x = {p0.x, p0.x};
  y = {p0.y, p0.y};
  z = {p0.z, p0.z};
  for (int i = 1; i < m; ++i) {
    const CVector3d s = PointAt(b[i - 1]);
    CInterval sx{s.x, s.x}, sy{s.y, s.y}, sz{s.z, s.z};
    for (int k = 1; k <= 11; ++k) {
      // k = 11 reaches the end of the span, so both its ends are among the samples.
      const CVector3d p = PointAt(InterpolateParameter(b[i - 1], b[i], k * (1.0 / 11)));
      Include(sx, p.x);
      Include(sy, p.y);
      Include(sz, p.z);
    }
    x = {std::min(x.lo, sx.lo), std::max(x.hi, sx.hi)};
    y = {std::min(y.lo, sy.lo), std::max(y.hi, sy.hi)};
    z = {std::min(z.lo, sz.lo), std::max(z.hi, sz.hi)};
  }
  return true;
}

bool EvaCurve::ChordDeviates(double t0, double t1, const CVector3f& a, const CVector3f& b, double toleranceSquared,
                             double& tOut, CVector3f& pOut) {
  double fraction = 0.0;
  return SpanDeviatesFromChord(
      [&](double f) {
        // Written at each test, so tOut belongs to the same sample as pOut when the search stops.
        tOut = InterpolateParameter(t0, t1, f);
        return ToVector3f(ToModelCoordinates(PointAt(tOut)));
      },
      a, b, toleranceSquared, fraction, pOut);
}
