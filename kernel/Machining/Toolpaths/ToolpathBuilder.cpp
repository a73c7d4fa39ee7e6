// Building profiles: how every point, line, arc and marker call becomes moves inside profile entries.

#include "Machining/Toolpaths/ToolpathBuilder.h"

#include <cmath>

namespace {

// The float literal is widened, so the value is the float nearest 0.01 and not exactly the double
// 0.01.
constexpr double kChordTolerance = static_cast<double>(0.01f);

double DistanceXY(const CVector3d& a, const CVector3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// True for the classes whose lines and planar arcs join the first set and carry its current point
// and flag forward.
bool KeepsFirstSetFlag(std::int32_t moveClass) { return moveClass == 0 || moveClass == 1 || moveClass == 4; }

}  // namespace

std::int32_t BuilderEntry::LastNonZeroClass() const {
  if (head.kind == MoveKind::Point || head.kind == MoveKind::ProfileMarker || moves.empty()) return 0;
  for (auto it = moves.rbegin(); it != moves.rend(); ++it)
    if (it->moveClass != 0) return it->moveClass;
  return moves.front().moveClass;
}

std::int32_t BuilderEntry::CommonDirection() const {
  if (moves.empty()) return -1;
  const std::int32_t d = moves.front().direction;
  for (const ToolpathMove& m : moves)
    if (m.direction != d) return 0;
  return d;
}

double BuilderEntry::Length() {
  double total = 0.0;
  for (ToolpathMove& m : moves) {
    // A 3D arc counts as sweep times radius, so the sweep is in radians: 2 at radius 5 adds 10.
    if (m.kind == MoveKind::Arc3D) {
      total += m.sweep * m.arc.radius;
    } else {
      const double s = m.SquaredLength();
      if (s > 0.0) total += std::sqrt(s);
    }
  }
  return total;
}

// Starts the counters, plane flag and special profile afresh, but leaves profiles already built to
// Clear and does not touch the options.
void ToolpathBuilder::Setup(const ToolpathBuilderParameters& parameters_, std::int32_t secondSetClass_,
                            double minMoveLength_) {
  parameters = parameters_;
  secondSetClass = secondSetClass_;
  minMoveLength = minMoveLength_;
  computeLengths = parameters.segmentLengthMax > 0.0;
  planeSet = false;
  specialProfile = -1;
  tolerance = kChordTolerance;
  arcCount = lineCount = flagChanges = classChanges = markerCount = arc3DCount = 0;
}

// The moves are handed over before the entries, so entries reach the spare list with empty move
// lists. AppendEntry relies on that, as it resets only the head of an entry it reuses.
void ToolpathBuilder::RecycleProfile(BuilderProfile& profile) {
  for (BuilderEntry& entry : profile) entry.moves.ReleaseInto(spareMoves);
  spareEntries.splice(spareEntries.end(), profile);
}

void ToolpathBuilder::Clear() {
  for (BuilderProfile& p : firstSet) RecycleProfile(p);
  for (BuilderProfile& p : secondSet) RecycleProfile(p);
  firstSet.clear();
  secondSet.clear();
  profileCodes.clear();
}

// The offset becomes the z of points given through the XY variants.
void ToolpathBuilder::SetConstantZ(double z) {
  planeDirection = {0.0, 0.0};
  planeOffset = z;
  planeSet = true;
}

void ToolpathBuilder::SetPlane(const CVector2d& normal, double offset) {
  // The normal is turned a quarter clockwise to run along the plane: (1, 0) gives (0, -1).
  planeDirection = {normal.y, -normal.x};
  planeOffset = offset;
  planeSet = true;
}

BuilderEntry ToolpathBuilder::MakeEntry(std::int32_t kind, std::int32_t direction) const {
  BuilderEntry entry;
  entry.head = ToolpathMove(kind, direction, 0);
  return entry;
}

void ToolpathBuilder::AppendEntry(BuilderProfile& profile, std::int32_t kind, std::int32_t direction) {
  if (spareEntries.empty()) {
    profile.push_back(MakeEntry(kind, direction));
    return;
  }
  profile.splice(profile.end(), spareEntries, spareEntries.begin());
  BuilderEntry& entry = profile.back();
  entry.head = ToolpathMove();
  entry.head = ToolpathMove(kind, direction, 0);
}

// AppendEntry can only add at the end, so the entry is made in a list of its own and spliced in
// behind the given one. Iterators into the profile stay valid.
BuilderProfile::iterator ToolpathBuilder::InsertEntryAfter(BuilderProfile& profile, BuilderProfile::iterator entry) {
  BuilderProfile fresh;
  AppendEntry(fresh, MoveKind::Pending, 1);
  const auto next = std::next(entry);
  profile.splice(next, fresh);
  return std::next(entry);
}

// Must run before currentFlag takes the new flag. With the current flag set and the move's clear,
// following changes gives -1, AND gives -1 and OR gives 1; with the two swapped they give 1, -1
// and 1.
std::int32_t ToolpathBuilder::MoveDirection(bool flag) const {
  const bool c = currentFlag != 0;
  bool d;
  if (options.followFlagChanges && flag != c) {
    d = flag;
  } else if (options.andFlags) {
    d = c && flag;
  } else {
    d = c || flag;
  }
  return d ? 1 : -1;
}

// Without thinning each move gets an entry of its own and an empty Pending one is opened behind
// it; with thinning, moves gather in the last entry until a marker or the profile's end. The set
// must already hold a profile with an entry, which AddPoint provides.
void ToolpathBuilder::AppendMove(BuilderProfileSet& set, const ToolpathMove& move) {
  BuilderProfile& profile = set.back();
  BuilderEntry& entry = profile.back();
  if (parameters.thinningMode == 0 && entry.moves.empty()) {
    // The entry's one move is its head: the list shares it instead of holding a copy.
    entry.head = move;
    // List nodes keep their address when spliced between lists, so the shared head does not move
    // with its entry.
    entry.moves.ShareHead(entry.head);
    AppendEntry(profile, MoveKind::Pending, 1);
    return;
  }
  if (spareMoves.empty()) {
    entry.moves.push_back(move);
  } else {
    entry.moves.splice(entry.moves.end(), spareMoves, spareMoves.begin());
    entry.moves.back() = ToolpathMove();
    entry.moves.back() = move;
  }
  if (parameters.thinningMode == 0) {
    entry.head = entry.moves.front();
    AppendEntry(profile, MoveKind::Pending, 1);
  }
}

// A continued point resumes the last profile only if EndProfile left an end marker on it; the
// given point is then replaced by the end of the entry before the marker. A fresh profile also
// holds a ProfileMarker, its single opening entry, hence the test for more than one entry.
void ToolpathBuilder::AddPoint(const CVector3d& point, bool flag, std::int32_t code, bool continued_) {
  CVector3d at = point;
  const bool continues = continued_ && !firstSet.empty() && firstSet.back().size() > 1 &&
                         firstSet.back().back().Kind() == MoveKind::ProfileMarker;
  if (continues) {
    BuilderProfile& profile = firstSet.back();
    at = std::prev(profile.end(), 2)->head.EndPoint();
    spareEntries.splice(spareEntries.end(), profile, std::prev(profile.end()));
    // Without thinning the next move needs an empty entry; with thinning it goes on filling the
    // last run.
    if (parameters.thinningMode == 0) AppendEntry(profile, MoveKind::Pending, 1);
  } else {
    profileCodes.push_back(code);
    firstSet.emplace_back();
    AppendEntry(firstSet.back(), MoveKind::ProfileMarker, 1);
    if (secondSetClass != 0) {
      secondSet.emplace_back();
      AppendEntry(secondSet.back(), MoveKind::ProfileMarker, 1);
    }
  }
  currentPoint = secondCurrentPoint = at;
  continued = continues;
  currentFlag = flag;
}

void ToolpathBuilder::AddPointXY(const CVector2d& point, bool flag, std::int32_t code, bool continued_) {
  // The test is made here as well because AddPoint removes the marker it looks for.
  const bool continues = continued_ && !firstSet.empty() && firstSet.back().size() > 1 &&
                         firstSet.back().back().Kind() == MoveKind::ProfileMarker;
  // The code is not yet pushed, so the size is the index of the profile about to begin: 2 when two
  // exist.
  if (code == 30 && !continues) specialProfile = static_cast<std::int32_t>(profileCodes.size());
  AddPoint({point.x, point.y, planeOffset}, flag, code, continued_);
  // A resumed profile starts from its old end, whose height may differ from the plane's.
  if (continues) currentPoint.z = secondCurrentPoint.z = planeOffset;
}

void ToolpathBuilder::AddPointRaised(const CVector3d& point, double dz, bool flag, std::int32_t code, bool continued_) {
  AddPoint({point.x, point.y, point.z + dz}, flag, code, continued_);
}

// Classes 0, 1 and 4 extend the first set. Class 3 is drawn there as a side branch: the current
// point stays, so the next move starts where the branch did. While the second set is in use it
// takes classes 2, 3 and 4, from its own current point.
void ToolpathBuilder::AddLine(const CVector3d& point, bool flag, std::int32_t moveClass) {
  if (flag != (currentFlag != 0)) ++flagChanges;
  if (moveClass != secondSetClass) ++classChanges;
  // A line of these classes to the current point adds no move and leaves the current flag alone,
  // though the change counters have already seen it.
  if (KeepsFirstSetFlag(moveClass) && point == currentPoint) return;
  ++lineCount;
  const std::int32_t direction = MoveDirection(flag);
  if (KeepsFirstSetFlag(moveClass) || moveClass == 3) {
    AppendMove(firstSet, ToolpathMove::MakeLine(currentPoint, point, direction, moveClass, computeLengths));
    if (moveClass != 3) currentPoint = point;
  }
  if (secondSetClass != 0 && !secondSet.empty()) {
    const bool second = moveClass == 3 || moveClass == 4 || (moveClass == 2 && !(point == secondCurrentPoint));
    if (second) {
      AppendMove(secondSet, ToolpathMove::MakeLine(secondCurrentPoint, point, direction, moveClass, computeLengths));
      secondCurrentPoint = point;
    }
  }
  if (KeepsFirstSetFlag(moveClass)) currentFlag = flag;
  // The stored class follows the last move; once it is 0, lines and arcs added here no longer
  // reach the second set.
  if (secondSetClass != 0) secondSetClass = moveClass;
}

void ToolpathBuilder::AddLineToXY(const CVector2d& point, bool flag, std::int32_t moveClass) {
  AddLine({point.x, point.y, planeOffset}, flag, moveClass);
}

void ToolpathBuilder::AddLineRaised(const CVector3d& point, double dz, bool flag) {
  AddLine({point.x, point.y, point.z + dz}, flag, 0);
}

// Turns an arc shorter than the minimum move into a line, and cuts a wide one in two.
void ToolpathBuilder::AddArcXY(const CVector3d& end, const CVector2d& centre, double radius, bool clockwise, int,
                               bool flag, std::int32_t moveClass) {
  if (DistanceXY(currentPoint, end) < minMoveLength) {
    AddLine(end, flag, moveClass);
    return;
  }
  const CVector2d a{currentPoint.x - centre.x, currentPoint.y - centre.y}, b{end.x - centre.x, end.y - centre.y};
  const double t = a.Dot(b);
  double u = a.x * b.y - a.y * b.x;
  if (clockwise) u = -u;
  // This happens when the start or the end lies on the centre; the ratios below would then divide
  // zero by zero.
  if (t == 0.0 && u == 0.0) {
    AppendArcXYMove(end, centre, radius, clockwise, flag, moveClass);
    return;
  }
  // Measures the sweep without trigonometry: p grows from 0 to 4 over a turn, one per quarter.
  // From (1, 0) about the origin, counterclockwise, an end at (0, 1) gives 1, (-1, 0) gives 2 and
  // (0, -1) gives 3. A value rounded to exactly 4 is an end practically back at the start, and
  // that arc stays whole.
  double p;
  if (u >= 0.0 && t >= 0.0) {
    p = u / (t + u);
  } else if (u >= 0.0) {
    p = 1.0 - t / (u - t);
  } else if (t < 0.0) {
    p = 2.0 - u / (-t - u);
  } else {
    p = 3.0 + t / (t - u);
  }
  if (p > 1.9 && p != 4.0) {
    // Sweeps above about 174 degrees are halved at their middle.
    const double r = radius == -1.0 ? std::sqrt(b.Dot(b)) : radius;
    const CVector2d c{end.x - currentPoint.x, end.y - currentPoint.y};
    const double length = std::sqrt(c.Dot(c));
    // The chord is turned towards the side the arc bulges to. Counterclockwise from (1, 0) to (-1,
    // 0) about the origin, the chord (-2, 0) becomes (0, 2), and scaled by 1/2 it puts the middle
    // at (0, 1).
    const CVector2d across = clockwise ? CVector2d{-c.y, c.x} : CVector2d{c.y, -c.x};
    const CVector2d middle = centre + across * (r / length);
    const double z = currentPoint.z == end.z ? currentPoint.z : (currentPoint.z + end.z) / 2.0;
    AppendArcXYMove({middle.x, middle.y, z}, centre, radius, clockwise, flag, moveClass);
    AppendArcXYMove(end, centre, radius, clockwise, flag, moveClass);
    return;
  }
  AppendArcXYMove(end, centre, radius, clockwise, flag, moveClass);
}

void ToolpathBuilder::AddArcToXY(const CVector2d& end, const CVector2d& centre, double radius, bool clockwise,
                                 int ignored, bool flag, std::int32_t moveClass) {
  AddArcXY({end.x, end.y, planeOffset}, centre, radius, clockwise, ignored, flag, moveClass);
}

// Classes 0, 1 and 4 add a move to the first set, and 4 also to the second while that is in use.
// Another class adds none here, yet still counts and may become the stored class.
void ToolpathBuilder::AppendArcXYMove(const CVector3d& end, const CVector2d& centre, double, bool clockwise, bool flag,
                                      std::int32_t moveClass) {
  if (flag != (currentFlag != 0)) ++flagChanges;
  if (moveClass != secondSetClass) ++classChanges;
  const std::int32_t direction = MoveDirection(flag);
  if (KeepsFirstSetFlag(moveClass)) {
    AppendMove(firstSet,
               ToolpathMove::MakeArcXY(currentPoint, centre, end, clockwise, direction, moveClass, computeLengths));
    currentPoint = end;
  }
  if (secondSetClass != 0) {
    if (moveClass == 4 && !secondSet.empty()) {
      AppendMove(secondSet, ToolpathMove::MakeArcXY(secondCurrentPoint, centre, end, clockwise, direction, moveClass,
                                                    computeLengths));
      secondCurrentPoint = end;
    }
    secondSetClass = moveClass;
  }
  if (KeepsFirstSetFlag(moveClass)) currentFlag = flag;
  ++arcCount;
}

void ToolpathBuilder::AddArc3D(const CVector3d& end, const CVector3d& centre, double radius, bool arcDirection,
                               std::int32_t moveClass) {
  if (radius == -1.0) {
    const CVector3d r = end - centre;
    radius = std::sqrt(r.Dot(r));
  }
  const CVector3d s = currentPoint - centre, r = end - centre;
  // With the centre at height 10, a start at 12 and an end at 7 give 2 and -3, so the arc is
  // split. An end exactly at the centre's height does not cause a split.
  if ((s.z > 0.0 && r.z < 0.0) || (s.z < 0.0 && r.z > 0.0)) {
    // The arc crosses its centre's height: it is split there, at the side point of its circle.
    CVector2d w{currentPoint.x - end.x, currentPoint.y - end.y};
    // The longer of the horizontal chord and the start's horizontal offset gives the steadier
    // direction for the arc's vertical plane.
    if (std::hypot(s.x, s.y) > std::hypot(w.x, w.y)) w = {s.x, s.y};
    const double wl = std::hypot(w.x, w.y);
    const CVector2d wu = wl > 0.0 ? w / wl : CVector2d{0.0, 0.0};
    const double d = arcDirection ? 1.0 : -1.0;
    CVector3d e{-d * wu.y, d * wu.x, 0.0};
    if (e.Dot(e) == 0.0) e = CrossProduct(s, r);
    const double el = std::sqrt(e.Dot(e));
    if (el > 0.0) e = e / el;
    // Turning the normal back gives the horizontal direction within the plane, so the two
    // candidates lie one radius either side of the centre.
    const CVector3d j{e.y, -e.x, 0.0};
    const CVector3d plus = centre + j * radius, minus = centre - j * radius;
    // The arc's direction and the start's side decide which end the side point must be nearer to;
    // on a tie the plus side is taken.
    const CVector3d q = (arcDirection && s.z < 0.0) || (!arcDirection && s.z > 0.0) ? currentPoint : end;
    const CVector3d dp = plus - q, dm = minus - q;
    const CVector3d x = dp.Dot(dp) <= dm.Dot(dm) ? plus : minus;
    // The halves get opposite directions, set by the start's side and not by arcDirection: from
    // above, the first is true and the second false. The first call also moves the current point
    // to the side point, where the second starts.
    AppendArc3DMove(x, centre, radius, s.z > 0.0, moveClass);
    AppendArc3DMove(end, centre, radius, s.z < 0.0, moveClass);
    return;
  }
  AppendArc3DMove(end, centre, radius, arcDirection, moveClass);
}

// Goes to the first set only, with direction 1. A chord below the minimum length goes through
// AddLine with the flag set, which may also change the current flag.
void ToolpathBuilder::AppendArc3DMove(const CVector3d& end, const CVector3d& centre, double, bool arcDirection,
                                      std::int32_t moveClass) {
  if (moveClass != secondSetClass) ++classChanges;
  const CVector3d d = end - currentPoint;
  if (std::sqrt(d.Dot(d)) < minMoveLength) {
    AddLine(end, true, moveClass);
    return;
  }
  ++arc3DCount;
  AppendMove(firstSet, ToolpathMove::MakeArc3D(currentPoint, centre, end, arcDirection ? 1 : 0, 1, moveClass,
                                               computeLengths));
  ++arcCount;
  currentPoint = end;
}

// A single move becomes the head unchanged, so an arc stays an arc; several are represented by the
// line from the first start to the last end. The raw moves stay in the entry.
void ToolpathBuilder::Summarise(BuilderEntry& entry, std::int32_t summaryClass) {
  if (entry.moves.empty()) return;
  const BuilderMoveList& moves = entry.moves;
  if (moves.size() == 1) {
    entry.head = moves.front();
  } else {
    entry.head = ToolpathMove::MakeLine(moves.front().StartPoint(), moves.back().EndPoint(),
                                        currentFlag ? 1 : -1, summaryClass, computeLengths);
  }
}

// A marker is a head without moves. A run in progress is summarised and closed first, and a new
// entry is opened after the marker, so moves on either side never share a run.
void ToolpathBuilder::AddMarker(std::int32_t tag) {
  ++markerCount;
  const auto mark = [&](BuilderProfileSet& set, const CVector3d& at, std::int32_t summaryClass) {
    if (set.empty()) return;
    BuilderProfile& profile = set.back();
    if (!profile.back().moves.empty()) {
      Summarise(profile.back(), summaryClass);
      AppendEntry(profile, MoveKind::Pending, 1);
    }
    profile.back().head = ToolpathMove::MakePoint(at, tag, 1, 0, computeLengths);
    AppendEntry(profile, MoveKind::Pending, 1);
  };
  mark(firstSet, currentPoint, 0);
  if (secondSetClass != 0) mark(secondSet, secondCurrentPoint, secondSetClass);
}

void ToolpathBuilder::EndSetProfile(BuilderProfileSet& set, bool first) {
  if (set.empty()) return;
  BuilderProfile& profile = set.back();
  const auto dropTrailingPending = [&] {
    if (profile.size() > 1 && profile.back().Kind() == MoveKind::Pending && profile.back().moves.empty())
      spareEntries.splice(spareEntries.end(), profile, std::prev(profile.end()));
  };
  // The empty entry waiting for a next move is given back first, so that the tests below see the
  // last real entry.
  dropTrailingPending();
  if (profile.back().Kind() == MoveKind::Point) return;
  // A first-set profile that received no move gets a zero-length line at the current point, so it
  // does not end up empty. Without thinning AppendMove opens another Pending entry, which is
  // dropped again.
  if (first && profile.back().moves.empty()) {
    AppendMove(set, ToolpathMove::MakeLine(currentPoint, currentPoint, currentFlag ? 1 : -1, 0, computeLengths));
    dropTrailingPending();
  }
  Summarise(profile.back(), first ? 0 : secondSetClass);
}

// Closes the last profile of each set in use and decides whether an end marker follows. That
// marker is what AddPoint looks for when asked to continue.
void ToolpathBuilder::EndProfile() {
  if (firstSet.empty()) return;
  EndSetProfile(firstSet, true);
  const bool second = secondSetClass != 0 && !secondSet.empty();
  if (second) EndSetProfile(secondSet, false);
  BuilderProfile& profile = firstSet.back();
  const auto endMarker = [&](bool withSecond) {
    AppendEntry(profile, MoveKind::ProfileMarker, 1);
    if (withSecond && second) AppendEntry(secondSet.back(), MoveKind::ProfileMarker, 1);
  };
  BuilderEntry& last = profile.back();
  if (last.Kind() == MoveKind::Point) {
    // Point markers at the end are stepped over to reach the last run of moves. No end marker is
    // added when that run ends exactly at the last marker's point.
    auto it = std::prev(profile.end());
    while (it != profile.begin() && it->Kind() == MoveKind::Point) --it;
    const BuilderMoveList& moves = it->moves;
    const bool meets = !moves.empty() && moves.back().EndPoint() == last.head.StartPoint();
    if (!meets) endMarker(true);
  } else if (parameters.thinningMode != 0) {
    // With thinning the head spans the whole last run, so equal ends mean that the run closes on
    // itself.
    if (!(last.head.StartPoint() == last.head.EndPoint())) endMarker(true);
  } else if (!(last.head.EndPoint() == profile.front().head.StartPoint()) || profile.size() == 1 || continued) {
    endMarker(false);
  }
}
