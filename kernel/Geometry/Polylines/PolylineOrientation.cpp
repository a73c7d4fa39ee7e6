#include "Geometry/Polylines/PolylineOrientation.h"

#include <cmath>

namespace {

class COrientationWalk {
public:
  COrientationWalk(const CMsArrayView& store, CGridCCursor& cursor)
      : store_(store), cursor_(cursor), n_(cursor.count) {}

  int Count() const { return n_; }
  int Next(int i) const { return i == n_ - 2 ? 0 : i + 1; }
  int Prev(int i) const { return i == 0 ? n_ - 2 : i - 1; }
  bool IsCentre(int i) { return GridVal::IsPlanarArcCentre(cursor_.GetVertex(i)); }
  bool IsClockwiseCentre(int i) { return GridVal::Kind(cursor_.GetVertex(i)) == GridVal::kClockwiseCentre; }
  CVector2f Point(int i) { return store_.Get2d(GridVal::Index(cursor_.GetVertex(i))); }
  CVector2d PointD(int i) { return ToVector2d(Point(i)); }

private:
  const CMsArrayView& store_;
  CGridCCursor& cursor_;
  int n_;
};

double Length(const CVector2d& v) { return std::sqrt(v.Dot(v)); }
double Length(const CVector2f& v) { return std::sqrt(v.Dot(v)); }

}  // namespace

int PolylineOrientation(const CMsArrayView& store, CGridCCursor& cursor) {
  COrientationWalk walk(store, cursor);
  const int n = walk.Count();
  if (n < 3) return 2;
  int best = 0;
  CVector2f b = walk.Point(0);
  for (int i = 1; i <= n - 2; ++i) {
    if (walk.IsCentre(i)) ++i;  // arc centres are never candidates; look at the arc's end instead
    const CVector2f q = walk.Point(i);
    if (q.x < b.x || (q.x == b.x && q.y < b.y)) {
      best = i;
      b = q;
    }
  }
  return PolylineOrientationAt(store, cursor, best);
}

int PolylineOrientationAt(const CMsArrayView& store, CGridCCursor& cursor, int p) {
  COrientationWalk walk(store, cursor);
  const int n = walk.Count();
  if (n < 3) return 2;
  // Every step moves one neighbour; a walk longer than this can only come from a malformed polyline.
  int budget = 4 * n + 8;

  CVector2f r = walk.Point(p);
  int f = p;
  bool arcForward = false;
  CVector2f nPoint;
  do {
    f = walk.Next(f);
    arcForward = walk.IsCentre(f);
    if (arcForward) f = walk.Next(f);
    nPoint = walk.Point(f);
    if (f == p || --budget < 0) return 2;
  } while (nPoint == r);

  int b = p;
  bool arcBackward = false;
  bool met = false;
  CVector2f pPoint;
  do {
    b = walk.Prev(b);
    arcBackward = walk.IsCentre(b);
    // A well-formed polyline never starts with a centre; stepping round keeps a malformed one in range.
    if (arcBackward) b = walk.Prev(b);
    pPoint = walk.Point(b);
    if (--budget < 0) return 2;
    if (b == f) {
      // Two corners joined by an arc and a chord (a half disc): the arc alone can still tell the turn.
      if ((arcForward || arcBackward) && !(pPoint == r)) {
        met = true;
        break;
      }
      return 2;
    }
  } while (pPoint == r);

  // Where the other neighbour lies inside an arc's circle on its bulge side, the chord would give the wrong
  // turn; the arc decides there.
  if (arcForward) {
    const int c = walk.Prev(f);
    const bool clockwise = walk.IsClockwiseCentre(c);
    const CVector2d C = walk.PointD(c), S = walk.PointD(walk.Prev(c)), E = ToVector2d(nPoint), P = ToVector2d(pPoint);
    if (Length(C - P) <= Length(S - C)) {
      const double x = (E.x - S.x) * (P.y - S.y) - (E.y - S.y) * (P.x - S.x);
      if (clockwise && x >= 0) return -1;
      if (!clockwise && x <= 0) return 1;
    }
  }
  if (arcBackward) {
    const int c = walk.Next(b);
    const bool clockwise = walk.IsClockwiseCentre(c);
    const CVector2d C = walk.PointD(c), S = ToVector2d(pPoint), E = walk.PointD(walk.Next(c)), N = ToVector2d(nPoint);
    if (Length(C - N) <= Length(S - C)) {
      const double y = (S.x - E.x) * (N.y - E.y) - (S.y - E.y) * (N.x - E.x);
      if (clockwise && y <= 0) return -1;
      if (!clockwise && y >= 0) return 1;
    }
  }

  if (met) return 2;

  auto advance = [&]() {
    do {
      f = walk.Next(f);
      if (walk.IsCentre(f)) f = walk.Next(f);
      nPoint = walk.Point(f);
      if (f == b || --budget < 0) return false;
    } while (nPoint == r);
    return true;
  };
  auto retreat = [&]() {
    do {
      b = walk.Prev(b);
      if (walk.IsCentre(b)) b = walk.Prev(b);
      pPoint = walk.Point(b);
      if (f == b || --budget < 0) return false;
    } while (pPoint == r);
    return true;
  };

  for (;;) {
    const CVector2f u = UnitVector2f(nPoint - r), v = UnitVector2f(pPoint - r);
    const double d = v.Dot(PerpLeft(u));
    if (d > 0) return 1;
    if (d < 0) return -1;
    // Both neighbours on one line through r: move the nearer one on, so that r becomes a real corner.
    const double lN = Length(nPoint - r), lP = Length(pPoint - r);
    if (lP > lN) {
      r = nPoint;
      if (!advance()) return 2;
    } else if (lN > lP) {
      r = pPoint;
      if (!retreat()) return 2;
    } else {
      r = pPoint;
      if (!advance() || !retreat()) return 2;
    }
  }
}
