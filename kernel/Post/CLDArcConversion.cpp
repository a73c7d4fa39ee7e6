// Arcs and circles of CL data: stored as arc centre vertices between start and end where the kernel's
// polylines can hold them, else as linear moves with the reason reported.

#include <cmath>

#include "Post/CLDImport.h"

namespace {


// The comparison is exact: an axis tilted by the slightest amount is not XY. Both (0, 0, 1) and
// (0, 0, -1) pass, so the turning direction has to come from elsewhere.
bool IsXY(const CVector3d& axis) { return axis.x == 0.0 && axis.y == 0.0 && std::fabs(axis.z) == 1.0; }

double Along(const CVector3d& axis, const CVector3d& p) { return axis.x * p.x + axis.y * p.y + axis.z * p.z; }

// Compares heights along the axis. For a Z axis these are the z values, so a helix, whose end lies
// higher than its start, is not coplanar.
bool Coplanar(const CVector3d& axis, const CVector3d& s, const CVector3d& c, const CVector3d& e) {
  const double as = Along(axis, s);
  return std::fabs(as - Along(axis, c)) < CLDImport::kPlaneTolerance &&
         std::fabs(as - Along(axis, e)) < CLDImport::kPlaneTolerance;
}

bool IsVertical(const CVector3d& axis, const CVector3d& s, const CVector3d& c, const CVector3d& e) {
  return axis.z == 0.0 && Coplanar(axis, s, c, e);
}

double DistanceXY(const CVector3d& a, const CVector3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double Distance(const CVector3d& a, const CVector3d& b) { return std::sqrt((a - b).Dot(a - b)); }

}  // namespace

// Splits an arc of half a turn or more in two. It must be called between appending the centre and
// the end: the polyline then reads start, centre, middle, centre, end, with the same kind on both
// centres. A shorter arc gets nothing added.
void CLDImport::AppendHalfTurnSplit(const CVector3d& start, const CVector3d& centre, const CVector3d& end, int kind,
                                    double r) {
  const double ux = start.x - centre.x, uy = start.y - centre.y;
  const double ex = end.x - centre.x, ey = end.y - centre.y;
  const bool counterClockwise = kind == GridVal::kCounterClockwiseCentre;
  const double tx = counterClockwise ? -uy : uy, ty = counterClockwise ? ux : -ux;
  // The end is expressed in axes along the start radius and along the direction of travel there.
  // For a counter-clockwise arc about (0, 0) from (1, 0) to (0, -1) this gives (0, -1), three
  // quarters of a turn, so it is split.
  const CVector2d inStartFrame(ex * ux + ey * uy, ex * tx + ey * ty);
  if (inStartFrame.DiamondAngle() < 2.0) return;
  const double dx = end.x - start.x, dy = end.y - start.y, length = std::hypot(dx, dy);
  // The bulge lies to the right of the chord of a counter-clockwise arc, to its left for a clockwise one.
  double px = counterClockwise ? dy : -dy, py = counterClockwise ? -dx : dx;
  if (length > 0.0) {
    px /= length;
    py /= length;
  } else {
    // A whole turn: the point opposite the start.
    const double u = std::hypot(ux, uy);
    px = u > 0.0 ? -ux / u : 0.0;
    py = u > 0.0 ? -uy / u : 0.0;
  }
  // For that same arc the chord is (-1, -1), its right-hand normal (-1, 1) over its length, and
  // the middle falls at 135 degrees, half of the 270. The height is the mean of both ends, which
  // keeps a helix even.
  const CVector3d middle(centre.x + r * px, centre.y + r * py, start.z + (end.z - start.z) / 2.0);
  AppendVertex(middle, GridVal::kPlain);
  AppendVertex(centre, kind);
}

// A vertical arc has to lie on one side of its centre's height. Ends on both sides beyond the
// tolerance are refused. If one end is only slightly across, the centre is moved to the height of
// the nearer end.
bool CLDImport::PlaceVerticalArc(const CVector3d& start, CVector3d& centre, const CVector3d& end, int& kind) {
  const double zs = start.z - centre.z, ze = end.z - centre.z;
  const double lo = std::min(zs, ze), hi = std::max(zs, ze);
  const bool crossing = (zs < 0.0 && ze > 0.0) || (zs > 0.0 && ze < 0.0);
  if (crossing) {
    if (lo < -kHeightTolerance && hi > kHeightTolerance) return false;
    const double ds = std::fabs(zs), de = std::fabs(ze);
    centre.z = ds < de ? start.z : de < ds ? end.z : std::min(start.z, end.z);
  }
  // The larger offset decides the side: heights of -4 and 0 relative to the centre give the
  // cleared flag, 0 and 3 the set one.
  kind = std::fabs(lo) > std::fabs(hi) ? GridVal::kVerticalCentreFlagClear : GridVal::kVerticalCentreFlagSet;
  return true;
}

// An arc that cannot be stored becomes a straight move to its end with an error reported, and the
// import goes on; only an unreadable record returns false. The toolpath is opened first, so that
// the current position becomes the arc's start vertex. The axis is a direction and is read
// unscaled.
bool CLDImport::ImportArcRecord(CLDRecordReader& record) {
  BeginToolpath();
  record.SkipWords(5);
  CVector3d centre, axis, end;
  double radius = 0.0, direction = 0.0;
  if (!record.ReadPoint(centre, unitScale_) || !record.ReadPoint(axis, 1.0f) ||
      !record.ReadScaledReal(radius, unitScale_) || !record.ReadReal(direction) || !record.ReadPoint(end, unitScale_)) {
    Report(CInputOutputFile::kError, MessageId::CldReadFailed, record.Sequence());
    return false;
  }
  const CVector3d start = current_;
  bool stored = false;
  if (IsXY(axis)) {
    // Both radii must agree: an end far off the start circle is no arc a control would cut as meant.
    if (std::fabs(DistanceXY(start, centre) - DistanceXY(end, centre)) < kRadiusTolerance) {
      const int kind = direction < 0.0 ? GridVal::kClockwiseCentre : GridVal::kCounterClockwiseCentre;
      AppendVertex(centre, kind);
      AppendHalfTurnSplit(start, centre, end, kind, radius);
      AppendVertex(end, GridVal::kPlain);
      stored = true;
    }
  } else if (IsVertical(axis, start, centre, end)) {
    int kind = 0;
    if (PlaceVerticalArc(start, centre, end, kind)) {
      AppendVertex(centre, kind);
      AppendVertex(end, GridVal::kPlain);
      stored = true;
    }
  }
  if (!stored) {
    Report(CInputOutputFile::kError, MessageId::CldArcPlaneApproximated, record.Sequence());
    AppendVertex(end, GridVal::kPlain);
  }
  current_ = end;
  return true;
}

// The circle record holds only centre and axis. The end and the direction come from the points of
// the motion record after it, which is read into local arrays so that its points reach the
// toolpath only if no arc can be stored. Without points there is nothing to add.
bool CLDImport::ImportCircleMotion(CLDRecordReader& circle, CLDRecordReader* next) {
  BeginToolpath();
  circle.SkipWords(5);
  CVector3d centre, axis;
  if (!circle.ReadPoint(centre, unitScale_) || !circle.ReadReal(axis.x) || !circle.ReadReal(axis.y) ||
      !circle.ReadReal(axis.z)) {
    Report(CInputOutputFile::kError, MessageId::CldReadFailed, circle.Sequence());
    return false;
  }
  // The last record of the file: there is no motion to take the circle's points from.
  if (!next) return false;
  const CVector3d start = current_;
  WorkMsArray points;
  WorkGridC motion;
  if (!ImportLinearMotion(*next, points, motion)) return false;
  if (points.Count() == 0) return true;
  CVector3d end = current_;
  if (axis.x == 0.0 && axis.y == 0.0 && axis.z == 0.0) axis = CVector3d(0.0, 0.0, 1.0);
  const double r1 = Distance(start, centre), r2 = Distance(end, centre);
  const bool radiiAgree = std::fabs(r1 - r2) < kRadiusTolerance;
  if (radiiAgree && IsXY(axis)) {
    const CVector3f pf = points.Get(points.Count() / 2);
    CVector3d p(pf.x, pf.y, pf.z);
    // The sign of the cross product of the start radius and the radius to the middle point gives
    // the direction: (1, 0) and (0, 1) give 1, counter-clockwise. With a single point, the middle
    // point is the end itself.
    const double cross = (start.x - centre.x) * (p.y - centre.y) - (start.y - centre.y) * (p.x - centre.x);
    const int kind = cross > 0.0 ? GridVal::kCounterClockwiseCentre : GridVal::kClockwiseCentre;
    if (Coplanar(axis, start, centre, end)) {
      // Small height differences within the tolerance are levelled to the start. The current
      // position follows, so the next motion begins exactly where this arc ends.
      centre.z = end.z = p.z = start.z;
      current_.z = start.z;
    }
    AppendVertex(centre, kind);
    AppendHalfTurnSplit(start, centre, end, kind, DistanceXY(centre, start));
    AppendVertex(end, GridVal::kPlain);
    return true;
  }
  if (radiiAgree && IsVertical(axis, start, centre, end)) {
    int kind = 0;
    if (PlaceVerticalArc(start, centre, end, kind)) {
      AppendVertex(centre, kind);
      AppendVertex(end, GridVal::kPlain);
      return true;
    }
  }
  Report(CInputOutputFile::kWarning, MessageId::CldArcPlaneLinear, circle.Sequence());
  if (!radiiAgree) {
    const std::array<FormatArg, 3> args{FormatArg(static_cast<int>(circle.Sequence())), FormatArg(r1), FormatArg(r2)};
    file_.AddMessageV(CInputOutputFile::kWarning, MessageId::InconsistentRadii, args);
  }
  // The fallback keeps the points of the motion record as linear moves, so the path is still
  // complete.
  for (int i = 0; i < points.Count(); ++i) {
    const CVector3f q = points.Get(i);
    AppendVertex(CVector3d(q.x, q.y, q.z), GridVal::kPlain);
  }
  return true;
}
