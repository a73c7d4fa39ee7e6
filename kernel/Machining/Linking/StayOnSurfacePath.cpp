/*
 * Routes a link through an area as arcs joined by straight moves. CLinkPath starts from two
 * circles and their common tangent; Route finds the cells between them, adds a node at each bridge
 * crossed and bends the straights round the boundary; Simplify drops or collapses arcs;
 * CheckClearance tests the straights and replaces those that leave the area. Simplify refreshes
 * the cell numbers that CheckClearance reads, so it belongs between the two. Signed distances are
 * positive inside and negative outside. The same walking templates feed an outline to the distance
 * test and to the corridor that looks for detours.
 */
#include "Machining/Linking/StayOnSurfacePath.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "Geometry/Interpolation.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

double Len(const CVector2d& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// One closed region polyline of the area: its vertex words and points.
class CProfileReader {
public:
  CProfileReader(const EvaTessToolpathAreaClear& area, int profile)
      : points_(area.toolpath.points), cursor_(area.toolpath.polylines[static_cast<std::size_t>(profile)]) {}
  int Count() const { return cursor_.Count(); }
  CGridVal Word(int k) { return cursor_.GetVertex(k); }
  CVector2f Xy(int k) {
    const CVector3f p = points_.Get(GridVal::Index(Word(k)));
    return {p.x, p.y};
  }

private:
  CMsArrayView points_;
  CGridCCursor cursor_;
};

// Walks profile k from position p to position q, forward and wrapping, handing lines and arcs to the sink.
template <class Sink>
void WalkProfile(const EvaTessToolpathAreaClear& area, Sink& sink, int k, int p, int q) {
  // p and q index the vertex words, and the last vertex is taken to repeat the first. With p equal
  // to q a full lap is walked, because q is only tested after a piece has been handed over.
  CProfileReader r(area, k);
  const int count = r.Count();
  if (count < 2) return;
  // A walk that never meets q (bad positions) stops after one lap.
  for (int guard = 0; guard <= count + 1; ++guard) {
    // The last position has no successor, so the walk goes on from 0: with 5 vertices joined by
    // lines, a walk from 4 to 4 feeds 0-1, 1-2, 2-3 and 3-4.
    if (p + 1 >= count) p = 0;
    int s = p + 1;
    // An arc takes three words: start, centre, end. The walk steps over the centre, so a q that
    // names one is not met.
    if (GridVal::IsPlanarArcCentre(r.Word(s)) && p + 2 < count) {
      sink.AddArc(GridVal::Kind(r.Word(s)) == GridVal::kClockwiseCentre, r.Xy(p), r.Xy(s), r.Xy(p + 2),
                  CProfileVertexRef{k, s});
      s = p + 2;
    } else {
      sink.AddLine(r.Xy(p), r.Xy(s), CProfileVertexRef{k, p}, CProfileVertexRef{k, s});
    }
    if (s == q) return;
    p = s;
  }
}

CVector2f EdgeStart(const CAreaClearBridge& e) { return {e.a.x, e.a.y}; }
CVector2f EdgeEnd(const CAreaClearBridge& e) { return {e.b.x, e.b.y}; }

// Walks the boundary from where bridge V is left to where bridge S is entered. A set flag means
// the bridge is taken from a to b, a clear one from b to a. The profile is looked up from V's end
// only, so both ends must lie on the same one; an index out of range feeds nothing.
template <class Sink>
void WalkSpan(const EvaTessToolpathAreaClear& area, Sink& sink, int edgeV, bool aV, int edgeS, bool bS) {
  const CAreaClearBridge& V = area.bridges[static_cast<std::size_t>(edgeV)];
  const CAreaClearBridge& S = area.bridges[static_cast<std::size_t>(edgeS)];
  const CAreaClearBridgeEnd& from = aV ? V.b : V.a;
  const CAreaClearBridgeEnd& to = bS ? S.a : S.b;
  const int k = from.pathProfile;
  if (k < 0 || k >= static_cast<int>(area.toolpath.polylines.size())) return;
  const int count = area.toolpath.polylines[static_cast<std::size_t>(k)].count;
  // WalkProfile does not arrive at position 0, so the closing vertex stands in for it.
  int p = from.vertex == 0 ? count - 1 : from.vertex;
  int q = to.vertex == 0 ? count - 1 : to.vertex;
  // Both bridges meet the profile at one vertex, which can mean an empty span or a whole lap. A
  // profile with a single pair entry gets the lap; otherwise the turn decides: with P at (0,0), V
  // coming from (1,0) and S going to (0,1), turn is 1 and nothing is walked.
  if (p == q) {
    const bool oneEntry = area.horizontalArea && static_cast<std::size_t>(k) < area.horizontalArea->pairLists.size() &&
                          area.horizontalArea->pairLists[static_cast<std::size_t>(k)].size() == 1;
    if (!oneEntry) {
      const CVector2f P(from.x, from.y);
      const CVector2f Vo = aV ? EdgeStart(V) : EdgeEnd(V);
      const CVector2f So = bS ? EdgeEnd(S) : EdgeStart(S);
      const float turn = (Vo.x - P.x) * (So.y - P.y) - (Vo.y - P.y) * (So.x - P.x);
      if (turn > 0.0f) return;
    }
  }
  WalkProfile(area, sink, k, p, q);
}

// A cell's outline: each edge preceded by the boundary span that leads to it.
template <class Sink>
void WalkCell(const EvaTessToolpathAreaClear& area, Sink& sink, int cell) {
  const CAreaClearFace& face = area.faces[static_cast<std::size_t>(cell)];
  for (std::size_t i = 0; i < face.size(); ++i) {
    // The first edge is preceded by the last one, which closes the outline.
    const CAreaClearFaceStep& j = face[i == 0 ? face.size() - 1 : i - 1];
    WalkSpan(area, sink, j.bridge, j.forward, face[i].bridge, face[i].forward);
    const CAreaClearBridge& e = area.bridges[static_cast<std::size_t>(face[i].bridge)];
    const CProfileVertexRef none;
    if (face[i].forward) sink.AddLine(EdgeStart(e), EdgeEnd(e), none, none);
    else sink.AddLine(EdgeEnd(e), EdgeStart(e), none, none);
  }
}

// The distance to an outline and the parity of its crossings with the ray from the point in +Y.
class CSignedDistanceSink {
public:
  explicit CSignedDistanceSink(const CVector2d& p) : p_(p) {}
  void AddLine(const CVector2f& a, const CVector2f& b, const CProfileVertexRef&, const CProfileVertexRef&) {
    const CVector2d A = ToVector2d(a), B = ToVector2d(b);
    best_ = std::min(best_, SquaredDistancePointToSegment2d(p_, A, B));
    Cross(A, B);
  }
  void AddArc(bool clockwise, const CVector2f& s, const CVector2f& c, const CVector2f& e, const CProfileVertexRef&) {
    CArc2d arc(ToVector2d(s), ToVector2d(c), ToVector2d(e), clockwise);
    if (!(arc.radius > 0.0) || s == e) {
      AddLine(s, e, {}, {});
      return;
    }
    best_ = std::min(best_, arc.Closest(p_).distanceSquared);
    if (!RayMayCross(arc)) return;
    // The crossings are counted on fine chords; only their parity matters.
    const int n = std::clamp(ArcSegmentCount(arc.radius, arc.Sweep(), 1e-7), 1, 4096);
    CVector2d prev = arc.start;
    for (int i = 1; i <= n; ++i) {
      // The last chord ends on arc.end itself, so that rounding opens no gap before the next piece
      // through which the ray could slip.
      const CVector2d next = i == n ? arc.end : arc.PointAtFraction(double(i) / n);
      Cross(prev, next);
      prev = next;
    }
  }
  // The result is capped at limit on both sides. An outline that fed nothing gives -limit.
  double Signed(double limit) const {
    const double d = std::min(std::sqrt(best_), limit);
    return inside_ ? d : -d;
  }

private:
  // False when every chord point lies wholly left or right of the ray or below its start: no chord crosses it
  // then, and the thousands of chord points need not be made. The margin covers the chord points' rounding.
  bool RayMayCross(const CArc2d& arc) const {
    const double reach = std::max({Len(arc.startVector), Len(arc.endVector), arc.radius}) * (1.0 + 1e-9) +
                         1e-9 * (std::abs(arc.centre.x) + std::abs(arc.centre.y) + 1.0);
    return !(p_.x < arc.centre.x - reach || p_.x > arc.centre.x + reach || p_.y > arc.centre.y + reach);
  }
  void Cross(const CVector2d& a, const CVector2d& b) {
    // An end exactly on the ray's x counts as left of it. For a point at x 5, edges from 3 to 5
    // and from 5 to 8 therefore give one crossing, not two, and a vertical edge is skipped before
    // the division.
    if ((a.x <= p_.x) == (b.x <= p_.x)) return;
    const double y = a.y + (b.y - a.y) * (p_.x - a.x) / (b.x - a.x);
    if (y > p_.y) inside_ = !inside_;
  }
  CVector2d p_;
  double best_ = 1e300;
  bool inside_ = false;
};

double VertexRadius(const EvaTessToolpathAreaClear& area, const CAreaClearBridgeEnd& end) {
  return VertexRecordOf(area, {end.pathProfile, end.vertex}).clearance;
}

// A zero vector comes back as zero, so a bridge without length puts its nodes on the vertex itself
// instead of dividing by zero.
CVector2d UnitOr(const CVector2d& v) {
  const double l = Len(v);
  return l == 0.0 ? v : v / l;
}

// The node's circle as a tangent construction sees it: a point circle at its exit (first) or entry (second)
// when it wraps nothing.
struct CTangentCircle {
  CVector2d centre;
  double radius;
  bool clockwise;
};
CTangentCircle TangentCircleOf(const CLinkPathNode& n, bool first) {
  if (!n.WrapsCircle()) return {first ? n.exit : n.entry, 0.0, true};
  const CLinkCircle& c = n.SelectedCircle();
  return {c.centre, c.radius, c.clockwise};
}

bool Tangent(CVector2d& t1, CVector2d& t2, const CTangentCircle& a, const CTangentCircle& b) {
  return TangentBetweenCircles(t1, t2, a.centre, a.radius, a.clockwise, b.centre, b.radius, b.clockwise, false);
}

}  // namespace

// Picks the cell where the point lies deepest, the lowest index winning a tie. Distances are
// capped at tolerance + 1, so a point further than that outside every cell gets cell 0 with the
// negative cap. An area without bridges or faces counts as the single cell 0.
CAreaCellLocation LocateCell(const EvaTessToolpathAreaClear& area, const CVector2d& point) {
  const double limit = area.tolerance + 1.0;
  if (area.bridges.empty() || area.faces.empty()) {
    return {0, SignedDistanceToToolBoxSet(point, limit, const_cast<EvaTessToolpathAreaClear*>(&area))};
  }
  CAreaCellLocation best{0, -1e300};
  for (int c = 0; c < static_cast<int>(area.faces.size()); ++c) {
    const double d = SignedDistanceToCell(area, c, point, limit);
    if (c == 0 || d > best.distance) best = {c, d};
  }
  return best;
}

double SignedDistanceToCell(const EvaTessToolpathAreaClear& area, int cell, const CVector2d& point, double limit) {
  CSignedDistanceSink sink(point);
  WalkCell(area, sink, cell);
  return sink.Signed(limit);
}

// Searches from E back to S, so that following the predecessors from the last bridge reached lists
// the crossings in travel order. Each entry holds the cell on the S side of its bridge; the cell
// after the last crossing is endCell. The result is empty for equal cells, for cell numbers out of
// range and when no way through is found.
std::vector<CLinkCrossing> FindCellCorridor(const EvaTessToolpathAreaClear& area, const CVector2d& S, int startCell,
                                            const CVector2d& E, int endCell) {
  std::vector<CLinkCrossing> corridor;
  if (startCell == endCell || startCell < 0 || endCell < 0) return corridor;
  const int edges = static_cast<int>(area.bridges.size());
  const int cells = static_cast<int>(area.faces.size());
  if (startCell >= cells || endCell >= cells) return corridor;
  struct Reached {
    // -2 marks a bridge not reached yet, -1 one reached straight from E's cell.
    int predecessor = -2;
    CVector2d point;
    bool side = false;
    int cell = -1;
    double cost = 0.0;
  };
  std::vector<Reached> reached(static_cast<std::size_t>(edges));
  std::priority_queue<std::pair<double, int>> queue;
  queue.push({-2.0 * Len(E - S), -1});
  int found = -1;
  while (!queue.empty() && found == -1) {
    const int f = queue.top().second;
    const int c = f == -1 ? endCell : reached[static_cast<std::size_t>(f)].cell;
    const CVector2d P = f == -1 ? E : reached[static_cast<std::size_t>(f)].point;
    // g grows to the left of the line from P to S, and shows where that line cuts a bridge: v0 at
    // -1 and v1 at 3 relative to P give s 0.25. A line that misses the bridge is clamped to one of
    // its ends.
    auto g = [&](const CVector2d& Q) { return (S.x - P.x) * Q.y - (S.y - P.y) * Q.x; };
    int kept = -1;
    double keptScore = 0.0;
    CVector2d keptPoint;
    bool keptSide = false;
    // Each round reaches one new bridge of the cell, the one with the shortest way over it to S. f
    // stays queued for the others and is popped once none is left.
    for (const CAreaClearFaceStep& item : area.faces[static_cast<std::size_t>(c)]) {
      const int k = item.bridge;
      if (reached[static_cast<std::size_t>(k)].predecessor != -2) continue;
      const CAreaClearBridge& e = area.bridges[static_cast<std::size_t>(k)];
      const CVector2d v0 = ToVector2d(EdgeStart(e)), v1 = ToVector2d(EdgeEnd(e));
      const double A = g(v0), B = g(v1);
      const double s = A == B ? 0.5 : std::clamp((g(P) - A) / (B - A), 0.0, 1.0);
      const CVector2d X = v0 == v1 ? v0 : v0 * (1.0 - s) + v1 * s;
      const double score = Len(X - P) + Len(X - S);
      if (kept == -1 || score < keptScore) kept = k, keptScore = score, keptPoint = X, keptSide = A < B;
    }
    if (kept == -1) {
      queue.pop();
      continue;
    }
    const CAreaClearBridge& e = area.bridges[static_cast<std::size_t>(kept)];
    Reached& r = reached[static_cast<std::size_t>(kept)];
    r.predecessor = f;
    r.point = keptPoint;
    r.side = keptSide;
    r.cell = e.backwardFace == c ? e.forwardFace : e.backwardFace;
    r.cost = Len(keptPoint - P) + (f == -1 ? 0.0 : reached[static_cast<std::size_t>(f)].cost);
    // Costs are negated because the queue yields its largest entry first. The straight distance
    // left counts double against the length travelled, so the search heads for S and may settle
    // for a corridor that is not the shortest.
    if (r.cell == startCell) found = kept;
    else if (r.cell >= 0 && r.cell < cells) queue.push({-(2.0 * Len(keptPoint - S) + r.cost), kept});
  }
  for (int k = found; k != -1 && k >= 0; k = reached[static_cast<std::size_t>(k)].predecessor) {
    const Reached& r = reached[static_cast<std::size_t>(k)];
    corridor.push_back({k, r.cell, r.point, r.side});
  }
  return corridor;
}

void FeedProfileToCorridor(const EvaTessToolpathAreaClear& area, CLinkCorridor& corridor, int profile, int from, int to) {
  WalkProfile(area, corridor, profile, from, to);
}

void FeedProfileSpanToCorridor(const EvaTessToolpathAreaClear& area, CLinkCorridor& corridor, int edgeV, bool aV,
                               int edgeS, bool bS) {
  WalkSpan(area, corridor, edgeV, aV, edgeS, bS);
}

// Gathers the boundary along the straight from a to b and asks for a way round it. One cell's
// outline is fed, or, in an area without cells, a full lap of each polyline tagged 30 or 31. The
// corridor is returned even without a route, so test the flag before using its contacts.
std::pair<std::unique_ptr<CLinkCorridor>, bool> CheckGapInCell(const EvaTessToolpathAreaClear& area, const CVector2d& a,
                                                               const CVector2d& b, int cell) {
  auto corridor = std::make_unique<CLinkCorridor>(a, b, area.tolerance);
  if (area.bridges.empty() || area.faces.empty()) {
    for (int k = 0; k < static_cast<int>(area.toolpath.polylines.size()); ++k) {
      const CGridCView& polyline = area.toolpath.polylines[static_cast<std::size_t>(k)];
      if (polyline.tag != 30 && polyline.tag != 31) continue;
      FeedProfileToCorridor(area, *corridor, k, polyline.count - 1, polyline.count - 1);
      corridor->FinishChains();
    }
  } else if (cell >= 0 && cell < static_cast<int>(area.faces.size())) {
    WalkCell(area, *corridor, cell);
    corridor->FinishChains();
  }
  const bool found = corridor->FindRoute();
  return {std::move(corridor), found};
}

bool ArcLeavesArea(const CArc2d& arc, EvaTessToolpathAreaClear& area) {
  const double m = area.tolerance;
  IntervalList intervals = MakeIntervalList();
  HitList hits = MakeHitList();
  QueryToolBoxSetAlongMove(&intervals, &hits, arc, m, &area);
  // Neighbouring hits bound a stretch of the arc that is judged at its middle: hits at 0.2 and 0.6
  // are tested at 0.4. With fewer than two hits the arc counts as staying inside.
  for (std::size_t k = 1; k < hits.size(); ++k) {
    const double a = hits[k - 1].value, b = hits[k].value;
    const double t = a == b ? a : (a + b) / 2.0;
    if (SignedDistanceToToolBoxSet(arc.PointAtChordFraction(t), m + 1.0, &area) < 0.0) return true;
  }
  return false;
}

// The angle from entry to exit in the circle's own sense, at least 0 and under two pi. On a unit
// circle from (0,1) to (1,0) it is pi/2 clockwise and 3pi/2 counterclockwise. Equal ends mean no
// arc, not a full turn.
double NodeSweep(const CLinkPathNode& node) {
  if (node.entry == node.exit) return 0.0;
  const CLinkCircle& c = node.SelectedCircle();
  const CVector2d e = node.exit - c.centre, i = node.entry - c.centre;
  const CVector2d p = c.clockwise ? CVector2d(-e.y, e.x) : CVector2d(e.y, -e.x);
  double theta = std::atan2(i.Dot(p), i.Dot(e));
  if (theta < 0.0) theta += kTwoPi;
  if (theta >= kTwoPi) theta -= kTwoPi;
  return theta;
}

CLinkPath::CLinkPath(const CVector2d& start_, const CVector2d& centre1, double radius1, bool clockwise1,
                     const CVector2d& centre2, double radius2, bool clockwise2, const CVector2d& end_,
                     EvaTessToolpathAreaClear& area)
    : start(start_), end(end_) {
  CVector2d T1, T2;
  if (!TangentBetweenCircles(T1, T2, centre1, radius1, clockwise1, centre2, radius2, clockwise2, false)) {
    // Without a common tangent both points go on the line through the centres, on each circle the
    // one nearer the other's rim: for radius 1 at (0,0) and (3,0) that choice is (1,0) and (2,0).
    // Concentric circles use the X direction.
    const CVector2d g = centre2 - centre1;
    const double l = Len(g);
    const CVector2d u = l == 0.0 ? CVector2d(1.0, 0.0) : g / l;
    const CVector2d a1 = centre1 + u * radius1, b1 = centre1 - u * radius1;
    T1 = std::fabs(Len(a1 - centre2) - radius2) < std::fabs(Len(b1 - centre2) - radius2) ? a1 : b1;
    const CVector2d a2 = centre2 + u * radius2, b2 = centre2 - u * radius2;
    T2 = std::fabs(Len(a2 - centre1) - radius1) < std::fabs(Len(b2 - centre1) - radius1) ? a2 : b2;
  }
  CLinkPathNode first(centre1, radius1, clockwise1, start, T1);
  first.exitCell = LocateCell(area, T1).cell;
  CLinkPathNode last(centre2, radius2, clockwise2, T2, end);
  last.entryCell = LocateCell(area, T2).cell;
  nodes.push_back(first);
  nodes.push_back(last);
}

// The arcs of the first and last node are left out; the straights and the arcs between them count.
double CLinkPath::Length() const {
  double total = 0.0;
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    const auto next = std::next(it);
    if (next != nodes.end()) total += Len(next->entry - it->exit);
    if (it != nodes.begin() && next != nodes.end() && it->WrapsCircle())
      total += it->SelectedCircle().radius * NodeSweep(*it);
  }
  return total;
}

// Returns the point where the written moves stop: the last node's exit, or its entry when
// skipLastArc leaves that arc out. The list must not be empty.
CVector2d CLinkPath::Emit(ToolpathBuilder& builder, bool skipLastArc) const {
  CVector2d current = nodes.front().entry;
  builder.AddPointXY(current, true, 25, true);
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    const bool last = std::next(it) == nodes.end();
    if (!(skipLastArc && last) && !(it->entry == it->exit)) {
      const CLinkCircle& c = it->SelectedCircle();
      builder.AddArcToXY(it->exit, c.centre, c.radius, c.clockwise, 1, true, 0);
      current = it->exit;
    }
    if (!last) {
      current = std::next(it)->entry;
      builder.AddLineToXY(current, true, 0);
    }
  }
  builder.EndProfile();
  return current;
}

// w is the entry radius turned a quarter in the node's sense, so a positive product puts P less
// than half a turn after the entry. Without this test a new tangent could send the path nearly all
// the way round the circle. The first node is exempt.
bool CLinkPath::AcceptsLeaving(Node p, const CVector2d& P) const {
  if (!p->WrapsCircle() || p == nodes.begin()) return true;
  const CLinkCircle& c = p->SelectedCircle();
  const CVector2d e = p->entry - c.centre;
  const CVector2d w = c.clockwise ? CVector2d(e.y, -e.x) : CVector2d(-e.y, e.x);
  return w.Dot(P - c.centre) > 0.0;
}

// The mirror of AcceptsLeaving: Q must lie less than half a turn before the exit, and the last
// node is exempt.
bool CLinkPath::AcceptsArriving(Node q, const CVector2d& Q) const {
  if (!q->WrapsCircle() || std::next(q) == nodes.end()) return true;
  const CLinkCircle& c = q->SelectedCircle();
  const CVector2d e = q->exit - c.centre;
  const CVector2d w = c.clockwise ? CVector2d(-e.y, e.x) : CVector2d(e.y, -e.x);
  return w.Dot(Q - c.centre) > 0.0;
}

bool CLinkPath::TangentBetween(CVector2d& P, CVector2d& Q, Node p, Node q) const {
  if (!Tangent(P, Q, TangentCircleOf(*p, true), TangentCircleOf(*q, false))) return false;
  return AcceptsLeaving(p, P) && AcceptsArriving(q, Q);
}

// Fits W between p and q with a tangent on each side. W, P and Q may be altered even on failure,
// so put them into the path only when it returns true. The last test refuses a W wrapped for half
// a turn or more.
bool CLinkPath::FitNodeTangents(CLinkPathNode& W, CVector2d& P, CVector2d& Q, Node p, Node q) const {
  const CTangentCircle w = TangentCircleOf(W, true);
  if (!Tangent(P, W.entry, TangentCircleOf(*p, true), w)) return false;
  if (!Tangent(W.exit, Q, w, TangentCircleOf(*q, false))) return false;
  if (!AcceptsLeaving(p, P) || !AcceptsArriving(q, Q)) return false;
  const CVector2d e = W.entry - w.centre;
  const CVector2d turned = w.clockwise ? CVector2d(e.y, -e.x) : CVector2d(-e.y, e.x);
  return turned.Dot(W.exit - w.centre) > 0.0;
}

// Inserts the nodes ahead of the last one, so list and returned iterators both follow the
// corridor's order. An iterator stays valid until its own node is erased.
std::vector<CLinkPath::Node> CLinkPath::AddCrossingNodes(const std::vector<CLinkCrossing>& corridor,
                                                          const EvaTessToolpathAreaClear& area) {
  std::vector<Node> made;
  for (std::size_t i = 0; i < corridor.size(); ++i) {
    const CLinkCrossing& crossing = corridor[i];
    const CAreaClearBridge& e = area.bridges[static_cast<std::size_t>(crossing.edge)];
    const CVector2d p0 = ToVector2d(EdgeStart(e)), p1 = ToVector2d(EdgeEnd(e));
    const double r0 = VertexRadius(area, e.a), r1 = VertexRadius(area, e.b);
    const CVector2d u = UnitOr(p1 - p0);
    CLinkPathNode node;
    // side is set when p1 lies further left than p0 looking towards S. Travelling the other way,
    // p0 is then on the left and is wrapped counterclockwise, p1 clockwise.
    node.circle0 = {p0, r0, !crossing.side, true, -1};
    node.circle1 = {p1, r1, crossing.side, false, static_cast<std::int32_t>(i)};
    const CVector2d X = crossing.point;
    // A vertex where no circle fits (radius -1) is passed at the crossing point.
    if (r0 != -1.0 && r0 * r0 >= (X - p0).Dot(X - p0)) {
      // With p0 at (0,0), p1 at (10,0) and r0 3, a crossing at (2,0) lies within the clearance
      // circle, so the node moves to the rim at (3,0). The -1 is ruled out before squaring, or it
      // would pass as a radius of 1.
      node.selector = -1;
      node.entry = node.exit = p0 + u * r0;
    } else if (r1 != -1.0 && r1 * r1 >= (X - p1).Dot(X - p1)) {
      node.selector = 1;
      node.entry = node.exit = p1 - u * r1;
    } else {
      node.selector = 2;
      node.entry = node.exit = X;
    }
    made.push_back(nodes.insert(Last(), node));
  }
  return made;
}

// Bends each straight round the contact it cuts deepest, in passes, because a new node makes two
// new straights to check. A contact is erased once used, so the passes come to an end. Returns the
// number of nodes inserted.
int CLinkPath::InsertDetourContacts(Node from, Node to, std::vector<CCorridorContact>& contacts, double minGap) {
  int total = 0;
  if (from == to) return 0;
  for (;;) {
    int inserted = 0;
    for (Node a = from; a != to;) {
      Node b = std::next(a);
      const CVector2d d = b->entry - a->exit;
      const double dd = d.Dot(d);
      if (!(dd > minGap * minGap)) {
        a = b;
        continue;
      }
      const CVector2d n = CVector2d(-d.y, d.x) / std::sqrt(dd);
      int keptIndex = -1;
      double keptF = 0.0;
      CLinkPathNode keptW;
      CVector2d keptP, keptQ;
      for (std::size_t j = 0; j < contacts.size(); ++j) {
        const CCorridorContact& c = contacts[j];
        const CVector2d P = ToVector2d(c.point);
        const double C = c.onCeiling ? 1.0 : -1.0;
        // F is negative where the straight runs closer to the contact than its distance, or beyond
        // it. A ceiling contact 2 to the left with distance 5 gives -3 and is preferred to one
        // giving -1.
        const double F = C * n.Dot(P - a->exit) - c.distance;
        const double along = (P - a->exit).Dot(d) / dd;
        if (!(F < -minGap) || (keptIndex != -1 && !(F < keptF)) || !(0.0 < along && along < 1.0)) continue;
        const CVector2d t = c.onCeiling ? -n : n;
        // A contact counts only if the direction from it to the straight falls within its span,
        // measured from c.second.
        const CVector2d J(c.second.Dot(t), PerpLeft(c.second).Dot(t));
        if (J == CVector2d(0.0, 0.0)) continue;
        const double diamond = J.DiamondAngle();
        if (diamond < 0.0 || diamond > c.span) continue;
        CLinkPathNode W(P, c.distance, !c.onCeiling, CVector2d(P.x + c.distance, P.y), CVector2d(P.x + c.distance, P.y));
        CVector2d Pt, Qt;
        if (FitNodeTangents(W, Pt, Qt, a, b)) {
          keptIndex = static_cast<int>(j), keptF = F, keptW = W, keptP = Pt, keptQ = Qt;
        }
      }
      if (keptIndex != -1) {
        a->exit = keptP;
        b->entry = keptQ;
        nodes.insert(b, keptW);
        contacts.erase(contacts.begin() + keptIndex);
        ++inserted;
      }
      a = b;
    }
    total += inserted;
    if (inserted == 0) return total;
  }
}

// Works in two passes: gaps between consecutive nodes are bent round the boundary, then each
// crossing node is taken out again where its neighbours can be joined directly. A gap without a
// route keeps its straight and makes the result false, but the rest of the path is still built.
bool CLinkPath::Route(EvaTessToolpathAreaClear& area) {
  const double m = area.tolerance;
  const std::vector<CLinkCrossing> corridor =
      FindCellCorridor(area, First()->exit, First()->exitCell, Last()->entry, Last()->entryCell);
  std::vector<Node> crossingNodes = AddCrossingNodes(corridor, area);
  const std::size_t n = corridor.size();
  bool ok = true;
  for (std::size_t A = 0; A <= n; ++A) {
    Node prev = A == 0 ? First() : crossingNodes[A - 1];
    Node next = A == n ? Last() : crossingNodes[A];
    // A gap that ends at a crossing lies in the cell on the near side of it; the last gap lies in
    // the end cell.
    const int cell = A < n ? corridor[A].cell : Last()->entryCell;
    if (!(Len(next->entry - prev->exit) > m)) continue;
    const CVector2d a = prev->exit, b = next->entry;
    auto [gap, found] = CheckGapInCell(area, a, b, cell);
    if (found) {
      std::vector<CCorridorContact> contacts;
      gap->CollectContacts(contacts, area);
      InsertDetourContacts(prev, next, contacts, m);
    } else {
      ok = false;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    Node N = crossingNodes[i];
    Node p = std::prev(N), q = std::next(N);
    CVector2d P, Q;
    if (!TangentBetween(P, Q, p, q)) continue;
    // The neighbours take the tangent points at once, so the path stays joined if a step below
    // gives up.
    nodes.erase(N);
    p->exit = P;
    q->entry = Q;
    const CAreaClearBridge& e = area.bridges[static_cast<std::size_t>(corridor[i].edge)];
    const CVector2d p0 = ToVector2d(EdgeStart(e)), p1 = ToVector2d(EdgeEnd(e));
    double s = 0.0;
    if (!CSegment2d(p0, p1).CrossingParameter(CSegment2d(P, Q), s)) continue;
    s = std::clamp(s, 0.0, 1.0);
    const CVector2d X = LerpVector2d(s, p0, p1);
    // An edge whose two vertices coincide has no direction: its vertex circles are left alone.
    const CVector2d u = UnitOr(p1 - p0);
    const double r0 = VertexRadius(area, e.a), r1 = VertexRadius(area, e.b);
    CLinkPathNode W;
    if (r0 != -1.0 && r0 * r0 >= (X - p0).Dot(X - p0)) {
      W = CLinkPathNode(p0, r0, !corridor[i].side, p0 + u * r0, p0 + u * r0);
    } else if (r1 != -1.0 && r1 * r1 >= (X - p1).Dot(X - p1)) {
      W = CLinkPathNode(p1, r1, corridor[i].side, p1 - u * r1, p1 - u * r1);
    } else {
      continue;
    }
    // The direct straight passes within a vertex's clearance circle on the bridge, so a node
    // wrapping that circle goes back in if its tangents fit.
    if (FitNodeTangents(W, P, Q, p, q)) {
      p->exit = P;
      q->entry = Q;
      crossingNodes[i] = nodes.insert(q, W);
    }
  }
  return ok;
}

// The first loop refreshes the cells and drops inner nodes that lie outside, turn too far or have
// an arc that leaves the area. Neighbours are not refitted, so a straight not yet tested then
// joins them. The second loop collapses short arcs to a point.
void CLinkPath::Simplify(EvaTessToolpathAreaClear& area, double minArcAngle) {
  const double m = area.tolerance;
  for (Node it = First(); it != nodes.end();) {
    Node following = std::next(it);
    const CAreaCellLocation in = LocateCell(area, it->entry), out = LocateCell(area, it->exit);
    it->entryCell = in.cell;
    it->exitCell = out.cell;
    const bool inner = it != First() && following != nodes.end();
    if (inner) {
      bool drop = in.distance <= -m || out.distance <= -m;
      if (!drop && it->WrapsCircle()) {
        const CLinkCircle& c = it->SelectedCircle();
        if (!(c.radius == 0.0 || Len(it->entry - it->exit) <= m)) {
          const CVector2d i = it->entry - c.centre, x = it->exit - c.centre;
          const CVector2d w = c.clockwise ? CVector2d(i.y, -i.x) : CVector2d(-i.y, i.x);
          // sigma grows with the turn from entry to exit in the node's sense; from 1.95 on the
          // node is dropped without testing its arc.
          const double sigma = CVector2d(x.Dot(i), x.Dot(w)).DiamondAngle();
          if (sigma < double(1.95f)) {
            CArc2d arc(it->entry, c.centre, it->exit, c.clockwise);
            arc.radius = c.radius;
            arc.Update();
            drop = ArcLeavesArea(arc, area);
          } else {
            drop = true;
          }
        }
      }
      if (drop) nodes.erase(it);
    }
    it = following;
  }
  for (Node it = First(); it != nodes.end(); ++it) {
    if (!it->WrapsCircle()) continue;
    const CLinkCircle& c = it->SelectedCircle();
    const CVector2d i = it->entry - c.centre, x = it->exit - c.centre;
    if (i == CVector2d() || x == CVector2d()) continue;
    // theta is counterclockwise whatever the node's sense, so a short clockwise arc shows up just
    // under two pi: with minArcAngle 0.1, both 0.05 and 6.25 collapse.
    double theta = std::atan2(PerpLeft(i).Dot(x), i.Dot(x));
    if (theta < 0.0) theta += kTwoPi;
    if (!(theta <= minArcAngle || theta >= kTwoPi - minArcAngle)) continue;
    // The path's own start and end must not move, so the first node keeps its entry and the last
    // its exit; an inner node goes to the middle direction on its circle.
    if (it == First()) {
      it->exit = it->entry;
      it->exitCell = LocateCell(area, it->exit).cell;
    } else if (std::next(it) == nodes.end()) {
      it->entry = it->exit;
      it->entryCell = LocateCell(area, it->entry).cell;
    } else {
      CVector2d k = i + x;
      const double l = Len(k);
      k = k / (l == 0.0 ? 1.0 : l);
      it->entry = it->exit = c.centre + k * c.radius;
      it->entryCell = it->exitCell = LocateCell(area, it->entry).cell;
    }
  }
}

// Returns -1 when the first exit or last entry lies too far outside or a gap has no route,
// otherwise the number of straights found leaving the area. Nodes inserted before a -1 stay in the
// list.
int CLinkPath::CheckClearance(EvaTessToolpathAreaClear& area) {
  const double m = area.tolerance;
  if (SignedDistanceToToolBoxSet(First()->exit, m + 1.0, &area) < -0.9 * m) return -1;
  if (SignedDistanceToToolBoxSet(Last()->entry, m + 1.0, &area) < -0.9 * m) return -1;
  int count = 0;
  for (Node a = First(); a != Last();) {
    Node b = std::next(a);
    const CVector2d from = a->exit, to = b->entry;
    if (!(Len(to - from) < m)) {
      IntervalList intervals = MakeIntervalList();
      HitList hits = MakeHitList();
      QueryToolBoxSetAlongSegment(&intervals, &hits, from, to, m, &area, nullptr);
      bool leaves = false;
      for (std::size_t k = 1; k < hits.size() && !leaves; ++k) {
        const double t = LerpScalar(0.5, hits[k - 1].value, hits[k].value);
        leaves = SignedDistanceToToolBoxSet(LerpVector2d(t, from, to), m + 1.0, &area) < 0.0;
      }
      if (leaves) {
        ++count;
        const std::vector<CLinkCrossing> corridor = FindCellCorridor(area, from, a->exitCell, to, b->entryCell);
        const std::size_t k = corridor.size();
        // Insertions go directly before b, so crossing points and the detours between them end up
        // in travel order.
        for (std::size_t I = 0; I <= k; ++I) {
          const int cell = I < k ? corridor[I].cell : b->entryCell;
          const CVector2d gapFrom = I == 0 ? from : corridor[I - 1].point;
          const CVector2d gapTo = I == k ? to : corridor[I].point;
          if (I > 0) nodes.insert(b, PointNode(corridor[I - 1].point));
          if (Len(gapFrom - gapTo) > m) {
            auto [gap, found] = CheckGapInCell(area, gapFrom, gapTo, cell);
            if (!found) return -1;
            CLinkPathNodeList detour;
            gap->AppendDetourMoves(detour, m);
            nodes.splice(b, detour);
          }
        }
      }
    }
    // b was fixed before the insertions, so the new nodes are passed over without a second test.
    a = b;
  }
  return count;
}
