// Thinning: runs of raw moves are cut wherever one head move would misrepresent them beyond the tolerances,
// and a run that a circle fits gets an arc head.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/AngleConstants.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/StopPoll.h"

namespace {

using MoveIt = BuilderMoveList::iterator;

// The largest deviation of an entry's moves from its head and the move where it is found.
struct EntryPeak {
  // A distance for the two deviations, where more is worse, and a cosine for the direction
  // agreement, where less is worse.
  double value = 0.0;
  MoveIt move;
  double fraction = 0.0;
};

struct EntryPeaks {
  EntryPeak lineDeviation, arcDeviation, directionAgreement;
};

// Arc heads sweeping more than 170 degrees are cut in half.
const double kHalvedSweep = 170.0 * kPi / 180.0;
// Relative to the maximum segment length: a maximum of 50 gives a snap of 0.005.
constexpr double kLengthSnap = 0.0001;
constexpr double kThreePointSpacing = 0.3;
// The cosine of about 166 degrees; a fitted arc whose ends lie at least that far apart around the
// centre is refused.
constexpr double kWideArcCosine = -0.97;

CVector2d XY(const CVector3d& p) { return {p.x, p.y}; }
double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }

CVector3d ChordDirection(const ToolpathMove& m) {
  const CVector3d d = m.EndPoint() - m.StartPoint();
  const double l = std::sqrt(d.Dot(d));
  // A move without length gives the zero vector, whose product with a direction is 0 and so does
  // not count as a reversal.
  return l > 0.0 ? d / l : d;
}

double MoveLength(ToolpathMove& m) {
  if (m.kind == MoveKind::Arc3D) return m.sweep * m.arc.radius;
  const double s = m.SquaredLength();
  return s > 0.0 ? std::sqrt(s) : 0.0;
}

bool IsLongArcHead(const BuilderEntry& e) { return e.head.kind == MoveKind::ArcXY && e.head.sweep > kHalvedSweep; }

// The position at a length along the entry's moves; none past its end (or at it).
bool PositionAtLength(BuilderEntry& entry, double s, double snap, SplitPosition& position) {
  // Each move's length is taken off until the rest falls inside one: with moves of 4 and 6, length
  // 7 leaves 3 in the second and t is 0.5. A length ending exactly on a joint goes to the move
  // after it, and moves without length are passed over, so the divisor below is positive.
  double left = s;
  for (MoveIt m = entry.moves.begin(); m != entry.moves.end(); ++m) {
    const double length = MoveLength(*m);
    if (length <= left) {
      left -= length;
      continue;
    }
    const double t = std::clamp(left / length, 0.0, 1.0);
    CVector3d p;
    m->PointAtParameter(t, p);
    const CVector3d a = p - m->StartPoint(), b = m->EndPoint() - p;
    double fromStart = std::sqrt(a.Dot(a)), toEnd = std::sqrt(b.Dot(b));
    if (m->kind == MoveKind::ArcXY) {
      if (fromStart > snap) fromStart = t * length;
      if (toEnd > snap) toEnd = (1.0 - t) * length;
    }
    // A position within the snap distance of a joint becomes the joint, so no sliver is split off.
    // Snapping onto the end of the run counts as no position.
    if (t >= 1.0 || toEnd <= snap) {
      position = {std::next(m), 0.0};
    } else if (fromStart <= snap) {
      position = {m, 0.0};
    } else {
      position = {m, t};
    }
    return position.move != entry.moves.end();
  }
  return false;
}

// Measures the moves against the head in squares and takes the roots once at the end: a worst
// square of 0.0004 gives a deviation of 0.02. A run of one move, or a head that is neither a line
// nor a flat arc, returns the starting values, which stand for a perfect match.
EntryPeaks MeasureDeviation(BuilderEntry& entry) {
  const MoveIt first = entry.moves.begin();
  EntryPeaks peaks;
  peaks.lineDeviation = {0.0, first, 0.0};
  peaks.arcDeviation = {0.0, first, 0.0};
  peaks.directionAgreement = {1.0, first, 0.0};
  if (entry.moves.size() < 2) return peaks;
  const ToolpathMove& head = entry.head;
  const bool line = head.kind == MoveKind::Line, arc = head.kind == MoveKind::ArcXY;
  if (!line && !arc) return peaks;
  EntryPeak& deviation = line ? peaks.lineDeviation : peaks.arcDeviation;
  const CVector3d p0 = head.StartPoint(), p1 = head.EndPoint();
  double worst = 0.0, agreement = 1.0;
  for (MoveIt m = entry.moves.begin(); m != entry.moves.end(); ++m) {
    const MoveDeviation d = line ? m->MaxDeviationFromSegment(p0, p1) : m->MaxDeviationFromArc(head.arc);
    if (d.value > worst) worst = d.value, deviation = {0.0, m, d.parameter};
    const MoveDeviation a = line ? m->EndAlignmentWithSegment(p0, p1) : m->EndAlignmentWithArc(head.arc);
    if (a.value < agreement) agreement = a.value, peaks.directionAgreement = {0.0, m, a.parameter};
  }
  deviation.value = std::sqrt(worst);
  peaks.directionAgreement.value = std::sqrt(agreement);
  return peaks;
}

// The move where a straight run starts or ends; the entry's end when there is none.
MoveIt FindStraightRunChange(BuilderEntry& entry, double c) {
  const MoveIt none = entry.moves.end();
  if (entry.moves.size() <= 2) return none;
  const ToolpathMove& first = entry.moves.front();
  CVector3d last;
  if (first.kind == MoveKind::Line) {
    last = ChordDirection(first);
  } else if (first.kind == MoveKind::ArcXY) {
    // A run that opens with an arc starts from the tangent at the arc's end, the radius turned a
    // quarter: for an end at (1, 0) around the origin it is (0, 1) anticlockwise and (0, -1)
    // clockwise.
    const CVector2d r = first.arc.end - first.arc.centre;
    const CVector2d t = first.arc.clockwise ? CVector2d{r.y, -r.x} : CVector2d{-r.y, r.x};
    const double l = std::sqrt(t.Dot(t));
    last = l > 0.0 ? CVector3d{t.x / l, t.y / l, 0.0} : CVector3d{};
  } else {
    return none;
  }
  bool compared = false;
  double previousK = 0.0;
  for (MoveIt m = std::next(entry.moves.begin()); m != entry.moves.end(); ++m) {
    ToolpathMove& before = *std::prev(m);
    if (before.SquaredLength() == 0.0 || (before.kind != MoveKind::Line && before.kind != MoveKind::ArcXY)) continue;
    if (m->kind != MoveKind::Line) continue;
    const CVector3d d = ChordDirection(*m);
    const double k = std::clamp(d.Dot(last), -1.0, 1.0);
    if (compared) {
      // With headings of 0, 30 and 30 degrees the second turn is straight and the first is not, so
      // the run starts at the second move. When straightness ends instead, the cut goes before the
      // move that turned away.
      if (k >= c && previousK < c) return std::prev(m);
      if (k < c && previousK >= c) return m;
    }
    compared = true;
    previousK = k;
    last = d;
  }
  return none;
}

// Tells whether the joints of the run all lie strictly on one side of the head's chord and none
// behind its start. The first joint away from the start sets the side, and joints that fall back
// on the start are passed over.
bool IsOneSidedBulge(const BuilderEntry& entry) {
  const CVector2d s = XY(entry.head.StartPoint()), e = XY(entry.head.EndPoint());
  const CVector2d chord = e - s;
  const double chordLength = std::sqrt(chord.Dot(chord));
  auto m = entry.moves.begin();
  while (m != entry.moves.end() && XY(m->EndPoint()) == s) ++m;
  if (m == entry.moves.end() || chordLength == 0.0) return false;
  const CVector2d v = XY(m->EndPoint()) - s;
  if (v.Dot(chord) < 0.0) return false;
  const double side = Cross(chord, v);
  for (auto it = entry.moves.begin(); std::next(it) != entry.moves.end(); ++it) {
    const CVector2d w = XY(it->EndPoint()) - s;
    const double wl = std::sqrt(w.Dot(w));
    if (wl == 0.0) continue;
    const double cosine = w.Dot(chord) / (wl * chordLength);
    if (cosine < 0.0 || cosine == 1.0) return false;
    const double cross = Cross(chord, w);
    if ((cross > 0.0) != (side > 0.0) || cross == 0.0) return false;
  }
  return true;
}

// The centre of a circle through the entry's ends that passes within the tolerance of every move end.
bool FitCircleThroughEnds(BuilderEntry& entry, double tolerance, CVector2d& centre) {
  // Every such centre lies on the perpendicular through the chord's middle, so a radius and a side
  // settle it. Each joint allows a range of radii; the ranges are intersected and the middle of
  // what is left is used.
  const CVector2d s = XY(entry.head.StartPoint()), e = XY(entry.head.EndPoint());
  const CVector2d chord = e - s;
  const double h = std::sqrt(chord.Dot(chord));
  if (h == 0.0) return false;
  const CVector2d u = chord / h, n{-u.y, u.x};
  const CVector2d mid = (s + e) / 2.0;
  const double q = h * h * 0.25;
  bool admitted = false;
  double lo = 0.0, hi = 0.0, side = 1.0;
  for (auto it = entry.moves.begin(); std::next(it) != entry.moves.end(); ++it) {
    if (it->SquaredLength() == 0.0) continue;
    const CVector2d p = XY(it->EndPoint());
    const CArc2d arc = CArc2d::FromThreePoints(s, p, e, kThreePointSpacing);
    if (!arc.IsValid() || arc.radius <= 0.0) continue;
    const CVector2d top = arc.PointAtFraction(0.5) - mid;
    const double y = std::sqrt(top.Dot(top));
    const double w = std::fabs((p - mid).Dot(u));
    const double d = std::fabs(Cross(u, p - s));
    const double vOut = d + tolerance;
    // A joint closer to the chord than the tolerance uses its own height, as the divisor must not
    // turn negative.
    const double wIn = d - tolerance > 0.0 ? d - tolerance : d;
    // Both limits are radii, for circles passing the joint one tolerance outside and inside. For
    // ends (0, 0) and (8, 0) and a joint at (4, 2), q is 16, y and d are 2 and w is 0: without
    // tolerance both give 5, with 0.1 they are about 4.76 and 5.26.
    const double a = (2.0 * vOut * y + q - vOut * vOut - w * w) / (2.0 * vOut);
    const double b = (2.0 * wIn * y + q - wIn * wIn - w * w) / (2.0 * wIn);
    const double low = std::min(a, b), high = std::max(a, b);
    if (!admitted) {
      lo = low, hi = high;
      side = (arc.centre - mid).Dot(n) >= 0.0 ? 1.0 : -1.0;
      admitted = true;
    } else {
      lo = std::max(lo, low), hi = std::min(hi, high);
      if (lo > hi) return false;
    }
  }
  if (!admitted) return false;
  const double r = (lo + hi) / 2.0;
  // Radius 5 over a chord of 8 puts the centre 3 from the middle, on the side the first usable
  // joint gave. A radius below half the chord is held at distance 0.
  centre = mid + n * (side * std::sqrt(std::max(0.0, r * r - q)));
  return true;
}

// Gives the run an arc head, or returns false with the old head untouched. The run must lie at one
// exact height, its arcs must all turn the same way, and without arcs it needs at least three
// lines.
bool FitArc(BuilderEntry& entry, double tolerance) {
  int lines = 0, clockwise = 0, anticlockwise = 0;
  double zMin = 1e300, zMax = -1e300;
  CVector2d centreSum;
  for (const ToolpathMove& m : entry.moves) {
    if (m.kind == MoveKind::Arc3D) return false;
    if (m.kind == MoveKind::Line) ++lines;
    if (m.kind == MoveKind::ArcXY) {
      (m.arc.clockwise ? clockwise : anticlockwise)++;
      centreSum = centreSum + m.arc.centre;
    }
    for (const CVector3d& p : {m.StartPoint(), m.EndPoint()}) zMin = std::min(zMin, p.z), zMax = std::max(zMax, p.z);
  }
  const int arcs = clockwise + anticlockwise;
  if ((lines <= 2 && arcs == 0) || zMin != zMax || (clockwise > 0 && anticlockwise > 0)) return false;
  if (arcs == 1 && lines == 0) {
    for (const ToolpathMove& m : entry.moves)
      if (m.kind == MoveKind::ArcXY) entry.head = m;
    return true;
  }
  if (!IsOneSidedBulge(entry)) return false;
  const CVector3d s3 = entry.head.StartPoint(), e3 = entry.head.EndPoint();
  const CVector2d s = XY(s3), e = XY(e3);
  CVector2d centre;
  if (lines > 0 || arcs == 0) {
    if (!FitCircleThroughEnds(entry, tolerance, centre)) return false;
  } else {
    const CVector2d chord = e - s, mid = (s + e) / 2.0;
    const double h = std::sqrt(chord.Dot(chord));
    if (h == 0.0) return false;
    const CVector2d n{-chord.y / h, chord.x / h};
    const CVector2d mean = centreSum / static_cast<double>(arcs);
    // The mean centre is projected onto the perpendicular through the chord's middle, which makes
    // it equally far from both ends: for ends (0, 0) and (8, 0), a mean of (4.1, -3) becomes (4,
    // -3).
    centre = mid + n * (mean - mid).Dot(n);
  }
  const CVector2d a = s - centre, b = e - centre;
  if (a.Dot(b) <= kWideArcCosine * a.Dot(a)) return false;
  // The turn is read as the shorter way round from start to end, and it must agree with the turn
  // of the run's own arcs.
  const bool turnsClockwise = Cross(a, b) < 0.0;
  if (arcs > 0 && turnsClockwise != (clockwise > 0)) return false;
  const ToolpathMove fitted = ToolpathMove::MakeArcXY(s3, centre, e3, turnsClockwise, entry.head.direction,
                                                      entry.head.moveClass, entry.head.squaredLength >= 0.0);
  if (fitted.kind != MoveKind::ArcXY) return false;
  entry.head = fitted;
  return true;
}

}  // namespace

ThinningFlags ToolpathBuilder::Flags() const {
  return {flagChanges > 0, classChanges > 0, markerCount > 0, arc3DCount > 0};
}

namespace {

// Whether fewer moves lie before `from` than from it on, found in steps of the shorter part.
bool HeadIsShorter(BuilderMoveList& moves, BuilderMoveList::iterator from) {
  for (auto a = moves.begin(), b = from;; ++a, ++b) {
    if (a == from) return true;
    if (b == moves.end()) return false;
  }
}

}  // namespace

// Moves `from` and what follows into a new entry right behind this one and gives both a new head:
// the move itself for a single move, else a line from first start to last end. Direction and class
// of such a line are provisional; the callers work them out from the moves later.
void ToolpathBuilder::MoveTailTo(BuilderProfile& profile, BuilderProfile::iterator entry, MoveIt from) {
  const bool lengthKnown = entry->head.squaredLength >= 0.0;
  const auto next = InsertEntryAfter(profile, entry);
  // The shorter part changes lists, so cutting a long run into pieces costs the length of the run once.
  if (next->moves.empty() && HeadIsShorter(entry->moves, from)) {
    next->moves.swap(entry->moves);
    entry->moves.splice(entry->moves.end(), next->moves, next->moves.begin(), from);
  } else {
    next->moves.splice(next->moves.end(), entry->moves, from, entry->moves.end());
  }
  for (BuilderEntry* e : {&*entry, &*next}) {
    if (e->moves.size() == 1) {
      e->head = e->moves.front();
    } else if (!e->moves.empty()) {
      e->head = ToolpathMove::MakeLine(e->moves.front().StartPoint(), e->moves.back().EndPoint(), 1, 0, lengthKnown);
    }
  }
}

void ToolpathBuilder::SplitEntriesAtReversals(BuilderProfile& profile) {
  std::vector<MoveIt> cuts;
  for (auto it = profile.begin(); it != profile.end(); ++it) {
    if (it->Kind() == MoveKind::Point || it->Kind() == MoveKind::ProfileMarker || it->moves.size() < 2) continue;
    // Each piece runs until a move turns against the piece's first one; the pieces are cut off from the last,
    // so every cut moves only its own piece.
    cuts.clear();
    MoveIt first = it->moves.begin();
    CVector3d d0 = ChordDirection(*first);
    for (MoveIt m = std::next(first); m != it->moves.end(); ++m) {
      if (m->kind == MoveKind::Point || (options.thinningOption && m->direction != first->direction)) break;
      // Compared with the piece's first move, not the one before: headings of 0, 60 and 120
      // degrees are cut at the third, although each turn is 60.
      if (ChordDirection(*m).Dot(d0) < 0.0) {
        cuts.push_back(m);
        first = m;
        d0 = ChordDirection(*m);
      }
    }
    const auto after = std::next(it);
    // With cuts at moves 3 and 6 of nine, counted from 0, moves 6 to 8 are split off first and
    // then 3 to 5, which land in front of them, so the pieces keep their order.
    for (auto c = cuts.rbegin(); c != cuts.rend(); ++c) {
      MoveTailTo(profile, it, *c);
      const auto piece = std::next(it);
      piece->head.direction = piece->CommonDirection();
    }
    if (!cuts.empty()) {
      it->head.direction = it->CommonDirection();
      it = std::prev(after);
    }
  }
}

// Looks for the first reason to cut the entry and reports where, without cutting it. Changes of
// direction and class, markers and 3D arcs are tested before the measured deviations.
bool ToolpathBuilder::FindSplit(BuilderEntry& entry, const ToolpathBuilderParameters& record,
                                const ThinningFlags& flags, SplitPosition& position) {
  BuilderMoveList& moves = entry.moves;
  if (moves.empty()) return false;
  // A lone move is looked at before any mutable access: a list sharing its head keeps sharing it.
  if (record.thinningMode == 0 && moves.size() == 1) return false;
  if (record.thinningMode != 0 && moves.size() == 1)
    return IsLongArcHead(entry) && PositionAtLength(entry, entry.Length() / 2.0, 0.0, position);
  const MoveIt first = moves.begin();
  const auto at = [&](MoveIt m, double fraction) {
    position = {m, fraction};
    return true;
  };
  const auto firstWhere = [&](auto test, bool afterWhenFirst) {
    for (MoveIt m = first; m != moves.end(); ++m)
      if (test(*m)) return at(m, afterWhenFirst && m == first ? 1.0 : 0.0);
    return false;
  };
  if (record.thinningMode == 0) return at(std::next(first), 0.0);
  if (flags.direction && firstWhere([&](const ToolpathMove& m) { return m.direction != first->direction; }, false))
    return true;
  if (flags.moveClass && firstWhere([&](const ToolpathMove& m) { return m.moveClass != first->moveClass; }, false))
    return true;
  // A run that starts with a marker is cut after it: a cut before it would move the whole run along for ever.
  if (flags.marker && firstWhere([](const ToolpathMove& m) { return m.kind == MoveKind::Point; }, true)) return true;
  if (flags.arc3D && firstWhere([](const ToolpathMove& m) { return m.kind == MoveKind::Arc3D; }, true)) return true;
  if (record.thinningMode == 1 && firstWhere([](const ToolpathMove& m) { return m.kind == MoveKind::ArcXY; }, true))
    return true;
  const double maximum = record.segmentLengthMax;
  // With a maximum of 50 the limit is 49.995. An entry of 49.998 passes it but has no position at
  // 50, so the later tests go on.
  if (maximum > 0.0 && entry.head.kind != MoveKind::ArcXY && entry.Length() > maximum - maximum * kLengthSnap &&
      PositionAtLength(entry, maximum, maximum * kLengthSnap, position))
    return true;
  const EntryPeaks peaks = MeasureDeviation(entry);
  const EntryPeak* peak = nullptr;
  if (peaks.lineDeviation.value > record.thinCurveTolerance) {
    peak = &peaks.lineDeviation;
  } else if (peaks.arcDeviation.value > record.thinCurveTolerance) {
    peak = &peaks.arcDeviation;
  } else if (std::fabs(record.cosAngleTolerance) > peaks.directionAgreement.value) {
    peak = &peaks.directionAgreement;
  }
  if (peak) {
    double fraction = peak->fraction;
    const bool lastHalf = std::next(peak->move) == moves.end() && fraction > 0.5;
    const bool firstHalf = peak->move == first && fraction < 0.5;
    // Cuts prefer joints here: 0.7 becomes 1.0 and 0.3 becomes 0.0. In the outer half of the first
    // or last move the joint would be an end of the run, where CutEntryAt cuts nothing, so the
    // fraction stays.
    if (record.straightLineEnable && !lastHalf && !firstHalf) fraction = fraction > 0.5 ? 1.0 : 0.0;
    return at(peak->move, fraction);
  }
  if (record.straightLineEnable && entry.head.kind != MoveKind::ArcXY) {
    const MoveIt change = FindStraightRunChange(entry, record.cosStraightLineAngle);
    if (change != moves.end()) return at(change, change == first ? 1.0 : 0.0);
  }
  if (maximum > 0.0 && entry.Length() > maximum - maximum * kLengthSnap)
    return PositionAtLength(entry, maximum, maximum * kLengthSnap, position);
  if (IsLongArcHead(entry)) return PositionAtLength(entry, entry.Length() / 2.0, 0.0, position);
  return false;
}

bool ToolpathBuilder::CutEntryAt(BuilderProfile& profile, BuilderProfile::iterator entry, SplitPosition position) {
  BuilderMoveList& moves = entry->moves;
  MoveIt m = position.move;
  if (m == moves.end()) return false;
  // A cut inside a move splits it at the point: its second part goes into a spare node or a new
  // one placed behind it and opens the new entry.
  if (position.fraction > 0.0 && position.fraction < 1.0) {
    CVector3d p;
    m->PointAtParameter(position.fraction, p);
    if (spareMoves.empty()) {
      moves.insert(std::next(m), ToolpathMove());
    } else {
      moves.splice(std::next(m), spareMoves, spareMoves.begin());
    }
    m->SplitAt(p, *std::next(m));
    ++m;
  } else if (position.fraction == 1.0) {
    ++m;
  }
  // A cut at either end of the run leaves nothing to move into a new entry.
  if (m == moves.end() || m == moves.begin()) return false;
  MoveTailTo(profile, entry, m);
  return true;
}

void ToolpathBuilder::ThinEntry(BuilderProfile& profile, BuilderProfile::iterator entry,
                                const ToolpathBuilderParameters& record, const ThinningFlags& flags) {
  const int mode = record.thinningMode;
  if (mode != 0 && mode != 1 && mode != 2) return;
  const bool arcs = mode != 1;
  // Taken before cutting, since the new entries land in front of it and have to be visited too.
  const auto stop = std::next(entry);
  for (auto it = entry; it != stop;) {
    PollStop();
    SplitPosition position;
    if (!FindSplit(*it, record, flags, position)) {
      ++it;
      continue;
    }
    // The fitted head is tried by a second search; if that still asks for a cut, the position
    // found against the old head is used.
    if (arcs && FitArc(*it, record.thinCurveTolerance)) {
      SplitPosition again;
      if (!FindSplit(*it, record, flags, again)) {
        ++it;
        continue;
      }
    }
    // After a cut the shortened entry is looked at again; when nothing could be cut the loop has
    // to move on, or it would not end.
    if (!CutEntryAt(profile, it, position)) ++it;
  }
}

void ToolpathBuilder::ThinProfiles(BuilderProfileSet& set, const ToolpathBuilderParameters& record, bool second) {
  // Mode 0 leaves the first set as it came, without even the cuts at reversals; the second set
  // goes on and is cut into single moves.
  if (!second && record.thinningMode == 0) return;
  const ThinningFlags flags = Flags();
  for (BuilderProfile& profile : set) {
    SplitEntriesAtReversals(profile);
    for (auto it = profile.begin(); it != profile.end(); ++it) {
      if (it->Kind() == MoveKind::Point || it->Kind() == MoveKind::ProfileMarker) continue;
      const auto next = std::next(it);
      ThinEntry(profile, it, record, flags);
      it = std::prev(next);
    }
    for (BuilderEntry& entry : profile) {
      entry.head.moveClass = entry.LastNonZeroClass();
      entry.head.direction = entry.CommonDirection();
    }
  }
}

// Makes at most one cut with a record of its own: a deviation above 0 or a direction agreement
// below 1 is enough, and flat arcs are split off. The flags are all off, so the scans for
// direction, class, markers and 3D arcs are skipped.
bool ToolpathBuilder::CutEntryOnce(BuilderProfile& profile, BuilderProfile::iterator entry) {
  ToolpathBuilderParameters record;
  record.thinningMode = 1;
  record.thinCurveTolerance = 0.0;
  record.cosAngleTolerance = -1.0;
  record.straightLineEnable = 1;
  record.cosStraightLineAngle = std::cos(0.0001);
  SplitPosition position;
  if (!FindSplit(*entry, record, ThinningFlags{}, position)) return false;
  if (std::next(position.move) == entry->moves.end() && position.fraction == 1.0) return false;
  return CutEntryAt(profile, entry, position);
}
