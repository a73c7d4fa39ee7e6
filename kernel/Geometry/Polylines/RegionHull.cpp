#include "Geometry/Polylines/RegionHull.h"

#include <cmath>

#include "Geometry/Polylines/PolylineOrientation.h"
#include "Geometry/Polylines/SweptRegionClipping.h"

namespace {

double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }

CGridVal WithTurnedArc(CGridVal w) {
  if (GridVal::Kind(w) == GridVal::kClockwiseCentre)
    return (w & ~GridVal::kKindMask) | GridVal::Make(0, GridVal::kCounterClockwiseCentre);
  if (GridVal::Kind(w) == GridVal::kCounterClockwiseCentre)
    return (w & ~GridVal::kKindMask) | GridVal::Make(0, GridVal::kClockwiseCentre);
  return w;
}

}  // namespace

CRegionHull::CRegionHull(const CMsArrayView& store, const CGridCView& polyline) : store_(store) {
  CGridCCursor cursor(polyline);
  const int n = polyline.count;
  if (n <= 0) return;
  bool any = false;
  CVector2f previous;
  for (int p = 0; p < n; ++p) {
    const CGridVal w = cursor.GetVertex(p);
    // A vertical arc stands over its chord: in the plane it is the straight edge between its ends.
    if (GridVal::IsVerticalArcCentre(w)) continue;
    const CVector2f point = store.Get2d(GridVal::Index(w));
    if (any && point == previous) continue;
    Append(kStoreTag, w);
    previous = point;
    any = true;
  }
  if (!any) return;

  const CVector3f first = store.Get(GridVal::Index(cursor.GetVertex(0)));
  const CVector3f last = store.Get(GridVal::Index(cursor.GetVertex(n - 1)));
  if (!(first == last)) {
    // There and back: the turn-around vertex is not repeated, and the way back closes on the first vertex.
    clockwise_ = true;
    const std::vector<int> forward = LiveNodes();
    for (int i = static_cast<int>(forward.size()) - 2; i >= 0; --i)
      Append(kStoreTag, WithTurnedArc(NodeAt(forward[static_cast<std::size_t>(i)]).word));
  } else {
    CGridCCursor walk(polyline);
    clockwise_ = PolylineOrientation(store, walk) == -1;
  }

  if (live_ < 5) return;
  DropConcaveArcs();
  // Every change deletes, inserts next to an arc or moves a node onto a tangent point; this many passes are
  // more than a well-formed outline can use.
  const int passBudget = 4 * static_cast<int>(nodes_.size()) + 16;
  for (int pass = 0; live_ >= 5 && pass < passBudget; ++pass)
    if (Pass() == 0) break;
}

std::vector<int> CRegionHull::LiveNodes() const {
  std::vector<int> live;
  const int first = FirstLive();
  if (first < 0) return live;
  int node = first;
  do {
    live.push_back(node);
    node = NextLive(node);
  } while (node != first);
  return live;
}

CVector2d CRegionHull::PointOf(int node) const {
  const Node& n = NodeAt(node);
  const int index = GridVal::Index(n.word);
  if (n.tag == kComputedTag) return computed_[static_cast<std::size_t>(index)];
  return ToVector2d(store_.Get2d(index));
}

CArc2d CRegionHull::ArcOf(int centre) const {
  return CArc2d(PointOf(PrevLive(centre)), PointOf(centre), PointOf(NextLive(centre)),
                GridVal::Kind(NodeAt(centre).word) == GridVal::kClockwiseCentre);
}

bool CRegionHull::TangentPoint(const CVector2d& centre, double radius, const CVector2d& p, bool side,
                               CVector2d& t) const {
  const CVector2d away = p - centre;
  const double d = std::sqrt(away.Dot(away));
  if (d <= radius) return false;
  const double e = radius / d;
  const double g = std::sqrt(1.0 - e * e);
  const CVector2d u = UnitVector2d(away);
  const CVector2d n = side == clockwise_ ? PerpRight(u) : PerpLeft(u);
  t = centre + (u * e + n * g) * radius;
  return true;
}

bool CRegionHull::CommonTangent(const CArc2d& k1, const CArc2d& k2, CVector2d& t1, CVector2d& t2) const {
  // The outward normal of the tangent lies to the right of the way round (left on a clockwise outline).
  return CommonTangentPoints({k1.centre, k1.radius}, clockwise_, {k2.centre, k2.radius}, clockwise_, false, t1, t2);
}

int CRegionHull::Append(int tag, CGridVal word) {
  const int index = static_cast<int>(nodes_.size());
  Node node{tag, word, index, index};
  if (head_ < 0) {
    head_ = index;
  } else {
    const int tail = nodes_[static_cast<std::size_t>(head_)].prev;
    node.prev = tail;
    node.next = head_;
    nodes_[static_cast<std::size_t>(tail)].next = index;
    nodes_[static_cast<std::size_t>(head_)].prev = index;
  }
  nodes_.push_back(node);
  if (tag != kDeletedTag) ++live_;
  return index;
}

void CRegionHull::InsertBefore(int at, int tag, CGridVal word) {
  const int index = static_cast<int>(nodes_.size());
  const int before = nodes_[static_cast<std::size_t>(at)].prev;
  nodes_.push_back(Node{tag, word, before, at});
  nodes_[static_cast<std::size_t>(before)].next = index;
  nodes_[static_cast<std::size_t>(at)].prev = index;
  ++live_;
}

void CRegionHull::Delete(int node) {
  Node& n = nodes_[static_cast<std::size_t>(node)];
  if (n.tag == kDeletedTag) return;
  n.tag = kDeletedTag;
  --live_;
}

void CRegionHull::Refer(int node, const CVector2d& point) {
  computed_.push_back(point);
  Node& n = nodes_[static_cast<std::size_t>(node)];
  n.tag = kComputedTag;
  n.word = GridVal::Make(static_cast<int>(computed_.size() - 1));
}

int CRegionHull::NextLive(int node) const {
  int n = node;
  do n = NodeAt(n).next;
  while (NodeAt(n).tag == kDeletedTag && n != node);
  return n;
}

int CRegionHull::PrevLive(int node) const {
  int n = node;
  do n = NodeAt(n).prev;
  while (NodeAt(n).tag == kDeletedTag && n != node);
  return n;
}

int CRegionHull::FirstLive() const {
  if (live_ == 0) return -1;
  return NodeAt(head_).tag != kDeletedTag ? head_ : NextLive(head_);
}

int CRegionHull::LastLive() const {
  if (live_ == 0) return -1;
  return PrevLive(head_);
}

void CRegionHull::DropConcaveArcs() {
  const int concave = clockwise_ ? GridVal::kCounterClockwiseCentre : GridVal::kClockwiseCentre;
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].tag != kDeletedTag && GridVal::Kind(nodes_[i].word) == concave) Delete(static_cast<int>(i));
}

int CRegionHull::Pass() {
  int changed = 0;
  auto around = [this](int current, int insertBefore, int before, int after) {
    Junction j;
    j.current = current;
    j.insertBefore = insertBefore;
    if (IsCentre(before)) {
      j.arriving = before;
      before = PrevLive(before);
    }
    j.previous = before;
    if (IsCentre(after)) {
      j.leaving = after;
      after = NextLive(after);
    }
    j.next = after;
    return j;
  };
  // The last live node repeats the first; the junction there is treated once the walk is through.
  const int first = FirstLive(), last = LastLive();
  // The step bound ends the walk on a malformed outline whose closing node is an arc centre and goes.
  int steps = static_cast<int>(nodes_.size());
  for (int current = NextLive(first); current != last && live_ >= 5 && steps-- > 0; current = NextLive(current)) {
    if (IsCentre(current)) continue;
    if (Treat(around(current, current, PrevLive(current), NextLive(current)))) ++changed;
  }
  if (live_ < 5 || IsCentre(first)) return changed;
  const int closingFirst = FirstLive(), closingLast = LastLive();
  if (!Treat(around(closingFirst, closingLast, PrevLive(closingLast), NextLive(closingFirst)))) return changed;
  ++changed;
  const int nowFirst = FirstLive(), nowLast = LastLive();
  if (!(PointOf(nowFirst) == PointOf(nowLast))) {
    Delete(nowLast);
    Append(NodeAt(nowFirst).tag, NodeAt(nowFirst).word);
  }
  return changed;
}

bool CRegionHull::Treat(const Junction& j) {
  if (j.arriving < 0 && j.leaving < 0) return TreatCorner(j);
  if (j.leaving < 0) return TreatArc(j, false);
  if (j.arriving < 0) return TreatArc(j, true);
  return TreatArcs(j);
}

bool CRegionHull::TreatCorner(const Junction& j) {
  const CVector2d c = PointOf(j.current);
  const double d = Cross(UnitVector2d(c - PointOf(j.previous)), UnitVector2d(PointOf(j.next) - c));
  if (d == 0.0 || (clockwise_ ? d < 0.0 : d > 0.0)) return false;
  Delete(j.current);
  return true;
}

int CRegionHull::PlaceOnArc(const CArc2d& arc, const CVector2d& q) {
  // The angle, not the chord parameter: a tangent point may lie behind the chord of a short arc or on the far
  // side of an arc of more than half a turn.
  const double f = arc.FractionOf(q);
  if (f < 0.0) return -1;
  return f > 1.0 ? 1 : 0;
}

bool CRegionHull::Near(const CVector2d& a, const CVector2d& b) const {
  const CVector2d d = a - b;
  return d.Dot(d) <= kMergeDistanceSquared;
}

bool CRegionHull::TreatArc(const Junction& j, bool leaving) {
  // The arc arriving at current is met by the edge to next; the mirror case by the edge from previous.
  const int centre = leaving ? j.leaving : j.arriving;
  const CArc2d k = ArcOf(centre);
  const CVector2d c = PointOf(j.current);
  const CVector2d other = PointOf(leaving ? j.previous : j.next);
  // Only where the other point lies outside the arc's tangent at current does the edge turn the wrong way.
  if (!(UnitVector2d(c - other).Dot(UnitVector2d(c - k.centre)) < -kSideTolerance)) return false;
  CVector2d t;
  if (!TangentPoint(k.centre, k.radius, other, leaving, t)) return false;
  const int place = PlaceOnArc(k, t);
  if (place == 0) {
    Refer(j.current, t);
    if (Near(t, leaving ? k.end : k.start)) Delete(centre);
    return true;
  }
  // The tangent misses the arc on the far side from current: the whole arc lies inside.
  if (place != (leaving ? 1 : -1)) return false;
  Delete(centre);
  Delete(j.current);
  return true;
}

bool CRegionHull::TreatArcs(const Junction& j) {
  const CArc2d k1 = ArcOf(j.arriving), k2 = ArcOf(j.leaving);
  const CVector2d c = PointOf(j.current);
  const double u = UnitVector2d(c - k1.centre).Dot(PerpRight(UnitVector2d(c - k2.centre)));
  if (u == 0.0 || (clockwise_ ? u < kSideTolerance : u > -kSideTolerance)) return false;
  CVector2d t1, t2;
  if (!CommonTangent(k1, k2, t1, t2)) return false;
  const int place1 = PlaceOnArc(k1, t1), place2 = PlaceOnArc(k2, t2);
  if (place1 == 0 && place2 == 0) {
    computed_.push_back(t1);
    InsertBefore(j.insertBefore, kComputedTag, GridVal::Make(static_cast<int>(computed_.size() - 1)));
    Refer(j.current, t2);
    if (Near(t1, k1.start)) Delete(j.arriving);
    if (Near(t2, k2.end)) Delete(j.leaving);
    return true;
  }
  if (place1 >= 0 && place2 <= 0) return false;
  // At most one of the arcs keeps a part on the hull: the one reached by a tangent from the other's far end.
  // Keeping one arc: the tangent from the other arc's far end must touch it; the other arc goes.
  auto keep = [&](bool leavingArc) {
    const CArc2d& kept = leavingArc ? k2 : k1;
    const int keptCentre = leavingArc ? j.leaving : j.arriving, goneCentre = leavingArc ? j.arriving : j.leaving;
    CVector2d t;
    if (!TangentPoint(kept.centre, kept.radius, leavingArc ? k1.start : k2.end, leavingArc, t) ||
        PlaceOnArc(kept, t) != 0)
      return false;
    Delete(goneCentre);
    Refer(j.current, t);
    if (Near(t, leavingArc ? k2.end : k1.start)) Delete(keptCentre);
    return true;
  };
  // Where the common tangent still touched the arriving arc, that arc is the one that stays.
  if (place1 == 0 ? keep(false) || keep(true) : keep(true) || keep(false)) return true;
  Delete(j.arriving);
  Delete(j.current);
  Delete(j.leaving);
  return true;
}
