/*
 * Decodes a stored sub-path into moves, one at a time, and answers questions about distance,
 * extremes and crossings along them. Each way of opening ends in Begin, which fixes the two
 * bounding positions, the direction and whether the walk wraps; ReadMove then fills the public
 * move, and Next steps the index and calls it again. The free walkers start at the current move
 * and leave the iterator where they stopped, so another query from the beginning needs Restart. A
 * position is built from whichever move is current, so it has to be taken before stepping on.
 */
#include "Machining/Toolpaths/ToolpathMoveIterator.h"

#include <algorithm>
#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Interpolation.h"
#include "Geometry/Curves/Segment.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Runtime/Exceptions.h"

namespace {

// Next() counts each departure from the start vertex and refuses the third, so a walk that never
// meets its end vertex still finishes.
constexpr int kLapGuard = 3;
constexpr double kArcEndSnap = 0.0003;
constexpr double kCrossingSnapSquared = 1e-10;

[[noreturn]] void ThrowBadFragIndex() {
  ThrowAtSourceLocation("Machining\\ToolpathMoveIterator", __LINE__, MessageId::BadInputData);
}

// Corrects by one turn only, which is enough for atan2 results. The order matters: a tiny negative
// angle plus a full turn can round to exactly a full turn, and the second test then brings it to
// 0.
double NormalisedAngle(double a) {
  if (a < 0.0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

double PolarAngle(const CVector3d& from, const CVector3d& to) { return NormalisedAngle(std::atan2(to.y - from.y, to.x - from.x)); }

double DistanceSquared(const CVector3d& a, const CVector3d& b, bool xyOnly) {
  const CVector3d d = a - b;
  return xyOnly ? d.x * d.x + d.y * d.y : d.Dot(d);
}

// Equal points are returned unchanged, since the weighted sum could differ from them in the last
// bits.
CVector3d LerpPoint(const CVector3d& a, const CVector3d& b, double t) { return a == b ? a : a * (1.0 - t) + b * t; }

// The sweep of a planar arc move in walking order, its angles measured the way it turns.
struct PlanarSweep {
  double a1 = 0.0, a2 = 0.0;
};

// Clockwise angles are mirrored so that a2 is never below a1. Counter-clockwise from 350 to 10
// degrees gives 350 to 370; clockwise from 10 to 350 also becomes 350 to 370, a sweep of 20 either
// way. Equal angles give a zero sweep, not a full turn.
PlanarSweep SweepOf(const FragMove& move) {
  PlanarSweep s{PolarAngle(move.centre, move.start), PolarAngle(move.centre, move.end)};
  if (move.clockwise) s.a1 = kTwoPi - s.a1, s.a2 = kTwoPi - s.a2;
  if (s.a1 > s.a2) s.a2 += kTwoPi;
  return s;
}

CArc2d PlanarArcOf(const FragMove& move) {
  const CVector2d centre{move.centre.x, move.centre.y};
  // The radius is measured to the start here, while FragMove::radius is measured to the end.
  const CVector2d toStart = CVector2d{move.start.x, move.start.y} - centre;
  CArc2d arc(centre, std::sqrt(toStart.Dot(toStart)), move.clockwise);
  arc.start = {move.start.x, move.start.y};
  arc.end = {move.end.x, move.end.y};
  arc.Update();
  return arc;
}

// An interior arc point close to an arc end (measured along the chord) becomes that end.
CVector3d SnapToArcEnds(const CArc2d& arc, const FragMove& move, const CVector2d& q, double z) {
  const CVector2d chord = arc.end - arc.start;
  const double chordLength = std::sqrt(chord.Dot(chord));
  const double cp = arc.ChordParameterOf(q);
  const double width = arc.chordRange.hi - arc.chordRange.lo;
  // Turns the snap length into chord parameter units: with a chord of 10 and a parameter range of
  // width 1, the tolerance is 0.00003. A chord of zero length leaves only exact matches.
  const double tolerance = chordLength > 0.0 ? kArcEndSnap * std::fabs(width) / chordLength : 0.0;
  if (std::fabs(cp - arc.chordRange.lo) <= tolerance) return {move.start.x, move.start.y, z};
  if (std::fabs(arc.chordRange.hi - cp) <= tolerance) return {move.end.x, move.end.y, z};
  return {q.x, q.y, z};
}

// Walks the valid moves from the current one on; `visit` returns false to stop.
template <class Visit>
void ForEachValidMove(ToolpathMoveIterator& it, Visit visit) {
  // The current move is visited before the first step. When the visitor returns false the iterator
  // stays on that move, which lets callers carry on from it.
  do {
    if (it.move.valid && !visit(it.move)) return;
  } while (it.Next());
}

// The best candidate by a strict comparison, with its position taken while its move is current.
class BestCandidate {
public:
  BestCandidate(const CVector3d& p, bool xyOnly, bool farthest) : p_(p), xyOnly_(xyOnly), farthest_(farthest) {}
  void Offer(ToolpathMoveIterator& it, const CVector3d& q) {
    const double d = DistanceSquared(q, p_, xyOnly_);
    // A negative best_ means nothing has been offered yet. Ties keep the earlier candidate, so the
    // order of the Offer calls decides between equal distances.
    if (best_ < 0.0 || (farthest_ ? d > best_ : d < best_)) {
      best_ = d;
      position_ = it.PositionOfPoint(q);
    }
  }
  const CToolpathFragEnd& Position() const { return position_; }

private:
  CVector3d p_;
  bool xyOnly_;
  bool farthest_;
  double best_ = -1.0;
  CToolpathFragEnd position_;
};

}  // namespace

void ToolpathMoveIterator::Open(const EvaToolpathFrag& evaluator, bool opposite) {
  const CToolpathFrag& frag = evaluator.Frag();
  CToolpathFragEnd start = frag.GetStartEnd(), end = frag.GetEndEnd();
  // Walking against the frag needs both changes: the ends trade places and the direction flag
  // flips. Doing only one would make the walk run the wrong way round between its ends.
  if (opposite) std::swap(start, end);
  OpenOnFrag(evaluator.GetDatabase(), frag, start, end, frag.reversed != opposite);
  // Set after OpenOnFrag, which clears it. Only the address is kept, so the evaluator has to
  // outlive any use of Evaluator().
  evaluator_ = &evaluator;
}

void ToolpathMoveIterator::OpenFrom(const EvaToolpathFrag& evaluator, const CToolpathFragEnd& from, bool forward) {
  const CToolpathFrag& frag = evaluator.Frag();
  if (forward) {
    OpenOnFrag(evaluator.GetDatabase(), frag, from, frag.GetEndEnd(), frag.reversed);
  } else {
    // Going back to the frag's start runs against the frag's own direction, hence the inverted
    // flag.
    OpenOnFrag(evaluator.GetDatabase(), frag, from, frag.GetStartEnd(), !frag.reversed);
  }
  evaluator_ = &evaluator;
}

void ToolpathMoveIterator::OpenBetween(const EvaToolpathFrag& evaluator, const CToolpathFragEnd& a,
                                       const CToolpathFragEnd& b) {
  OpenOnFrag(evaluator.GetDatabase(), evaluator.Frag(), a, b, evaluator.Frag().reversed);
  evaluator_ = &evaluator;
}

void ToolpathMoveIterator::OpenBetweenDirected(const EvaToolpathFrag& evaluator, const CToolpathFragEnd& a,
                                               const CToolpathFragEnd& b, bool reversed) {
  OpenOnFrag(evaluator.GetDatabase(), evaluator.Frag(), a, b, reversed);
  evaluator_ = &evaluator;
}

void ToolpathMoveIterator::OpenOnFrag(CEntityDatabase* database, const CToolpathFrag& frag, const CToolpathFragEnd& a,
                                      const CToolpathFragEnd& b, bool reversed) {
  evaluator_ = nullptr;
  // The toolpath is held in a member because points_ and polyline_ are views that have to stay
  // backed for as long as the walk is used.
  toolpath_.Assign(database, frag.sourceKey, true);
  const CTessToolpath& toolpath = *toolpath_.get();
  if (frag.subpathIndex < 0 || static_cast<std::size_t>(frag.subpathIndex) >= toolpath.polylines.size())
    ThrowBadFragIndex();
  closedFrag_ = frag.closed;
  subpathIndex_ = frag.subpathIndex;
  points_ = toolpath.points.View();
  polyline_ = CGridCCursor(toolpath.polylines[static_cast<std::size_t>(subpathIndex_)].View());
  Begin(a, b, reversed, frag.wraps);
}

void ToolpathMoveIterator::OpenOnGeometry(const CMsArrayView& points, const CGridCView& polyline, int subpath,
                                          const CToolpathFragEnd& a, const CToolpathFragEnd& b, bool reversed) {
  OpenOnGeometry(points, polyline, subpath, a, b, reversed, polyline.closed);
}

void ToolpathMoveIterator::OpenOnGeometry(const CMsArrayView& points, const CGridCView& polyline, int subpath,
                                          const CToolpathFragEnd& a, const CToolpathFragEnd& b, bool reversed,
                                          bool mayWrap) {
  // Drops any toolpath held from an earlier opening. From here on the caller's arrays back the
  // walk and must outlive it.
  toolpath_.Release();
  evaluator_ = nullptr;
  closedFrag_ = false;
  subpathIndex_ = subpath;
  points_ = points;
  polyline_ = CGridCCursor(polyline);
  Begin(a, b, reversed, mayWrap);
}

void ToolpathMoveIterator::Begin(const CToolpathFragEnd& start, const CToolpathFragEnd& end, bool reversed,
                                 bool mayWrap) {
  // Each opening forgets a fixed height, so SetFixedZ has to be called again after reopening.
  useFixedZ_ = false;
  reversed_ = reversed;
  startPosition_ = start;
  endPosition_ = end;
  // Ids are normalised before the range check below, which therefore judges the adjusted values.
  startPosition_.NormaliseId(polyline_);
  endPosition_.NormaliseId(polyline_);
  // A position must name a move of the sub-path: its id the end vertex of one.
  for (const CToolpathFragEnd* p : {&startPosition_, &endPosition_})
    if (p->id < 1 || p->id >= polyline_.Count()) ThrowBadFragIndex();
  // NeedsWrap gets the two ends in stored order, so a reversed walk hands them over swapped.
  const CToolpathFragEnd& low = reversed ? endPosition_ : startPosition_;
  const CToolpathFragEnd& high = reversed ? startPosition_ : endPosition_;
  wraps_ = CToolpathFragEnd::NeedsWrap(points_, polyline_, low, high, mayWrap);
  current_ = startPosition_.id;
  // Has to be zero before ReadMove, which uses the lap count to tell whether this is the first or
  // last move.
  laps_ = 0;
  ReadMove();
}

// Mirrors the first test of Next() without stepping; the lap guard is not considered here.
bool ToolpathMoveIterator::HasMore() const { return current_ != endPosition_.id || (laps_ == 0 && wraps_); }

bool ToolpathMoveIterator::Next() {
  // Reaching the end id is not enough when the walk wraps. If start and end share a move, the
  // first visit has laps_ 0 and goes on round; the second has laps_ 1 and stops.
  if (current_ == endPosition_.id && (laps_ != 0 || !wraps_)) return false;
  if (current_ == startPosition_.id && ++laps_ >= kLapGuard) return false;
  const int count = polyline_.Count();
  // The index names the vertex that ends a move in stored order, never a centre word. With
  // vertices P0, P1, C2, P3 the moves are 1 and 3: forward goes 1, 3, 1 and reversed goes 3, 1, 3,
  // skipping the centre at 2 and vertex 0, which ends no move.
  if (reversed_) {
    --current_;
    if (current_ > 0 && IsCentreWord(polyline_.GetVertex(current_))) --current_;
    if (current_ <= 0) current_ = count - 1;
  } else {
    // Going to 0 first lets the increment and the centre test below treat the first move like any
    // other.
    if (current_ >= count - 1) current_ = 0;
    ++current_;
    if (current_ < count - 1 && IsCentreWord(polyline_.GetVertex(current_))) ++current_;
  }
  ReadMove();
  return true;
}

void ToolpathMoveIterator::Restart() {
  // The fixed height stays in force, unlike after a new opening.
  current_ = startPosition_.id;
  laps_ = 0;
  ReadMove();
}

void ToolpathMoveIterator::SetFixedZ(double z) {
  useFixedZ_ = true;
  fixedZ_ = z;
  // The current move was decoded with the old heights, so it is read again at once.
  ReadMove();
}

CVector3d ToolpathMoveIterator::PointAt(int position) {
  CVector3d p = VertexPoint(points_, polyline_, position);
  if (useFixedZ_) p.z = fixedZ_;
  return p;
}

void ToolpathMoveIterator::ReadMove() {
  FragMove& m = move;
  // Begin and Next keep current_ at 1 or above, so this index is never negative.
  const CGridVal before = polyline_.GetVertex(current_ - 1);
  // A centre word needs a start vertex before it; without one the move is read as straight.
  const bool arc = IsCentreWord(before) && current_ >= 2;
  m.planarArc = arc && GridVal::IsPlanarArcCentre(before);
  m.verticalArc = arc && GridVal::IsVerticalArcCentre(before);
  m.straight = !m.planarArc && !m.verticalArc;
  // An arc occupies three vertices, start, centre and end, so its start lies two back instead of
  // one.
  const int low = arc ? current_ - 2 : current_ - 1;
  m.rawStart = PointAt(reversed_ ? current_ : low);
  m.rawEnd = PointAt(reversed_ ? low : current_);
  const bool first = IsFirstMove(), last = IsLastMove();
  const auto positionPoint = [&](const CToolpathFragEnd& p) {
    return useFixedZ_ ? CVector3d{p.point.x, p.point.y, fixedZ_} : p.point;
  };
  // The raw ends stay as stored; start and end are trimmed to the bounding positions. A walk
  // within one move can trim both at once.
  m.start = first ? positionPoint(startPosition_) : m.rawStart;
  m.end = last ? positionPoint(endPosition_) : m.rawEnd;
  const bool direct = !points_.planar || (points_.dirX == 0.0 && points_.dirY == 0.0);
  m.startDirect = first || direct;
  m.endDirect = last || direct;
  if (arc) {
    m.centre = PointAt(current_ - 1);
    // Measured after trimming, so the radius belongs to the end actually used. For a planar arc
    // the height difference is left out.
    const CVector3d r = m.centre - m.end;
    m.radius = m.planarArc ? std::sqrt(r.x * r.x + r.y * r.y) : std::sqrt(r.Dot(r));
    // An arc with no radius has no usable angles and is treated as a line. This comes before the
    // direction flags, which then turn out false.
    if (m.radius == 0.0) {
      m.straight = true;
      m.planarArc = m.verticalArc = false;
    }
    // Walking an arc backwards reverses its turn: a stored clockwise arc is counter-clockwise on a
    // reversed walk.
    m.clockwise = m.planarArc && ((GridVal::Kind(before) == GridVal::kClockwiseCentre) != reversed_);
    m.verticalDirection = m.verticalArc && GridVal::Kind(before) == GridVal::kVerticalCentreFlagSet;
  } else {
    m.radius = 0.0;
    m.clockwise = m.verticalDirection = false;
  }
  // Decided on the trimmed ends, so a move cut down to nothing is skipped by the walkers. An arc
  // whose ends coincide is invalid too.
  m.valid = !(m.start == m.end);
}

CToolpathFragEnd ToolpathMoveIterator::PositionOfPoint(const CVector3d& p) {
  // A point gets the kind of a bounding position only if it equals an end of the current move and
  // that end is the bounding point; everything else is interior.
  const auto kindOf = [&](const CVector3d& q) {
    if (q == move.start && move.start == startPosition_.point) return startPosition_.kind;
    if (q == move.end && move.end == endPosition_.point) return endPosition_.kind;
    return FragEndKind::Interior;
  };
  CToolpathFragEnd result(current_, p, kindOf(p));
  // Points matching a move end are kept as they are. Others are snapped to the move, and the kind
  // is worked out again because snapping may have put the point on an end.
  if (result.kind == FragEndKind::Interior && !(p == move.start) && !(p == move.end)) {
    result.SnapToMove(points_, polyline_);
    result.kind = kindOf(result.point);
  }
  return result;
}

double ToolpathMoveIterator::GetSlope() const {
  const double dx = move.end.x - move.start.x, dy = move.end.y - move.start.y;
  const double xy = std::sqrt(dx * dx + dy * dy);
  // Height change over straight XY distance, also for arcs: a rise of 1 over 2 gives 0.5. A move
  // with no XY extent gets a large finite value instead of a division by zero.
  return xy == 0.0 ? 1e10 : std::fabs(move.end.z - move.start.z) / xy;
}

CToolpathFragEnd ToolpathMoveIterator::PositionAfter(double* distance) {
  // Zero distance is answered from the current move without walking, even if that move is invalid.
  if (*distance != 0.0) return AdvanceByDistance(*this, distance, false, false);
  return PositionOfPoint(move.start);
}

bool ToolpathMoveIterator::ReturnsToStart() const {
  return closedFrag_ || (startPosition_.id == endPosition_.id && startPosition_.point == endPosition_.point);
}

// The distance is both input and output. When measuring, lengths are added to the value passed in,
// so callers wanting a plain length start at 0. Otherwise it counts down: 7 over moves of 4 and 6
// leaves 3, halfway along the second, and ends at 0. If the walk runs out first, the remainder
// stays in it and the end position is returned.
CToolpathFragEnd AdvanceByDistance(ToolpathMoveIterator& it, double* distance, bool measureOnly, bool xyOnly) {
  CToolpathFragEnd found;
  bool reached = false;
  ForEachValidMove(it, [&](const FragMove& m) {
    double length;
    PlanarSweep sweep;
    double verticalStart = 0.0, verticalEnd = 0.0;
    if (m.planarArc) {
      sweep = SweepOf(m);
      const double l = (sweep.a2 - sweep.a1) * m.radius;
      const double dz = std::fabs(m.start.z - m.end.z);
      // The helix length is the hypotenuse of arc length and height change, so 3 and 4 give 5. The
      // test for l above 0 guards the division.
      length = (!xyOnly && l > 0.0 && dz > 0.0) ? l * (std::sqrt(l * l + dz * dz) / l) : l;
    } else if (m.verticalArc) {
      const CVerticalArc arc(m.start, m.centre, m.end, m.verticalDirection);
      verticalStart = arc.startAngle, verticalEnd = arc.endAngle;
      length = std::fabs(verticalEnd - verticalStart) * m.radius;
      if (length == 0.0) return true;
    } else {
      length = std::sqrt(DistanceSquared(m.start, m.end, xyOnly));
    }
    if (measureOnly) {
      *distance += length;
      return true;
    }
    // Strictly less, so a distance equal to the length stops at this move's end rather than at the
    // start of the next.
    if (length < *distance) {
      *distance -= length;
      return true;
    }
    const double t = length > 0.0 ? *distance / length : 0.0;
    CVector3d point;
    if (m.planarArc) {
      const double a = LerpScalar(t, sweep.a1, sweep.a2);
      // At either limit the stored end is used exactly; cosine and sine would bring rounding, and
      // PositionOfPoint could then miss the match.
      if (a == sweep.a2) {
        point = m.end;
      } else if (a == sweep.a1) {
        point = m.start;
      } else {
        // Undoes the mirroring of SweepOf to get back a real polar angle.
        const double b = m.clockwise ? kTwoPi - a : a;
        const double u = (a - sweep.a1) / (sweep.a2 - sweep.a1);
        point = {m.centre.x + m.radius * std::cos(b), m.centre.y + m.radius * std::sin(b),
                 LerpScalar(u, m.start.z, m.end.z)};
      }
    } else if (m.verticalArc) {
      // The angles come from the trimmed arc, but the point is evaluated on the arc through the
      // stored ends.
      const CVerticalArc raw(m.rawStart, m.centre, m.rawEnd, m.verticalDirection);
      const double angle = LerpScalar(t, verticalStart, verticalEnd);
      point = angle == verticalEnd ? m.end : (angle == verticalStart ? m.start : raw.PointAtAngle(angle));
    } else {
      point = LerpPoint(m.start, m.end, t);
    }
    *distance = 0.0;
    found = it.PositionOfPoint(point);
    reached = true;
    return false;
  });
  return reached ? found : it.GetEndPosition();
}

namespace {

CToolpathFragEnd FindExtremeOnMoves(ToolpathMoveIterator& it, const CVector3d& p, bool xyOnly, bool farthest) {
  BestCandidate best(p, xyOnly, farthest);
  bool firstValid = true;
  ForEachValidMove(it, [&](const FragMove& m) {
    if (m.planarArc) {
      const CArc2d arc = PlanarArcOf(m);
      CVector2d q;
      bool inside;
      if (farthest) {
        // The farthest point of a circle lies on the far side of its centre from p. If p is the
        // centre, all points are equally far and the arc's start serves.
        const CVector2d away = arc.centre - CVector2d{p.x, p.y};
        const double length = std::sqrt(away.Dot(away));
        q = length > 0.0 ? arc.centre + away * (arc.radius / length) : arc.start;
        const double t = arc.FractionOf(q);
        inside = t >= 0.0 && t <= 1.0;
      } else {
        // The nearest point of the circle lies in p's own direction from the centre, so p's
        // fraction tells whether the arc covers it.
        const double t = arc.FractionOf({p.x, p.y});
        inside = t >= 0.0 && t <= 1.0;
        if (inside) q = arc.PointAtFraction(t);
      }
      if (inside) {
        best.Offer(it, SnapToArcEnds(arc, m, q, m.centre.z));
      } else if (farthest) {
        // The far side is not on the arc, so the farther of the two ends in XY stands in.
        const bool startFarther = DistanceSquared(m.start, p, true) > DistanceSquared(m.end, p, true);
        best.Offer(it, startFarther ? m.start : m.end);
      }
    } else if (m.straight) {
      if (farthest) {
        best.Offer(it, DistanceSquared(m.start, p, xyOnly) > DistanceSquared(m.end, p, xyOnly) ? m.start : m.end);
      } else if (xyOnly) {
        const double t = CSegment2d({m.start.x, m.start.y}, {m.end.x, m.end.y}).ProjectParameter({p.x, p.y});
        if (t > 0.0 && t < 1.0) best.Offer(it, m.start * (1.0 - t) + m.end * t);
      } else {
        const double t = CSegment3d(m.start, m.end).ProjectParameter(p);
        if (t >= 0.0 && t <= 1.0) best.Offer(it, LerpVector3d(m.start, m.end, t));
      }
    }
    // Each valid move offers its end, but only the first its start, because later starts repeat an
    // earlier end. Vertical arcs take part through these ends alone.
    best.Offer(it, m.end);
    if (firstValid) best.Offer(it, m.start);
    firstValid = false;
    return true;
  });
  return best.Position();
}

// The crossings of a circle with the circle of a planar arc, as fractions along the arc (the smaller first).
bool ArcCircleCrossing(const CArc2d& arc, const CVector2d& p, double radius, double& fraction) {
  const CVector2d d = p - arc.centre;
  const double distance = std::sqrt(d.Dot(d));
  // Concentric circles either never meet or coincide, so there is no single crossing to report.
  if (distance == 0.0) return false;
  // The chord through both crossings lies a along the line of centres, each crossing h to the
  // side. Two radii of 5 at distance 6 give a = 3 and h = 4. The clamp keeps rounding at a tangent
  // from producing a negative root.
  const double a = (arc.radius * arc.radius - radius * radius + distance * distance) / (2.0 * distance);
  const double h = std::sqrt(std::max(0.0, arc.radius * arc.radius - a * a));
  const CVector2d u = d / distance, n{-u.y, u.x};
  const CVector2d base = arc.centre + u * a;
  bool any = false;
  for (const CVector2d& q : {base + n * h, base - n * h}) {
    const double t = arc.FractionOf(q);
    if (t >= 0.0 && t <= 1.0 && (!any || t < fraction)) fraction = t, any = true;
  }
  return any;
}

}  // namespace

CToolpathFragEnd FindNearestOnMoves(ToolpathMoveIterator& it, const CVector3d& p, bool xyOnly) {
  return FindExtremeOnMoves(it, p, xyOnly, false);
}

CToolpathFragEnd FindFarthestOnMoves(ToolpathMoveIterator& it, const CVector3d& p, bool xyOnly) {
  return FindExtremeOnMoves(it, p, xyOnly, true);
}

// Finds the first move that meets the circle and, on it, the earliest crossing. The radius is set
// to 0 on success; otherwise it keeps its value and the end position is returned. Planar arcs are
// tested in XY whatever xyOnly says, and vertical arcs are passed over.
CToolpathFragEnd FindCircleCrossing(ToolpathMoveIterator& it, const CVector3d& p, double* radius, bool xyOnly) {
  CToolpathFragEnd found;
  bool crossed = false;
  const double R = *radius;
  ForEachValidMove(it, [&](const FragMove& m) {
    CVector3d point;
    if (m.planarArc) {
      const CVector2d d{m.centre.x - p.x, m.centre.y - p.y};
      const double distance = std::sqrt(d.Dot(d)), r = m.radius;
      // Circles too far apart, or one inside the other, cannot meet: radii 5 and 2 at distance 2
      // fail because 2 + 2 is less than 5.
      if (distance > r + R || distance + std::min(r, R) < std::max(r, R)) return true;
      const CArc2d arc = PlanarArcOf(m);
      double t;
      if (!ArcCircleCrossing(arc, {p.x, p.y}, R, t)) return true;
      const CVector2d q = arc.PointAtFraction(t);
      point = {q.x, q.y, m.centre.z};
    } else if (m.straight) {
      const auto [q, h] = xyOnly ? CSegment2d({m.start.x, m.start.y}, {m.end.x, m.end.y}).CircleParameters({p.x, p.y}, R)
                                 : CSegment3d(m.start, m.end).SphereParameters(p, R);
      if (h < 0.0) return true;
      // The smaller parameter comes first on the walk; the larger is tried only if that one is off
      // the move. With q 0.1 and h 0.09, -0.2 is rejected and 0.4 is taken.
      double t = q - std::sqrt(h);
      if (t < 0.0 || t > 1.0) t = q + std::sqrt(h);
      if (t < 0.0 || t > 1.0) return true;
      point = LerpVector3d(m.start, m.end, t);
      // Within 0.00001 of an end the crossing becomes that end exactly, so that PositionOfPoint
      // can recognise it.
      if (DistanceSquared(point, m.start, false) <= kCrossingSnapSquared) {
        point = m.start;
      } else if (DistanceSquared(point, m.end, false) <= kCrossingSnapSquared) {
        point = m.end;
      }
    } else {
      return true;
    }
    *radius = 0.0;
    found = it.PositionOfPoint(point);
    crossed = true;
    return false;
  });
  return crossed ? found : it.GetEndPosition();
}

CVector3d DirectionAtPosition(ToolpathMoveIterator& it, const CVector3d& p, bool skipAtEnd, const CVector3d& initial) {
  bool found = false;
  FragMove chosen;
  ForEachValidMove(it, [&](const FragMove& m) {
    if (!found) {
      // Copied, because it.move is overwritten when the walk steps on.
      chosen = m;
      found = true;
      return skipAtEnd && m.rawEnd == p;  // at the move's end: the next valid move decides, if there is one
    }
    chosen = m;
    return false;
  });
  if (!found) return initial;
  if (chosen.planarArc) {
    // The tangent is the radius turned a quarter way round: with p one unit along X from the
    // centre it is (0, 1) counter-clockwise and (0, -1) clockwise. Its length is p's distance from
    // the centre.
    const double dx = p.x - chosen.centre.x, dy = p.y - chosen.centre.y;
    return chosen.clockwise ? CVector3d{dy, -dx, 0.0} : CVector3d{-dy, dx, 0.0};
  }
  if (chosen.verticalArc) return {1.0, 1.0, 1.0};
  return chosen.end - chosen.start;
}

bool IsNotAfterOnIterator(ToolpathMoveIterator& it, const CToolpathFragEnd& a, const CToolpathFragEnd& b) {
  const bool r = CToolpathFragEnd::IsNotAfter(it.Points(), it.Polyline(), a, b);
  // IsNotAfter answers in stored order, which a reversed walk inverts. Equal positions on a closed
  // polyline, away from the walk's start, keep the stored answer without inversion.
  if (it.Polyline().closed && a.Equals(b) && !a.Equals(it.GetStartPosition())) return r;
  return r != it.IsReversed();
}
