/*
 * Measures the free room beside each corner of an area-clear toolpath's profiles. ComputeCorners
 * takes the profiles one by one, ProfileCorners derives the two path directions at each vertex,
 * and Evaluate probes the tool boxes along the corner's bisector. The records keep the profiles'
 * and vertices' own indices, because the closing pass over the bridges looks corners up by them
 * and caps their clearance. A clearance of -1 marks a corner without a usable measurement, which a
 * bridge end may still replace.
 */
#include <cmath>

#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"

namespace {

// Turns sharper than this leave no room worth probing; the bounds are the single-precision values.
const double kCornerAngle = static_cast<double>(0.95f) * std::acos(-1.0);
const double kLowestDiamond = 2.0 * static_cast<double>(0.95f);
const double kHighestDiamond = static_cast<double>(3.99f);
// The sine of 85.5 degrees, about 0.997: a probe at distance r has to find almost all of r free.
const double kCircleFactor = std::sin(kCornerAngle * 0.5);
const double kBridgeShare = static_cast<double>(0.45f);

CVector2d Plan(const CVector3f& p) { return {p.x, p.y}; }

class CProfileVertices {
public:
  CProfileVertices(const CMsArrayView& points, const CGridCView& polyline) : points_(points), cursor_(polyline) {}
  int Count() const { return cursor_.Count(); }
  CGridVal Word(int k) { return cursor_.GetVertex(k); }
  CVector3f Point(int k) { return points_.Get(GridVal::Index(Word(k))); }
  CVector2f Xy(int k) {
    const CVector3f p = Point(k);
    return {p.x, p.y};
  }

private:
  CMsArrayView points_;
  CGridCCursor cursor_;
};

CVector2d Difference(const CVector2f& to, const CVector2f& from) { return {double(to.x) - from.x, double(to.y) - from.y}; }

// The direction in which the path leaves vertex a, not normalised. The last vertex repeats the
// first, so with five vertices the step from 4 goes to 1. One coincident neighbour is skipped,
// unless it is an arc centre. Before an arc the result is the tangent, the radius vector turned a
// quarter, so its length is the radius; ProfileCorners relies on that.
CVector2d ForwardAt(CProfileVertices& v, int a) {
  const int n = v.Count();
  auto step = [n](int k) { return k == n - 1 ? 1 : k + 1; };
  int next = step(a);
  if (v.Xy(next) == v.Xy(a) && !GridVal::IsPlanarArcCentre(v.Word(next))) next = step(next);
  const CVector2d q = Difference(v.Xy(next), v.Xy(a));
  switch (GridVal::Kind(v.Word(next))) {
    case GridVal::kClockwiseCentre: return {-q.y, q.x};
    case GridVal::kCounterClockwiseCentre: return {q.y, -q.x};
    default: return q;
  }
}

// The mirror of ForwardAt: it points back along the path to where it came from, so an arc's
// tangent is turned the other way and the step from 0 goes to n - 2.
CVector2d BackwardAt(CProfileVertices& v, int a) {
  const int n = v.Count();
  auto step = [n](int k) { return k == 0 ? n - 2 : k - 1; };
  int previous = step(a);
  if (v.Xy(previous) == v.Xy(a) && !GridVal::IsPlanarArcCentre(v.Word(previous))) previous = step(previous);
  const CVector2d q = Difference(v.Xy(previous), v.Xy(a));
  switch (GridVal::Kind(v.Word(previous))) {
    case GridVal::kClockwiseCentre: return {q.y, -q.x};
    case GridVal::kCounterClockwiseCentre: return {-q.y, q.x};
    default: return q;
  }
}

CVector2d UnitOrSame(const CVector2d& v) {
  double length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0.0) length = 1.0;
  return v / length;
}

}  // namespace

CVector2d ForwardDirectionAt(const CMsArrayView& points, const CGridCView& polyline, int a) {
  CProfileVertices vertices(points, polyline);
  return ForwardAt(vertices, a);
}

CVector2d BackwardDirectionAt(const CMsArrayView& points, const CGridCView& polyline, int a) {
  CProfileVertices vertices(points, polyline);
  return BackwardAt(vertices, a);
}

// Both directions point away from the corner. Forward (1, 0) and backward (0, 1) give c = 0, s =
// -1 and a bisector w of about (-0.71, -0.71), to the right of the path and outside this left
// turn.
void CAreaClearCorner::Evaluate(const CVector2d& forward, const CVector2d& backward, const CVector2d& point,
                                double offset, EvaTessToolpathAreaClear& evaluator, double limit) {
  const CVector2d u1 = UnitOrSame(forward), u2 = UnitOrSame(backward);
  forwardX = u1.x;
  forwardY = u1.y;
  backwardX = u2.x;
  backwardY = u2.y;
  const double c = u1.x * u2.x + u1.y * u2.y;
  const double s = u1.y * u2.x - u1.x * u2.y;
  clearance = -1.0;
  // Both vanish when either direction has no length, and then there is no angle to classify.
  if (c * c + s * s == 0.0) return;
  diamond = CVector2d(c, s).DiamondAngle();
  if (diamond >= kHighestDiamond || diamond <= kLowestDiamond) return;
  const CVector2d w = UnitOrSame({u1.y - u2.y, u2.x - u1.x});
  const double tau = evaluator.tolerance;
  IntervalList intervals = MakeIntervalList();
  QueryToolBoxSetAlongSegment(&intervals, nullptr, point + w * offset, point + w * (offset + 2.0 * limit), tau,
                              &evaluator, nullptr);
  clearance = 0.0;
  if (intervals.empty() || intervals.front().lo != 0.0) return;
  double r = limit;
  // The probe is 2 * limit long, so this is half the gap before the second interval: with limit 10
  // and a start at 0.3, the gap ends at 6 and r is 3.
  if (intervals.size() >= 2) r = limit * intervals[1].lo;
  // Tries r and then half of it. Too little distance at the probe point gives -1, nearly the full
  // r accepts it, and anything between halves r; two misses leave 0.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (r < tau) {
      clearance = 0.0;
      return;
    }
    const double f = SignedDistanceToToolBoxSet(point + w * (offset + r), r + tau, &evaluator);
    if (f < tau / 2.0) {
      clearance = -1.0;
      return;
    }
    if (f > kCircleFactor * r - tau) {
      clearance = r;
      return;
    }
    r *= 0.5;
  }
  clearance = 0.0;
}

std::vector<CAreaClearCorner> EvaTessToolpathAreaClear::ProfileCorners(const CGridCView& polyline, double limit) {
  std::vector<CAreaClearCorner> corners;
  CProfileVertices v(toolpath.points, polyline);
  const int n = v.Count();
  // Fewer than two vertices leave no corner to measure.
  if (n < 2) return corners;
  for (int u = 0; u < n - 1; ++u) {
    CAreaClearCorner corner;
    const int kind = GridVal::Kind(v.Word(u));
    if (kind == GridVal::kClockwiseCentre) {
      corner.clearance = -1.0;
      corner.diamond = 0.0;
    } else if (kind == GridVal::kCounterClockwiseCentre) {
      // A counter-clockwise arc is measured as one corner at its centre, with the probe starting a
      // radius away. Its tangents are read from the arc's end points looking back at the centre,
      // hence the minus signs; where an end point coincides with the centre, the neighbouring
      // stretch gives the direction instead.
      const int before = u == 0 ? n - 2 : u - 1, after = u + 1;
      const CVector2d forward = v.Xy(after) == v.Xy(u) ? ForwardAt(v, after) : -BackwardAt(v, after);
      const CVector2d backward = v.Xy(before) == v.Xy(u) ? BackwardAt(v, before) : -ForwardAt(v, before);
      const CVector3f centre = v.Point(u), start = v.Point(before);
      const bool same = centre.x == start.x && centre.y == start.y && centre.z == start.z;
      const double radius = same ? 0.0 : std::sqrt(forward.Dot(forward));
      corner.Evaluate(forward, backward, Plan(centre), radius, *this, limit);
    } else {
      corner.Evaluate(ForwardAt(v, u), BackwardAt(v, u), Plan(v.Point(u)), 0.0, *this, limit);
    }
    corners.push_back(corner);
  }
  // The closing vertex shares the first one's record, so the list has an entry for every vertex
  // index.
  corners.push_back(corners.front());
  return corners;
}

void EvaTessToolpathAreaClear::ComputeCorners(double limit) {
  if (!horizontalArea) return;
  cornerLists.clear();
  for (std::size_t i = 0; i < toolpath.polylines.size(); ++i) {
    const CGridCView& polyline = toolpath.polylines[i];
    if (polyline.tag != 30 && polyline.tag != 31) continue;
    // Keeps list i belonging to polyline i; skipped polylines before it get empty lists, and those
    // after the last measured one get none.
    cornerLists.resize(i + 1);
    cornerLists[i] = ProfileCorners(polyline, limit);
  }
  for (const CAreaClearBridge& bridge : bridges) {
    const double dx = double(bridge.b.x) - bridge.a.x, dy = double(bridge.b.y) - bridge.a.y;
    // Each end may take 45% of the bridge's plan length, so the two together stay within 90%. On a
    // bridge of length 10 a clearance of 6 drops to 4.5, 3 stays, and -1 becomes 4.5 or the limit
    // if that is smaller.
    const double share = kBridgeShare * std::sqrt(dx * dx + dy * dy);
    for (const CAreaClearBridgeEnd* end : {&bridge.a, &bridge.b}) {
      const std::size_t profile = static_cast<std::size_t>(end->pathProfile);
      // An end on a polyline without corner records has nothing to cap.
      if (profile >= cornerLists.size() || end->vertex < 0 ||
          static_cast<std::size_t>(end->vertex) >= cornerLists[profile].size())
        continue;
      double& clearance = cornerLists[profile][static_cast<std::size_t>(end->vertex)].clearance;
      if (clearance > share) clearance = share;
      else if (clearance == -1.0) clearance = share < limit ? share : limit;
    }
  }
}
