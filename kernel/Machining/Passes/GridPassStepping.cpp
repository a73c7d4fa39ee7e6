/*
 * Turns planar segments into a list of dropped cutter positions, flags the ones to keep and hands
 * the list to the toolpath builder. StepAlongSegment appends drops to pass_: NextStepParameter
 * chooses how far ahead the next one lies, and Refine fills in where two neighbours break the step
 * criteria. FinishPass then adds keep bits and some further drops, and WritePass reads both
 * without changing the list. A pass therefore goes through its segments, FinishPass, WritePass and
 * RecyclePass in that order; without the last, the next pass would be appended to the old nodes.
 */
#include "Machining/Passes/GridPassStepping.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Geometry/Curves/Segment.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/StopPoll.h"

namespace {

// Single-precision constants of the stepping rule, widened.
constexpr double kFloorShare = static_cast<double>(0.08f);
constexpr double kStepShare = static_cast<double>(0.98f);
constexpr std::int32_t kPassProfileCode = 25;
constexpr int kZeroStepLine = 120;

CVector2d Planar(const CToolPosition& p) { return {p.x, p.y}; }

double PlanarDistance(const CToolPosition& a, const CToolPosition& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The midpoint of two planar positions; none when it cannot lie strictly between two distinct ones (they are
// neighbours in double precision), so that bisection always ends.
std::optional<CVector2d> Midpoint(const CToolPosition& a, const CToolPosition& b) {
  if (a.x == b.x && a.y == b.y) return Planar(a);
  const CVector2d m{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
  if ((m.x == a.x && m.y == a.y) || (m.x == b.x && m.y == b.y)) return std::nullopt;
  return m;
}

// A criterion that is off counts as 0: no distance lies below it, and two distinct planar
// positions always lie further apart than it.
double Limit(double value) { return CStepCriteria::IsOff(value) ? 0.0 : value; }

}  // namespace

// The keep bit is cleared because the flags are set later, and a bit left in the contact word
// would read as kept. A spare node is spliced in when there is one; iterators to the other pass
// nodes stay valid either way.
GridPassStepper::Node GridPassStepper::Insert(Node before, const CVector2d& point) {
  CToolPosition position = surface_.Drop(point);
  position.contact.code &= ~kGridPassKeepBit;
  if (spare_.empty()) {
    before = pass_.insert(before, position);
  } else {
    const Node node = std::prev(spare_.end());
    *node = position;
    pass_.splice(before, spare_, node);
    before = node;
  }
  peakNodes_ = std::max(peakNodes_, pass_.size());
  return before;
}

// Removed nodes live on in spare_, so an iterator to one no longer steps through the pass. Callers
// go on from a node outside the removed range.
void GridPassStepper::Remove(Node first, Node last) {
  if (first != last) spare_.splice(spare_.end(), pass_, first, last);
}

void GridPassStepper::RecyclePass() { spare_.splice(spare_.end(), pass_); }

double GridPassStepper::NextStepParameter(double t, const CVector2d& d, double length, const CVector3f& n) const {
  if (length == 0.0) return 1.0;
  const double c = std::fabs(n.x * d.x + n.y * d.y) / length;
  double h = std::sqrt(c * c + double(n.z) * n.z);
  if (h == 0.0) h = 1.0;
  const double cosS = n.z / h, sinS = c / h;
  const double minStep = Limit(criteria_.minHorizontalChange);
  const bool maxOff = CStepCriteria::IsOff(criteria_.maxHorizontalChange);
  double s = criteria_.MaxStepForDirection({cosS, sinS});
  double step;
  if (s != -1.0) {
    // Up to the multiplication by cosS, s is a length along the slope, so s * sinS is its rise. A
    // rise above the vertical limit shortens s before it becomes a horizontal step.
    if (!CStepCriteria::IsOff(criteria_.maxVerticalChange) && sinS * s > criteria_.maxVerticalChange)
      s = criteria_.maxVerticalChange / sinS;
    s *= cosS;
    step = s < minStep ? minStep : (maxOff ? s : std::min(s, criteria_.maxHorizontalChange));
  } else {
    step = minStep;
  }
  if (!maxOff) step = std::max(step, kFloorShare * criteria_.maxHorizontalChange);
  // A zero step would divide the segment into infinitely many.
  if (!(step > 0.0) || !std::isfinite(step))
    ThrowAtSourceLocation("Machining\\GridPassStepping", kZeroStepLine, MessageId::BadInputData);
  // The rest of the segment is divided evenly, so no short step is left at its end. With length
  // 10, step 3 and t = 0, 1 / 0.294 truncates to 3, count is 4 and the result is 0.25, a step of
  // 2.5.
  const double u = 1.0 - t;
  const double count = std::trunc(u / (step * kStepShare / length)) + 1.0;
  if (count > 1.0) return std::min(t + u / count, 1.0);
  return 1.0;
}

void GridPassStepper::StepAlongSegment(const CVector2d& p0, const CVector2d& p1, bool continues) {
  if (!continues || pass_.empty()) {
    Insert(pass_.end(), p0);
    ++baseDrops_;
  }
  const CVector2d d{p1.x - p0.x, p1.y - p0.y};
  const double length = std::hypot(d.x, d.y);
  const bool degenerate = p0.x == p1.x && p0.y == p1.y;
  const CSegment2d segment(p0, p1);
  double tPrev = 0.0;
  double t = NextStepParameter(0.0, d, length, NormalOf(std::prev(pass_.end())));
  // Exact comparison with 1.0 works because NextStepParameter returns 1.0 itself for the last
  // step. A segment of length 0 gets it at once and so adds a single drop at p0.
  while (tPrev != 1.0) {
    PollStop();
    const Node last = std::prev(pass_.end());
    const CVector2d at = degenerate ? p0 : CVector2d{p0.x + t * d.x, p0.y + t * d.y};
    const Node added = Insert(pass_.end(), at);
    ++baseDrops_;
    if (!Exceeded(last, added)) {
      tPrev = t;
      t = NextStepParameter(t, d, length, NormalOf(added));
      continue;
    }
    Refine(last, added);
    // Refine leaves the node just before the new one in place, so m is the last refined position,
    // or the old end of the pass if nothing was put in between. Nodes do not store their
    // parameter, hence the projection.
    const Node m = std::prev(added);
    const double tm = segment.ProjectParameter(Planar(*m));
    const double tNext = NextStepParameter(tm, d, length, NormalOf(m));
    // Taking the step again from the last refined node only helps when that node moves the pass on.
    if (m != last && PlanarDistance(*m, *std::prev(m)) < Limit(criteria_.minHorizontalChange) && tNext >= tPrev &&
        tm > tPrev) {
      Remove(added, pass_.end());
      tPrev = tm;
      t = tNext;
    } else {
      tPrev = t;
      t = NextStepParameter(t, d, length, NormalOf(added));
    }
  }
}

void GridPassStepper::Refine(Node last, Node added) {
  // Backward pass: bisect every exceeded step between the last accepted node and the new one.
  Node cur = added;
  while (cur != last) {
    const Node prev = std::prev(cur);
    // After an insertion cur stays the same and its new neighbour is the midpoint, so the step
    // that ends at cur is halved until it passes. Once prev reaches the new node directly,
    // everything between the two is surplus.
    if (Exceeded(prev, cur)) {
      if (const std::optional<CVector2d> m = Midpoint(*prev, *cur)) {
        Insert(cur, *m);
        ++refinementDrops_;
        continue;
      }
    } else if (prev != last && !Exceeded(prev, added)) {
      Remove(std::next(prev), added);
    }
    cur = prev;
  }
  // Thinning pass: from each node, jump to the farthest node before the new one that it reaches in one step.
  for (Node x = last; x != std::prev(added) && x != added; ++x) {
    const Node after = std::next(x);
    Node y = std::prev(added);
    while (y != after && Exceeded(x, y)) --y;
    if (y != after && !Exceeded(x, y)) Remove(after, y);
  }
}

// The order matters: MarkTransitions looks for neighbours whose flags differ, so it needs the
// flags from MarkRuns, and MarkVerticalSteps has to see the nodes that MarkTransitions inserts.
void GridPassStepper::FinishPass() {
  if (pass_.empty()) return;
  MarkRuns();
  MarkTransitions();
  MarkVerticalSteps();
}

// Strictly accepted nodes are kept, and so is a run between two of them, or up to an end of the
// pass, if each of its nodes passes the loose limits. One node that fails them drops the whole run
// between its strict neighbours.
void GridPassStepper::MarkRuns() {
  Node anchor = pass_.begin();
  bool rejectedSeen = false;
  for (Node n = pass_.begin();; ++n) {
    PollStop();
    const bool atEnd = n == pass_.end();
    const bool accepted = atEnd || Strict(n);
    if (accepted) {
      if (!rejectedSeen)
        for (Node k = anchor; k != n; ++k) SetKept(*k);
      if (atEnd) break;
      SetKept(*n);
      anchor = std::next(n);
      rejectedSeen = false;
    } else if (!Loose(n)) {
      rejectedSeen = true;
    }
  }
}

// Narrows down where the flag changes between two neighbours by bisection. For nodes 1 apart, a
// minimum step of 0.1 and a change at 0.7, drops at 0.5, 0.75, 0.625 and 0.6875 leave the change
// between 0.6875 and 0.75, which is close enough to stop.
void GridPassStepper::MarkTransitions() {
  const double minStep = Limit(criteria_.minHorizontalChange);
  for (Node a = pass_.begin(); a != pass_.end() && std::next(a) != pass_.end();) {
    const Node b = std::next(a);
    const bool keepA = IsKept(*a), keepB = IsKept(*b);
    if (keepA != keepB) {
      Node x = a;
      bool onA = true;
      while (x != b) {
        PollStop();
        const Node y = std::next(x);
        const bool bracketed = onA && Strict(x) == keepA && Strict(y) == keepB;
        std::optional<CVector2d> m;
        if (PlanarDistance(*x, *y) > minStep && (Exceeded(x, y) || bracketed)) m = Midpoint(*x, *y);
        if (m) {
          Insert(y, *m);
          ++refinementDrops_;
          continue;
        }
        if (x != a && (onA ? keepA : keepB)) SetKept(*x);
        x = y;
        if (bracketed) onA = false;
      }
    }
    a = b;
    PollStop();
  }
}

bool GridPassStepper::AlongRasterDirection(Node n) const {
  const CVector3f normal = NormalOf(n);
  double length = std::hypot(double(normal.x), double(normal.y));
  if (length == 0.0) length = 1.0;
  const double along = (normal.x * limits_.rasterCos + normal.y * limits_.rasterSin) / length;
  return std::fabs(along) >= limits_.stepoverThreshold;
}

void GridPassStepper::MarkVerticalSteps() {
  const double lo = limits_.looseLo, hi = limits_.looseHi;
  // Runs only if the loose range takes in a horizontal normal (z = 0) and either stops short of an
  // upward one (z = 1) or a stepover mode is on. The default limits, -0.1 to 1.1 with mode 0,
  // return here.
  if (!(lo <= 0.0 && 0.0 <= hi && (hi < 1.0 || limits_.stepoverMode != 0))) return;
  if (CStepCriteria::IsOff(criteria_.maxVerticalChange)) return;
  const double minStep = Limit(criteria_.minHorizontalChange);
  for (Node x = pass_.begin(); x != pass_.end() && std::next(x) != pass_.end(); ++x) {
    PollStop();
    const Node y = std::next(x);
    if (IsKept(*x) && IsKept(*y)) continue;
    if (PlanarDistance(*x, *y) > minStep || std::fabs(x->z - y->z) <= criteria_.maxVerticalChange) continue;
    if (limits_.stepoverMode == 0 || AlongRasterDirection(x) || AlongRasterDirection(y)) {
      SetKept(*x);
      SetKept(*y);
    }
  }
}

// The builder flag and the reference line are set even when there are no nodes. Without a line
// record, the reference line of the earlier pass stays.
template <class Nodes>
void GridPassStepper::Write(ToolpathBuilder& builder, const GridLineRecord* lineRecord, const Nodes& nodes) {
  builder.Options().andFlags = limits_.builderFlag ? 1 : 0;
  if (lineRecord) referenceLine_ = *lineRecord;
  if (nodes.empty()) return;
  const double dz = limits_.zOffset;
  auto point = [](const CToolPosition& p) { return CVector3d{p.x, p.y, p.z}; };
  builder.AddPointRaised(point(nodes.front()), dz, IsKept(nodes.front()), kPassProfileCode, false);
  // A pass across a large box holds millions of nodes.
  for (auto n = std::next(nodes.begin()); n != nodes.end(); ++n) {
    PollStop();
    builder.AddLineRaised(point(*n), dz, IsKept(*n));
  }
  builder.EndProfile();
}

void GridPassStepper::WritePass(ToolpathBuilder& builder, const GridLineRecord* lineRecord) {
  Write(builder, lineRecord, pass_);
}

void GridPassStepper::WritePass(ToolpathBuilder& builder, const GridLineRecord* lineRecord,
                                std::span<const CToolPosition> nodes) {
  Write(builder, lineRecord, nodes);
}
