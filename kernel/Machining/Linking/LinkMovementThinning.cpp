// Thinning of a link's runs (points at most the thinning tolerance above the line across them go) and the
// rounding of gentle corners of its height profile by vertical half-circles.

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Segment.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/LinkMovementGeometry.h"

using namespace linkgeo;

// Splits the pieces at arc centres and selector changes and hands the stretches to ThinRun. An arc
// at the very start is stepped over whole, and when the piece after its end is flagged tangent the
// walk starts there, so the line leaving the arc keeps its direction.
void CLinkMovementConnect::ThinRuns(PiecePos first, PiecePos last) {
  auto n = std::distance(first, last);
  if (n <= 2) return;
  PiecePos p = first;
  if (NextIsArcCentre(p)) {
    if (std::next(p) == last) return;
    p = std::next(p, 2);
    n -= 2;
    if (p == last) return;
    if (NextIsArcTangent(p)) {
      ++p;
      n -= 1;
    }
  }
  if (n <= 2) return;
  const PiecePos end = last == End() ? last : std::next(last);
  const int32_t sel = p->selector;
  if (p == end) return;
  for (int64_t guard = 0; guard <= 4 * int64_t(PieceCount()) + 8; ++guard) {
    PiecePos s = p;
    int64_t i = 0;
    while (s != end && s->selector == sel && !s->IsCentre()) {
      ++s;
      ++i;
    }
    if (i > PieceCount() || n < 0) return;
    if (s == end) return;
    if (s == p) {
      ++s;
      --n;
    } else {
      PiecePos stop = std::prev(s);
      // ThinRun keeps both its ends, so stopping one piece before the arc's tangent start
      // preserves the line that runs into the arc.
      if (s->IsCentre() && stop->Has(PieceFlag::ArcTangent) && stop != p) --stop;
      if (i > 1) ThinRun(p, stop);
    }
    if (s == end) return;
    p = s;
  }
}

// Greedy: p moves on from cur while the pieces passed may go and none rises above the line cur-p
// by more than the tolerance; then everything between them is erased. With tolerance 0.1, heights
// 0, 0.05, 0 lose the middle piece. p stays at least one piece past cur, so the loop advances.
void CLinkMovementConnect::ThinRun(PiecePos start, PiecePos stop) {
  PiecePos cur = start;
  while (cur != stop) {
    PiecePos p = std::next(cur);
    while (p != stop && CanRemovePiece(p)) {
      ++p;
      if (MaxRiseAbove(cur, p) > settings_.thinningTolerance) {
        --p;
        break;
      }
    }
    if (std::next(cur) != p) ErasePieces(std::next(cur), p);
    cur = p;
  }
}

// The rise starts at 0, so a piece below the line counts as no rise and dips do not stop the
// thinning.
double CLinkMovementConnect::MaxRiseAbove(PiecePos a, PiecePos b) {
  const CVector3d A = a->Position(), B = b->Position();
  double rise = 0.0;
  for (PiecePos p = std::next(a); p != b; ++p) {
    const CVector3d P = p->Position();
    double line;
    // Catches vertical moves, and keeps d1 + d2 below from being zero.
    if (SameXY(P, B)) {
      line = B.z;
    } else if (SameXY(P, A) || A.z == B.z) {
      line = A.z;
    } else {
      const double d1 = DistanceXY(A, P), d2 = DistanceXY(P, B);
      // With A.z = 10, B.z = 20, d1 = 1 and d2 = 3 the line is at 12.5, so a piece at 12.7 rises
      // 0.2.
      line = A.z * (1.0 - d1 / (d1 + d2)) + B.z * d1 / (d1 + d2);
    }
    rise = std::max(rise, P.z - line);
  }
  return rise;
}

namespace {

struct HopArcPoints {
  CVector3d T1, centre, T2;
};

// Lays a level diameter from B along the less steep of the two segments, at B's height: back along
// A-B when B-C is steeper, else on along B-C. With B = (10,0,5), radius 2, travel along +x and a
// steeper B-C, T1 is (6,0,5) and the centre (8,0,5).
HopArcPoints HopArc(const CVector3d& A, const CVector3d& B, const CVector3d& C, double radius) {
  const CVector3d u1 = UnitOr1(B - A), u2 = UnitOr1(C - B);
  if (std::abs(u2.z) > std::abs(u1.z)) {
    const CVector2d h = UnitOr1(XY(u1));
    const CVector3d hv(h, 0.0);
    return {B - hv * (2.0 * radius), B - hv * radius, B};
  }
  const CVector2d h = UnitOr1(XY(u2));
  const CVector3d hv(h, 0.0);
  return {B, B + hv * radius, B + hv * (2.0 * radius)};
}

}  // namespace

// Walks from B to the first point outside the circle and moves the arc's far end F to where the
// path crosses it. Failure is signalled by F = N, which makes the caller's T1 and T2 equal. True
// means the crossing segment is an arc about this same centre.
bool CLinkMovementConnect::CircleExit(PiecePos B, bool forwards, const CVector3d& N, CVector3d& F,
                                      const CVector3d& centre, double radius, PiecePos& exit, CVector3d& extra,
                                      bool& hasExtra) {
  hasExtra = false;
  auto stepFrom = [&](PiecePos q) {
    if (forwards) return std::next(q);
    return std::prev(q);
  };
  PiecePos r = B;
  PiecePos arcCentre = End();
  auto advance = [&](PiecePos from) {
    PiecePos s = stepFrom(from);
    arcCentre = End();
    if (s != End() && s->IsCentre()) {
      arcCentre = s;
      s = (forwards || s != Begin()) ? stepFrom(s) : s;
    }
    return s;
  };
  if (!forwards && B == Begin()) {
    F = N;
    return false;
  }
  PiecePos s = advance(r);
  while (s != End() && Distance(s->Position(), centre) <= radius) {
    if (s == Begin() || s == Last()) {
      F = N;
      return false;
    }
    r = s;
    s = advance(r);
  }
  // Out of the circle in space but not in plan means the path leaves too steeply for an arc end.
  if (s == End() || DistanceXY(s->Position(), centre) <= radius) {
    F = N;
    return false;
  }
  // Chosen so that erasing between B and exit leaves the outside point s standing in either
  // direction.
  exit = forwards ? s : r;
  if (arcCentre == End() || !arcCentre->IsArcCentre()) {
    const CVector3d a = r->Position(), b = s->Position(), d = b - a;
    const double len2 = d.Dot(d);
    const double m = len2 == 0.0 ? 0.0 : (centre - a).Dot(d) / len2;
    const CVector3d foot = a + d * m;
    const double D = (radius * radius - (centre - foot).Dot(centre - foot)) / (len2 == 0.0 ? 1.0 : len2);
    const double root = std::sqrt(std::max(0.0, D));
    // With the centre and a at the origin, radius 2 and b = (4,0,3), m is 0 and root 0.4, so X =
    // (1.6,0,1.2).
    double t = m + root;
    if (t < 0.0 || t > 1.0) t = m - root;
    const CVector3d X = a + d * t;
    if (X.z > centre.z) F = X;
    return false;
  }
  if (arcCentre->Position() == centre) return true;
  const auto tangents = CommonTangentPoints(N, centre, F, radius, r->Position(), arcCentre->Position(),
                                            s->Position(), Distance(arcCentre->Position(), r->Position()));
  F = tangents.first;
  extra = tangents.second;
  hasExtra = true;
  return false;
}

// Slides a three-point window along the pieces and replaces qualifying corners by an arc; returns
// how many were rounded.
int CLinkMovementConnect::RoundCorners(PiecePos first, PiecePos last, double radius) {
  if (PieceCount() == 2) return 0;
  const double cosMin = std::cos(settings_.minSmoothingAngle);
  const CSegment2d chord(XY(first->Position()), XY(last == End() ? Last()->Position() : last->Position()));
  const PiecePos end = CornerWalkEnd(last);
  PiecePos A = first, B, C;
  StartWindow(A, B, C);
  int count = 0;
  bool haveDirection = false;
  CVector2d direction;
  for (int64_t guard = 0; C != end && C != End() && guard < 100 * int64_t(PieceCount()) + 100; ++guard) {
    auto skip = [&] { AdvanceWindow(A, B, C, true); };
    const CVector3d a = A->Position(), b = B->Position(), c = C->Position();
    if (IsArcBetween(A, B) || IsArcBetween(B, C)) {
      skip();
      continue;
    }
    const double l1 = Distance(b, a), l2 = Distance(c, b);
    const double longer = std::max(l1, l2), shorter = std::min(l1, l2);
    if (longer == 0.0 || shorter / longer < 1e-4) {
      skip();
      continue;
    }
    const double cosine = (l1 == 0.0 || l2 == 0.0) ? -1.0 : (b - a).Dot(c - b) / (l1 * l2);
    // Passes turns smaller than the minimum angle: at 30 degrees the limit is 0.866, so a 20
    // degree turn (0.94) goes on and a 45 degree one (0.71) is skipped.
    if (!(cosine > cosMin)) {
      skip();
      continue;
    }
    HopArcPoints hop = HopArc(a, b, c, radius);
    const double t1 = chord.ProjectParameter(XY(hop.T1)), t2 = chord.ProjectParameter(XY(hop.T2));
    if (t1 < 0.0 || t1 > 1.0 || t2 < 0.0 || t2 > 1.0) {
      skip();
      continue;
    }
    const bool forwards = hop.T1 == b;
    PiecePos exit = End();
    CVector3d extra;
    bool hasExtra = false;
    const CVector3d N = forwards ? hop.T1 : hop.T2;
    // F refers into hop, so CircleExit changes the arc itself.
    CVector3d& F = forwards ? hop.T2 : hop.T1;
    const bool flag = CircleExit(B, forwards, N, F, hop.centre, radius, exit, extra, hasExtra);
    if (hop.T1 == hop.T2 || exit == End()) {
      skip();
      continue;
    }
    const CVector2d d = XY(hop.T2) - XY(hop.T1);
    // The first arc rounded sets the plan direction; later ones that run against it are skipped.
    if (!haveDirection) {
      if (!forwards && (XY(c) - XY(a)).Dot(d) < 0.0) {
        skip();
        continue;
      }
    } else if (d.Dot(direction) < 0.0) {
      skip();
      continue;
    }
    if (!forwards && flag) {
      skip();
      continue;
    }
    // Read before erasing, because the inserts below may reuse B's node.
    const int32_t selector = B->selector;
    PiecePos t2Node;
    if (forwards) {
      // Steps back onto the other arc's centre so that it survives the erase; extra, inserted in
      // front of it, becomes that arc's new start.
      if (!flag && hasExtra) --exit;
      ErasePieces(B, exit);
      InsertPiece(exit, PieceAt(hop.T1), PieceKind::Point, selector);
      InsertPiece(exit, PieceAt(hop.centre), PieceKind::ArcUp, selector);
      t2Node = InsertPiece(exit, PieceAt(hop.T2), PieceKind::Point, selector);
      if (!flag && hasExtra) InsertPiece(exit, PieceAt(extra), PieceKind::Point, selector);
    } else {
      const PiecePos after = NextPoint(B, false);
      ErasePieces(exit, std::next(B));
      if (hasExtra) InsertPiece(after, PieceAt(extra), PieceKind::Point, selector);
      InsertPiece(after, PieceAt(hop.T1), PieceKind::Point, selector);
      InsertPiece(after, PieceAt(hop.centre), PieceKind::ArcUp, selector);
      t2Node = InsertPiece(after, PieceAt(hop.T2), PieceKind::Point, selector);
    }
    if (!haveDirection) {
      direction = d;
      haveDirection = true;
    }
    ++count;
    // The next window starts at the new arc's end, as the old A, B and C may be erased.
    A = t2Node;
    StartWindow(A, B, C);
  }
  return count;
}
