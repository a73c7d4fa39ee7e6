/*
 * Writes a lead that follows a fragment's track in plan while its height follows a circle of
 * radius R. AddWrappedLead sets the starting run, angle and point, then passes the partial stretch
 * and the whole laps to AddWrappedLeadMoves, with the stretch first when descending and last when
 * climbing. The order matters because current, next, centre and angle carry over by reference from
 * one call to the next. These heights are held without the lift, which is added as points go to
 * the builder.
 */
#include "Machining/Linking/WrappedLead.h"

#include <cmath>

#include "Geometry/Curves/VerticalArc.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/NumericHelpers.h"

namespace {

CVector3d Raised(const CVector3d& p, double lift) { return {p.x, p.y, p.z + lift}; }

}  // namespace

void AddWrappedLeadMoves(ToolpathBuilder& builder, ToolpathMoveIterator& iterator, CVector3d& current, CVector3d& next,
                         CVector3d& centre, double R, double& run, double& angle, bool descending, double lift) {
  next = current;
  CVector3d lastEmitted = current;
  do {
    const FragMove& m = iterator.move;
    // In a do-while, continue jumps to the Next() test, so a skipped move still advances the
    // iterator.
    if (!m.valid) continue;
    const CVector3d S = m.start, E = m.end;
    if (m.planarArc || m.verticalArc) {
      current.z += lift;
      RollingArcState roll{
          .reference = current, .last = next, .circleCentre = centre, .horizontalOffset = run, .angle = angle};
      builder.AddRollingArc({.start = Raised(S, lift),
                             .end = Raised(E, lift),
                             .centre = Raised(m.centre, lift),
                             .radius = m.radius,
                             .clockwise = m.clockwise,
                             .circleRadius = R,
                             .verticalDirection = 0,
                             .descending = descending},
                            roll);
      current = roll.reference;
      next = roll.last;
      centre = roll.circleCentre;
      run = roll.horizontalOffset;
      angle = roll.angle;
      if (lift != 0.0) {
        current.z -= lift;
        next.z -= lift;
        centre.z -= lift;
      }
      lastEmitted = next;
      continue;
    }
    const double dx = E.x - S.x, dy = E.y - S.y;
    const double hl = std::sqrt(dx * dx + dy * dy);
    // A move without plan length has no direction and uses up no run; dividing by hl below would
    // fail.
    if (hl == 0.0) continue;
    const double cx = current.x - S.x, cy = current.y - S.y;
    const double rem = hl - std::sqrt(cx * cx + cy * cy);
    const double F = R - run;
    const double V = SafeSqrt(R * R - F * F);
    CVector2d dir(dx / hl, dy / hl);
    if (!descending) dir = -dir;
    // Places the centre so that current lies on the circle. With R = 10 and run = 4, F is 6 and V
    // is 8, so the centre is 6 away in plan and 8 above. Descending by rem = 2 gives N = 6, and
    // next lies sqrt(100 - 16) = 9.17 below the centre, 1.17 lower than current.
    centre = {current.x + F * dir.x, current.y + F * dir.y, current.z + V};
    const double N = descending ? run + rem : run - rem;
    next = {E.x, E.y, centre.z - SafeSqrt(R * R - (R - N) * (R - N))};
    if (m.endDirect) {
      const CVector3d B = builder.CurrentPoint() - CVector3d(0.0, 0.0, lift);
      const double r2 = R * R;
      // When the builder's point and next lie nearly opposite each other across the centre, the
      // three points barely define a plane, so the arc is split at the circle's lowest point.
      if (r2 > 0.0 && (B - centre).Dot(next - centre) / r2 <= -0.998) {
        builder.AddArc3D(Raised(centre - CVector3d(0.0, 0.0, R), lift), Raised(centre, lift), R, false, 0);
      }
      builder.AddArc3D(Raised(next, lift), Raised(centre, lift), R, false, 0);
      lastEmitted = next;
    }
    const CVerticalArc arc(current, centre, next, false);
    const double span = std::fabs(arc.endAngle - arc.startAngle);
    angle = descending ? angle - span : angle + span;
    run = descending ? run + rem : run - rem;
    current = next;
  } while (iterator.Next());
  // A line move without endDirect writes nothing itself, so its end point may still be pending
  // here.
  if (!(next == lastEmitted)) builder.AddArc3D(Raised(next, lift), Raised(centre, lift), R, false, 0);
}

void AddWrappedLead(ToolpathBuilder& builder, const EvaToolpathFrag& frag, const CToolpathFragEnd& fromEnd,
                    const CToolpathFragEnd& toEnd, const CVector3d& start, double R, int laps, bool descending,
                    double offset, double angleOffset, double lift) {
  const double g = frag.LengthBetweenXY(fromEnd, toEnd);
  const double h = frag.GetLengthXY();
  double run, angle;
  CVector3d current;
  if (descending) {
    run = offset;
    angle = kHalfPi - angleOffset;
    current = start;
  } else {
    // A climb uses up its run: with h = 100, g = 30, laps = 2 and offset = 5 it starts at 235, two
    // laps leave 35 and the stretch ends at 5.
    run = laps * h + g + offset;
    angle = 0.0;
    current = fromEnd.point;
  }
  CVector3d centre = current, next = current;
  // Whole laps carry their own run; the partial piece keeps the run of whole laps.
  const auto wholeLaps = [&](double lapRun) {
    ToolpathMoveIterator whole;
    whole.Open(frag, false);
    double run2 = run;
    for (int i = 0; i < laps; ++i) {
      whole.Restart();
      AddWrappedLeadMoves(builder, whole, current, next, centre, R, run2, angle, descending, lift);
      run += lapRun;
    }
  };
  if (!descending && laps > 0) wholeLaps(-h);
  {
    ToolpathMoveIterator it;
    it.OpenBetween(frag, fromEnd, toEnd);
    AddWrappedLeadMoves(builder, it, current, next, centre, R, run, angle, descending, lift);
  }
  if (descending && laps > 0) wholeLaps(h);
}
