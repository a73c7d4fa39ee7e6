/*
 * Turns a stretch of a polyline into a ramp of constant slope and writes it to a toolpath builder.
 * The walk climbs away from the fragment's start and puts each new point at the front of the list,
 * so the finished list reads in the tool's direction, top first. An arc's centre stands between
 * the two path points it joins, and both functions rely on that order. The number of steps is
 * bounded before the walk begins, so a path that can't reach the top ends in failure and not in an
 * endless loop.
 */
#include "Machining/Linking/RampAlongPath.h"

#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/GridVal.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"

namespace {

CVector2d XY(const CVector3d& p) { return {p.x, p.y}; }

double XYLength(const CVector3d& a, const CVector3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The XY length of one pass over the sub-path's points, arc centres passed over: a lower bound of a lap.
double LapChordLength(const CMsArrayView& points, CGridCCursor& codes) {
  // A chord is never longer than its arc, so the climb per lap is underestimated and the lap count
  // worked out from it errs on the high side.
  double length = 0.0;
  bool have = false;
  CVector3d last;
  for (int i = 0; i < codes.Count(); ++i) {
    const CGridVal w = codes.GetVertex(i);
    if (GridVal::IsPlanarArcCentre(w) || GridVal::IsVerticalArcCentre(w)) continue;
    const CVector3d p = ToVector3d(points.Get(GridVal::Index(w)));
    if (have) length += XYLength(last, p);
    last = p;
    have = true;
  }
  return length;
}

}  // namespace

bool BuildRampAlongPath(CRampEnd& end, RampPointList& list, const CMsArrayView& points, CGridCCursor& codes,
                        const CToolpathFragEnd& start, double top, double slope, bool forward) {
  const int count = codes.Count();
  list.push_front(CRampPoint(start.point, 0));
  // The walk must end: it needs XY progress over a lap, and no more laps than the height asks for.
  const double lapLength = count > 0 ? LapChordLength(points, codes) : 0.0;
  double lapsNeeded = 0.0;
  // For example, a climb of 10 at slope 0.1 over a lap of 40 gains 4 per lap: 2.5 rounds up to 3,
  // plus one spare makes 4.
  if (lapLength > 0.0 && slope > 0.0) lapsNeeded = std::ceil((top - start.point.z) / (slope * lapLength)) + 1.0;
  // The negated comparisons also reject a NaN slope or lap count, which would pass the plain
  // opposite tests.
  if (lapLength <= 0.0 || !(slope > 0.0) || !(lapsNeeded <= kMaxRampLaps)) {
    list.clear();
    return false;
  }
  const long long maxSteps = (static_cast<long long>(std::max(lapsNeeded, 1.0)) + 1) * count;
  long long steps = 0;

  auto point = [&](int i) { return ToVector3d(points.Get(GridVal::Index(codes.GetVertex(i)))); };
  auto onward = [&](int i) { return forward ? i + 1 : i - 1; };
  auto wrap = [&](int i) { return i == count ? 0 : (i == -1 ? count - 1 : i); };

  CVector3d cur = start.point;
  double h = start.point.z;
  // Walking backward, the first vertex tried is start.id - 1; walking forward, the extra step
  // below makes it start.id. With id 0 the backward walk wraps to the last vertex.
  int i = start.id - 1;
  bool first = true;
  bool arc = false;
  CVector3d centre, previous;
  bool clockwise = false;
  double u = 0.0;
  for (;;) {
    if (++steps > maxSteps) {
      list.clear();
      return false;
    }
    i = wrap(i);
    const CGridVal w = codes.GetVertex(i);
    if ((w & (1u << 26)) != 0) {
      arc = true;
      bool s = GridVal::Kind(w) == GridVal::kClockwiseCentre;
      // The stored sense holds for forward order, so it is kept when walking forward and turned
      // round when walking backward.
      if (forward) s = !s;
      clockwise = !s;  // mark +1 turns clockwise in walking order
      centre = point(i);
      i = wrap(onward(i));
    } else {
      arc = false;
      if (first && forward) i = wrap(onward(i));
    }
    first = false;
    const CVector3d P = point(i);
    // A vertex on the current point, such as the start itself, adds no length and no list entry,
    // but still counts as a step.
    if (P == cur) {
      i = onward(i);
      continue;
    }
    previous = cur;
    if (arc) {
      list.push_front(CRampPoint(centre, clockwise ? +1 : -1));
      CArc2d a(XY(centre), XYLength(cur, centre), clockwise);
      a.start = XY(cur);
      a.end = XY(P);
      a.Update();
      u = a.Length();
    } else {
      u = XYLength(cur, P);
    }
    h = h + slope * u;
    list.push_front(CRampPoint({P.x, P.y, h}, 0));
    cur = list.front().point;
    if (h > top) break;
    i = onward(i);
  }

  // Cut the last step back to the top.
  const double f = slope * u;
  // The share of the last step to keep. If it climbed 2 and ended at 11 with the top at 10, g is
  // (2 - 1) / 2 = 0.5.
  const double g = f == 0.0 ? 1.0 : (f - (h - top)) / f;
  CVector2d q;
  if (arc) {
    CArc2d a(XY(centre), XYLength(previous, centre), clockwise);
    a.start = XY(previous);
    a.end = XY(cur);
    a.Update();
    q = a.PointAtFraction(g);
  } else {
    q = CSegment2d(XY(previous), XY(cur)).PointAt(g);
  }
  list.front().point = {q.x, q.y, top};

  const CVector3d& front = list.front().point;
  const CRampPoint& second = *std::next(list.begin());
  // The direction is that of the tool leaving the top: along the line, or along the arc's tangent,
  // square to the radius. The walk has added at least one point to the start, so a second entry
  // exists.
  if (second.arcMark != 0) {
    const CVector2d r = XY(front) - XY(second.point);
    end = CRampEnd(front, second.arcMark == +1 ? PerpLeft(r) : PerpRight(r));
  } else {
    end = CRampEnd(front, XY(second.point) - XY(front));
  }
  return true;
}

void AddRampPoints(ToolpathBuilder& builder, const RampPointList& list) {
  if (list.empty()) return;
  auto it = list.begin();
  builder.AddPoint(it->point, true, 25, true);
  for (++it; it != list.end(); ++it) {
    if (it->arcMark != 0) {
      const auto centre = it;
      // A centre uses up the next entry as the end of its arc; a centre with no entry after it is
      // dropped.
      if (++it == list.end()) break;
      const CVector3d& e = it->point;
      const double dx = centre->point.x - e.x, dy = centre->point.y - e.y;
      builder.AddArcXY(e, {centre->point.x, centre->point.y}, std::sqrt(dx * dx + dy * dy), centre->arcMark == -1, 0,
                       true, 0);
    } else {
      builder.AddLineTo(it->point, true);
    }
  }
  builder.EndProfile();
}
