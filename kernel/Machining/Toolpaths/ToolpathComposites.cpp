// Whole pieces of toolpath fed through the builder's own calls: helical ramps, rolling lead arcs and the moves
// of a frag.

#include <algorithm>
#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Geometry/Interpolation.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr std::int32_t kFragProfileCode = 25;
// A helix piece stays below 120 degrees; a full turn becomes trunc(3 + 1) = 4 arcs of 90 degrees.
const double kMaxArcSweep = kTwoPi / 3.0;

double Angle(const CVector2d& v) {
  double a = std::atan2(v.y, v.x);
  if (a < 0.0) a += kTwoPi;
  // Adding a full turn to a tiny negative angle can round to exactly a full turn; this brings it
  // back to 0, keeping the result below 2 pi.
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

// Rounding can push a radicand just below zero; this yields 0 where sqrt would give NaN.
double RootOrZero(double v) { return v > 0.0 ? std::sqrt(v) : 0.0; }

}  // namespace

void ToolpathBuilder::AddHelix(const CVector2d& start, double startZ, const CVector2d& end, double endZ,
                               const CVector2d& centre, double radius, bool clockwise, double pitch, bool continued_) {
  // The descent per turn divides the height: a zero or non-finite pitch has no number of turns.
  if (pitch == 0.0 || !std::isfinite(pitch))
    ThrowAtSourceLocation("Machining\\ToolpathComposites", __LINE__, MessageId::BadInputData);
  double a = Angle(start - centre);
  const double b = Angle(end - centre);
  double gap;
  // Shifts the start angle so that the gap, measured in the travel direction, lies in 0 up to one
  // turn. Counter-clockwise from 270 to 90 degrees, a becomes -90 and the gap is 180.
  if (!clockwise) {
    if (a > b) a -= kTwoPi;
    gap = b - a;
  } else {
    if (a < b) a += kTwoPi;
    gap = a - b;
  }
  // Whole turns are added until the descent per turn is below the pitch. Height 10, pitch 4 and a
  // half-turn gap give trunc(2.5 - 0.5 + 1) = 3, so 3.5 turns at about 2.86 each.
  double turns = std::trunc((startZ - endZ) / pitch - gap / kTwoPi + 1.0);
  if (!(turns > 0.0)) turns = 0.0;
  a = clockwise ? a + kTwoPi * turns : a - kTwoPi * turns;
  const double sweep = clockwise ? a - b : b - a;
  // Returns before the first point is added, so no profile is left open.
  if (sweep == 0.0) return;
  AddPoint({start.x, start.y, startZ}, true, kFragProfileCode, continued_);
  // The added 1 keeps each piece under the limit: 3.5 turns are 1260 degrees, giving k = 11 pieces
  // of about 114.5 degrees.
  const int k = static_cast<int>(std::trunc(sweep / kMaxArcSweep + 1.0));
  for (int i = 1; i < k; ++i) {
    const double t = static_cast<double>(i) / k;
    const double angle = LerpScalar(t, a, b);
    const double z = LerpScalar(t, startZ, endZ);
    AddArcXY({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), z}, centre, radius, clockwise,
             0, true, 0);
  }
  // The last arc takes the given end itself, so the helix closes without rounding error.
  AddArcXY({end.x, end.y, endZ}, centre, radius, clockwise, 0, true, 0);
  EndProfile();
}

// Splits a horizontal arc into short lines whose height follows a vertical circle of radius rho.
// Rising with rho 10 and offset 10, a first piece of length 6 gives g = 0.6 and height 2; the
// offset drops to 4, and a further piece of length 2 gives g = 0.8 and height 4.
void ToolpathBuilder::AddRollingArc(const RollingArc& arc, RollingArcState& state) {
  const CVector3d &p0 = arc.start, &p1 = arc.end, &c = arc.centre;
  const double r = arc.radius, rho = arc.circleRadius;
  const bool clockwise = arc.clockwise, descending = arc.descending;
  const std::int32_t verticalDirection = arc.verticalDirection;
  // These are references into the caller's state, so that the next arc carries on from where this
  // one stops.
  CVector3d &reference = state.reference, &last = state.last, &circleCentre = state.circleCentre;
  double &w = state.horizontalOffset, &phi = state.angle;
  const CVector2d centre{c.x, c.y};
  CArc2d a0({p0.x, p0.y}, centre, {p1.x, p1.y}, clockwise);
  a0.radius = r;
  a0.Update();
  const double l0 = a0.Sweep() * r;
  const double sigma0 = descending ? w - rho : rho - w;
  const double h = (l0 + sigma0) / rho;
  const double lambda = rho * (1.0 - RootOrZero(1.0 - h * h));
  const double delta = rho - w, tau = RootOrZero(rho * rho - delta * delta);
  CVector2d uh{p1.x - p0.x, p1.y - p0.y};
  // Coincident ends have no direction; dividing by 1 leaves a zero vector instead of NaN.
  const double ul = std::sqrt(uh.Dot(uh));
  uh = uh / (ul == 0.0 ? 1.0 : ul);
  circleCentre = reference + CVector3d{delta * uh.x, delta * uh.y, tau};
  const double delta2 = rho - lambda, tau2 = RootOrZero(rho * rho - delta2 * delta2);
  const CVector3d y = circleCentre - CVector3d{tau2 * uh.x, tau2 * uh.y, delta2};
  const CVerticalArc vertical(reference, circleCentre, y, verticalDirection != 0);
  const double span = std::clamp(vertical.endAngle - vertical.startAngle, 0.0, kPi / 2.0);
  // The larger count is used, so neither the vertical circle nor the horizontal arc gets fewer
  // pieces than its own count asks for.
  const int n = std::max(ArcSegmentCount(rho, span, tolerance), a0.SegmentCount(tolerance));
  const double step = span / n;
  double theta = descending ? kPi / 2.0 - phi : phi;
  // The running offset is kept apart from w, because the loop still needs the offset at the arc's
  // start to compute s.
  double t = w;
  CVector3d previous = p0, previousReference = reference;
  for (int i = 1; i <= n; ++i) {
    theta += step;
    CVector3d q;
    if (i < n) {
      // Equal angle steps on the vertical circle become distances along the horizontal arc. Rising
      // with rho 10 and w 10, 30 degrees gives s = 5, which is then turned into an angle about the
      // centre by s / r.
      const double s = descending ? rho * (1.0 - std::cos(theta)) - w : rho * std::sin(theta) - (rho - w);
      double alpha = s / r;
      if (clockwise) alpha = kTwoPi - alpha;
      const double dx = p0.x - c.x, dy = p0.y - c.y;
      q = {c.x + dx * std::cos(alpha) - dy * std::sin(alpha), c.y + dx * std::sin(alpha) + dy * std::cos(alpha), p0.z};
    } else {
      q = p1;
    }
    CArc2d piece({previous.x, previous.y}, centre, {q.x, q.y}, clockwise);
    piece.radius = r;
    piece.Update();
    const double l = piece.Sweep() * r;
    const double sigma = descending ? t - rho : rho - t;
    const double g = (l + sigma) / rho;
    const CVector3d point{q.x, q.y, q.z + rho * (1.0 - RootOrZero(1.0 - g * g))};
    AddLine(point, true, 0);
    const double sigmaN = rho - t, zeta = RootOrZero(rho * rho - sigmaN * sigmaN);
    CVector2d v{q.x - previous.x, q.y - previous.y};
    const double vl = std::sqrt(v.Dot(v));
    v = v / (vl == 0.0 ? 1.0 : vl);
    if (!descending) v = v * -1.0;
    // Uses the previous reference and the offset before this piece, so it must come before both
    // are advanced below.
    circleCentre = previousReference + CVector3d{sigmaN * v.x, sigmaN * v.y, zeta};
    phi = std::clamp(descending ? phi - step : phi + step, 0.0, kPi / 2.0);
    t = descending ? t + l : t - l;
    previousReference = point;
    previous = q;
  }
  reference = last = previousReference;
  w = t;
}

int ToolpathBuilder::AddFrag(const EvaToolpathFrag& frag, bool keepZ, bool opposite, float dz) {
  ToolpathMoveIterator it;
  it.Open(frag, opposite);
  // Skips leading invalid moves so that the profile opens at the start of a valid one.
  while (!it.move.valid && it.Next()) {
  }
  if (!keepZ && frag.IsFlatKind()) SetConstantZ(frag.LevelZ());
  const bool planar = planeSet && planeDirection.x == 0.0 && planeDirection.y == 0.0;
  const CVector3d lift{0.0, 0.0, dz};
  // On a horizontal plane the points take the plane's height and dz is ignored; otherwise dz is
  // added. A point at z 3 with dz 1 goes to 4, but to -5 on a plane at offset -5.
  const auto at = [&](const CVector3d& p) { return planar ? CVector3d{p.x, p.y, planeOffset} : p + lift; };
  if (planar) {
    AddPointXY({it.move.start.x, it.move.start.y}, true, kFragProfileCode, false);
  } else {
    AddPoint(it.move.start + lift, true, kFragProfileCode, false);
  }
  int count = 0;
  do {
    const FragMove& m = it.move;
    if (!m.valid) continue;
    ++count;
    if (m.planarArc) {
      AddArcXY(at(m.end), {m.centre.x, m.centre.y}, m.radius, m.clockwise, 0, true, 0);
    } else if (m.verticalArc) {
      AddArc3D(m.end + lift, m.centre + lift, m.radius, m.verticalDirection, 0);
    } else {
      AddLine(at(m.end), true, 0);
    }
  } while (it.Next());
  EndProfile();
  // Counts the valid moves passed on; the opening point is not included.
  return count;
}
