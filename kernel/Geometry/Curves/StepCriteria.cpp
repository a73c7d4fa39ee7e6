#include "Geometry/Curves/StepCriteria.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Geometry/AngleConstants.h"

namespace {

double RootOrZero(double v) { return v < 0.0 ? 0.0 : std::sqrt(v); }

double NormalChangeSquared(const CCutterShape& cutter, const CToolPosition& p, const CToolPosition& q) {
  const CVector3f a = p.contact.Normal(cutter), b = q.contact.Normal(cutter);
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

CStepCriteria::CStepCriteria(double minHorizontalChange_, double machTolerance_, double maxHorizontalChange_,
                             double contactChordChange_, double maxVerticalChange_, const CCutterShape& cutter)
    : minHorizontalChange(minHorizontalChange_),
      machTolerance(machTolerance_),
      maxHorizontalChange(maxHorizontalChange_),
      contactChordChange(contactChordChange_),
      maxVerticalChange(maxVerticalChange_),
      profileFlag(cutter.profileKind != 0),
      cutter_(&cutter) {}

bool CStepCriteria::IsOff(double limit) { return std::bit_cast<uint64_t>(limit) == std::bit_cast<uint64_t>(-1.0); }

bool CStepCriteria::ContactChangeExceeded(const CToolPosition& p, const CToolPosition& q) const {
  if (IsOff(contactChordChange)) return false;
  return NormalChangeSquared(*cutter_, p, q) > contactChordChange * contactChordChange;
}

bool CStepCriteria::Exceeded(const CToolPosition& p, const CToolPosition& q) const {
  const double dx = p.x - q.x, dy = p.y - q.y;
  const double hs = dx * dx + dy * dy;
  if (hs <= minHorizontalChange * minHorizontalChange) return false;
  if (!IsOff(maxHorizontalChange) && hs > maxHorizontalChange * maxHorizontalChange) return true;
  const double dz = std::fabs(p.z - q.z);
  if (!IsOff(maxVerticalChange) && dz > maxVerticalChange) return true;
  if (ContactChangeExceeded(p, q)) return true;
  if (IsOff(machTolerance)) return false;
  return DeviationSquared(hs, dz) > machTolerance * machTolerance;
}

double CStepCriteria::DeviationSquared(double hs, double dz) const {
  if (dz == 0.0) return 0.0;
  const double R = cutter_->radius, rc = cutter_->cornerRadius, f = cutter_->flatRadius;
  const double h = std::sqrt(hs);
  const double L = rc == 0.0 ? 0.0 : std::sqrt(hs + dz * dz);
  const double g = rc == 0.0 ? 0.0 : rc / L;
  // The step starts from the offset point a and runs along (h, dz), in (radial, height) coordinates.
  const double ar = f + dz * g, az = -h * g;
  double reach;
  if (h < rc)
    reach = RootOrZero(rc * rc - (rc - h) * (rc - h));
  else if (h < rc + 2.0 * f)
    reach = rc;
  else {
    const double m = std::max(2.0 * R - h, 0.0);
    reach = RootOrZero(rc * rc - (rc - m) * (rc - m));
  }
  double pr, pz;
  if (dz >= reach) {
    pr = R;
    pz = dz - reach;
  } else {
    const double u = RootOrZero(rc * rc - (rc - dz) * (rc - dz));
    if (h < u) {
      const double v = RootOrZero(rc * rc - (L / 2.0) * (L / 2.0)) / L;
      pr = f + dz * v + h / 2.0;
      pz = dz / 2.0 - v * h;
    } else if (h <= u + 2.0 * f) {
      pr = f + u;
      pz = dz - rc;
    } else {
      const double e = h - 2.0 * f;
      const double W = std::sqrt(e * e + dz * dz);
      const double v = RootOrZero(rc * rc - (W / 2.0) * (W / 2.0)) / W;
      pr = f + dz * v + e / 2.0;
      pz = dz / 2.0 - v * e;
    }
  }
  double t = ((pr - ar) * h + (pz - az) * dz) / (h * h + dz * dz);
  if (!(t >= 0.0 && t <= 1.0)) t = 0.5;
  const double er = pr - (ar + t * h), ez = pz - (az + t * dz);
  return er * er + ez * ez;
}

double CStepCriteria::MaxStepForDirection(const CVector2d& direction) const {
  const double a = direction.x, b = direction.y;
  if (a == 0.0) return -1.0;
  if (b == 0.0) return maxHorizontalChange;
  const double rc = cutter_->cornerRadius, f = cutter_->flatRadius;
  const double tol = machTolerance;
  // Heights above the line through the support point Q = (f + b rc, -a rc) along the step.
  const double D0 = rc * (1.0 - b);
  const double E1 = rc * (1.0 - a);
  const double E2 = 2.0 * b * f + rc * (1.0 - a);
  const double s1 = RootOrZero(rc * rc - std::max(rc - tol, 0.0) * std::max(rc - tol, 0.0));
  const double w = D0 > tol ? s1 : a * rc + (b / a) * std::max(tol - D0, 0.0);
  if (E1 > tol) return s1 + w;
  // Widths along the step, measured back from Q: to the flat's near end (b rc), across the flat (2 a f).
  const double toFlat = b * rc, acrossFlat = 2.0 * a * f;
  if (tol < E2) return w + toFlat + acrossFlat * (tol - E1) / (E2 - E1);
  // The whole flat lies within tol: continue onto the opposite corner arc, about (-f, 0), to where it rises
  // tol above Q's line. Its point at angle theta from the bottom is (-f - rc sin theta, -rc cos theta), at the
  // height 2 b f + rc (1 + b sin theta - a cos theta); so sin(theta - phi) = (tol - 2 b f) / rc - 1 with
  // cos phi = b and sin phi = a.
  double theta = kHalfPi;
  if (rc > 0.0) {
    const double k = std::clamp((tol - 2.0 * b * f) / rc - 1.0, -1.0, 1.0);
    theta = std::clamp(std::atan2(a, b) + std::asin(k), 0.0, kHalfPi);
  }
  const double ontoArc = rc * (a * std::sin(theta) + b * std::cos(theta) - b);
  return w + toFlat + acrossFlat + ontoArc;
}
