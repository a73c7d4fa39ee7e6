/*
 * Models a rotating cutter as a flat, a corner arc and a table of (radius, height) points for the
 * profile above them, and answers which height belongs to a radius and the reverse. The
 * construction paths set the radii and the outline first and then run BuildProfileTable, which
 * reduces the outline to its outer envelope. The queries bisect that table, so they rely on radii
 * and heights that do not decrease along it; index 0 stands for the flat and corner, which are
 * computed exactly. SetFlatBulge reads the finished table and so comes last.
 */
#include "Geometry/Curves/CutterShape.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Interpolation.h"
#include "Geometry/PolynomialRoots.h"
#include "Runtime/NumericHelpers.h"

namespace {

// The single-precision thresholds of the joint closing, at their widened values.
constexpr double kConvexTurn = static_cast<double>(0.01f);
// In multiples of the offset distance. A joint turning by an angle needs a mitre of tan(angle /
// 2), so a right angle needs 1 and stays sharp, while 120 degrees needs 1.73 and is bevelled.
constexpr double kMitreLimit = static_cast<double>(1.1f);

// The comparisons are exact, so radii that differ by rounding count as corner radiused. The zero
// test comes first: two zero radii make a flat cutter.
int32_t KindFromRadii(double radius, double cornerRadius) {
  if (cornerRadius == 0.0) return CCutterShape::Flat;
  if (cornerRadius == radius) return CCutterShape::Ball;
  return CCutterShape::CornerRadiused;
}

// An outline that is empty or starts with a vertical segment has no flank, hence 0.
// BuildProfileTable can later lower a 2 to 1.
int32_t ProfileKindOf(std::span<const CutterProfileSegment> outline, int32_t bodyState) {
  if (outline.empty() || outline[0].start.x == outline[0].end.x) return 0;
  return bodyState == -1 ? 2 : 1;
}

double NonZero(double divisor) { return divisor == 0.0 ? 1.0 : divisor; }

// A zero-length segment gives the zero vector, so its joint shows no turn and is left alone.
CVector2d UnitDirection(const CutterProfileSegment& s) {
  const CVector2d d = s.end - s.start;
  return d / NonZero(std::sqrt(d.Dot(d)));
}

// The first index in [lo, hi) whose value passes `above`, hi when none; the values are non-decreasing.
template <class Above>
int32_t Bisect(int32_t lo, int32_t hi, Above above) {
  // `above` is not tried at hi itself. The table searches pass n - 1 there after checking that the
  // last point qualifies.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (above(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

}  // namespace

CCutterShape::CCutterShape(double radius_, double cornerRadius_)
    : radius(radius_), cornerRadius(cornerRadius_), kind(KindFromRadii(radius_, cornerRadius_)),
      flatRadius(radius_ - cornerRadius_) {
  BuildProfileTable();
}

CCutterShape CCutterShape::ConstructWithProfile(double radius, double cornerRadius,
                                                std::span<const CutterProfileSegment> outline,
                                                int32_t cuttingSegmentCount, int32_t bodyState) {
  CCutterShape shape;
  shape.radius = radius;
  shape.cornerRadius = cornerRadius;
  shape.kind = KindFromRadii(radius, cornerRadius);
  shape.flatRadius = radius - cornerRadius;
  shape.cuttingSegmentCount = cuttingSegmentCount;
  shape.profileSegments.assign(outline.begin(), outline.end());
  shape.profileKind = ProfileKindOf(outline, bodyState);
  shape.BuildProfileTable();
  return shape;
}

// The radii keep their defaults; the kind makes the table start on the axis and take in heights
// from 0 up.
CCutterShape CCutterShape::ConstructProfileOnly(std::span<const CutterProfileSegment> outline,
                                                int32_t cuttingSegmentCount, int32_t bodyState) {
  CCutterShape shape;
  shape.kind = ProfileDefined;
  shape.cuttingSegmentCount = cuttingSegmentCount;
  shape.profileSegments.assign(outline.begin(), outline.end());
  shape.profileKind = ProfileKindOf(outline, bodyState);
  shape.BuildProfileTable();
  return shape;
}

CCutterShape CCutterShape::ConstructZeroProfile() {
  CCutterShape shape;
  shape.kind = ProfileDefined;
  // Even without an outline the table gets one point, which the queries need because they read its
  // first or last entry unchecked.
  shape.BuildProfileTable();
  return shape;
}

// Thickness widens the corner and the radius alike, while radial growth widens the flat. Radius 10
// with corner 2 and thickness 1 gives 11 and 3, so the flat stays at 8.
CCutterShape CCutterShape::ConstructOffset(const CCutterShape& base, double nonCuttingClearance, double thickness,
                                           double radialGrowth) {
  const double b = thickness, c = radialGrowth;
  CCutterShape shape;
  if (base.kind == ProfileDefined) {
    shape.kind = ProfileDefined;
  } else if (c < 0.0 && b == 0.0 && c == -base.flatRadius) {
    // The flat shrinks away entirely: what is left is the corner's ball.
    shape.radius = shape.cornerRadius = base.cornerRadius;
    shape.kind = Ball;
  } else {
    shape.cornerRadius = base.cornerRadius + b;
    shape.radius = base.radius + b + c;
    // Without radial growth the flat is copied, since subtracting the new radii could change its
    // last digits.
    shape.flatRadius = c == 0.0 ? base.flatRadius : shape.radius - shape.cornerRadius;
    shape.kind = KindFromRadii(shape.radius, shape.cornerRadius);
  }
  shape.cuttingSegmentCount = base.cuttingSegmentCount;
  shape.profileKind = base.profileKind;

  const auto& from = base.profileSegments;
  const size_t count = from.size();
  // Segments past the cutting count get the clearance on top of the thickness.
  auto distanceOf = [&](size_t i) {
    return static_cast<int64_t>(i) < base.cuttingSegmentCount ? b : nonCuttingClearance + b;
  };
  std::vector<CutterProfileSegment>& to = shape.profileSegments;
  to.reserve(count);
  CVector2d previousMove;
  for (size_t i = 0; i < count; ++i) {
    const CutterProfileSegment& s = from[i];
    const double d = distanceOf(i);
    const CVector2d dir = s.end - s.start;
    const double len = std::sqrt(dir.Dot(dir));
    // Vertical and degenerate segments move straight outward.
    const CVector2d o = (len != 0.0 && dir.x != 0.0) ? CVector2d(dir.y, -dir.x) * (d / len) : CVector2d(d, 0.0);
    const CVector2d move(o.x + c, o.y + b);  // heights rise by b: the tip stays at 0
    CutterProfileSegment moved{s.start + move, s.end + move};
    if (i == 0) {
      // A wall that starts at the top of the corner is pinned to the new corner's exact top, which
      // a rounded sum might miss.
      if (s.start.x == s.end.x && base.kind != ProfileDefined && s.start == CVector2d(base.radius, base.cornerRadius))
        moved.start = CVector2d(shape.radius, shape.cornerRadius);
    } else if (move == previousMove && s.start == from[i - 1].end) {
      moved.start = to[i - 1].end;  // no gap from rounding
    }
    // Vertical and horizontal segments must stay exactly so, because the table tests their
    // coordinates for equality.
    if (s.start.x == s.end.x) moved.end.x = moved.start.x;
    if (s.start.y == s.end.y) moved.end.y = moved.start.y;
    to.push_back(moved);
    previousMove = move;
  }

  // Close the convex joints that the offset opened; concave ones overlap and the table drops what is inside.
  for (size_t i = 0; i < count; ++i) {
    const double d = distanceOf(i);
    if (!(d > 0.0)) continue;
    const CVector2d t = UnitDirection(from[i]);
    // Joined to the next segment only if both moved by the same distance and touched before.
    // Otherwise the segment is closed against a vertical line through its offset end.
    const bool realNext = i + 1 < count && distanceOf(i + 1) == d && from[i].end == from[i + 1].start;
    const CVector2d N = realNext ? UnitDirection(from[i + 1]) : CVector2d(0.0, 1.0);
    const CVector2d Q = realNext ? to[i + 1].start : CVector2d(from[i].end.x + d + c, from[i].end.y + b);
    const double turn = t.x * N.y - t.y * N.x;
    if (turn <= kConvexTurn) continue;
    const CVector2d E = to[i].end;
    // Distance from the joint's corner back to Q along N. Both sides moved by the same distance,
    // so the same length leads from E along t: for offset 1 and a right angle it is 1.
    double R = ((Q.y - E.y) * t.x - (Q.x - E.x) * t.y) / turn;
    const double limit = kMitreLimit * d;
    if (R > limit) {
      const CVector2d bevelStart = E + t * limit;
      const CVector2d bevelEnd = Q - N * limit;
      to[i].end = bevelStart;
      if (realNext) to[i + 1].start = bevelEnd;
      // The bevel goes behind the moved segments, out of outline order. That keeps the indices
      // shared with `from` valid, and the table sorts its input anyway.
      to.push_back({bevelStart, bevelEnd});
    } else {
      R = std::max(R, 0.0);
      CVector2d X = E + t * R;
      // On an axis-parallel next segment the coordinate is copied, so that the segment stays
      // exactly vertical or horizontal.
      if (N.x == 0.0) X.x = Q.x;
      if (N.y == 0.0) X.y = Q.y;
      to[i].end = X;
      if (realNext) to[i + 1].start = X;
    }
  }
  shape.BuildProfileTable();
  return shape;
}

void CCutterShape::BuildProfileTable() {
  // A rebuild drops the bulge, so SetFlatBulge has to be called again afterwards.
  bulgeDepth = 0.0;
  const auto& outline = profileSegments;
  std::vector<CVector2d>& table = profileTable;
  table.clear();
  if (kind == ProfileDefined && !outline.empty()) table.push_back({0.0, outline[0].start.y});
  else if (!outline.empty() && outline[0].start.x != outline[0].end.x) table = {outline[0].start, outline[0].end};
  else if (outline.empty()) table.push_back({radius, cornerRadius});
  else table.push_back(outline[0].start);

  // Only what rises outward above the corner height enters the table; the rest shrinks to its outer point.
  const double rc = kind == ProfileDefined ? 0.0 : cornerRadius;
  std::vector<CutterProfileSegment> work;
  // Without a profile-only kind the first segment has already seeded the table and is skipped.
  for (size_t i = kind == ProfileDefined ? 0 : 1; i < outline.size(); ++i) {
    const CVector2d s = outline[i].start, e = outline[i].end;
    if (s.y != e.y && s.x < e.x && e.y > rc) {
      if (s.y >= rc) {
        work.push_back({s, e});
      } else {
        // Cuts off the part below the corner height. From (5, 0) to (9, 4) with a corner of 1, t
        // is 0.25 and the segment starts at (6, 1).
        const double t = (rc - s.y) / (e.y - s.y);
        work.push_back({{LerpScalar(t, s.x, e.x), rc}, e});
      }
    } else {
      const CVector2d p(s.x < e.x ? e.x : s.x, s.y < rc ? rc : s.y);
      work.push_back({p, p});
    }
  }
  // Consumed from the back: lowest start first.
  std::sort(work.begin(), work.end(), [](const CutterProfileSegment& a, const CutterProfileSegment& b) {
    // Popping from the back therefore takes the lowest start first and, among equal heights, the
    // widest one.
    if (a.start.y != b.start.y) return a.start.y > b.start.y;
    return a.start.x < b.start.x;
  });
  // The point on the axis drops to the lowest start, so that the table begins at the profile's
  // lowest height.
  if (kind == ProfileDefined && !work.empty() && work.back().start.y < table[0].y) table[0].y = work.back().start.y;

  auto last = [&]() -> CVector2d& { return table.back(); };
  auto beforeLast = [&]() -> CVector2d& { return table.size() >= 2 ? table[table.size() - 2] : table.back(); };
  while (!work.empty()) {
    CutterProfileSegment S = work.back();
    work.pop_back();
    // Table points above the segment's start come back as work after it.
    while (table.size() >= 2 && S.start.y < beforeLast().y) {
      // The upper table segments go on first and the lower ones on top, which keeps the stack in
      // height order.
      work.push_back({beforeLast(), last()});
      table.pop_back();
    }
    const double x0 = S.start.x, y0 = S.start.y, x1 = S.end.x, y1 = S.end.y;
    if (y0 < last().y) {
      const CVector2d P = beforeLast(), L = last();
      const double t = (y0 - P.y) / NonZero(L.y - P.y);
      // The table's own radius at the start height of S.
      const double rx = LerpScalar(t, P.x, L.x);
      if (rx < x0) {
        // S sticks out at its start: the table turns out to it at its start height.
        table.pop_back();
        table.push_back({rx, y0});
        table.push_back({x0, y0});
        if (y0 < y1) table.push_back({x1, y1});
        // The displaced table segment is examined again below, as it may come out further up. With
        // (0, 0)-(10, 10) in the table and S from (8, 4) to (9, 8), the table becomes (0, 0), (4,
        // 4), (8, 4), (9, 8), and then (9, 9) and (10, 10) follow.
        S = {P, L};
      } else if (y1 > y0) {
        const double t1 = (y1 - P.y) / NonZero(L.y - P.y);
        const double rx1 = (1.0 - t1) * P.x + t1 * L.x;
        if (rx1 < x1) {
          // S leaves the table's line before its end: cut the line where they cross.
          const double u = (rx - x0) / ((rx - x0) + (x1 - rx1));
          const double v = t == t1 ? t : (1.0 - u) * t + u * t1;
          // From 1 on the crossing lies beyond the table's last point, and the steps below attach
          // S instead.
          if (v < 1.0) {
            table.pop_back();
            const double w = std::max(v, 0.0);
            table.push_back(P == L ? P : P * (1.0 - w) + L * w);
            table.push_back({x1, y1});
            S = {P, L};
          }
        }
      }
    }
    const double sx0 = S.start.x, sy0 = S.start.y, sx1 = S.end.x, sy1 = S.end.y;
    const CVector2d L = last();
    if (sx1 <= L.x) continue;  // hidden inside the table
    if (sx0 > L.x) {
      // The envelope climbs at the old radius and then steps outward. At equal height a horizontal
      // last piece is lengthened instead, by dropping its end point.
      if (sy0 > L.y) table.push_back({L.x, sy0});
      else if (table.size() >= 2 && beforeLast().y == L.y) table.pop_back();
      table.push_back({sx0, sy0});
      if (sx1 > sx0) table.push_back({sx1, sy1});
    } else {
      // S begins within the table's radius, so the part beyond that radius is added, with a
      // vertical step if it lies higher there.
      const double t = (L.x - sx0) / NonZero(sx1 - sx0);
      const double y = LerpScalar(t, sy0, sy1);
      if (y > L.y) table.push_back({L.x, y});
      table.push_back({sx1, sy1});
    }
  }

  if (profileKind != 0) {
    flankStart = table[0];
    flankEnd = table.size() >= 2 ? table[1] : table[0];
    flankExtent = flankEnd - flankStart;
    // Kind 2 holds only while the first outline segment survives in the table with its exact end.
    if (profileKind == 2 && (outline.empty() || !(outline[0].end == flankEnd))) profileKind = 1;
  } else {
    flankStart = flankEnd = table[0];
    flankExtent = {0.0, 0.0};
  }
}

// Squared radii are compared, which spares the caller a root. The result is the first point at or
// beyond the radius, or n past the last one.
int32_t CCutterShape::LowerIndexAtRadiusSquared(double d2) const {
  const int32_t n = static_cast<int32_t>(profileTable.size());
  const int32_t start = SearchStart();
  if (start >= n || d2 > profileTable[n - 1].x * profileTable[n - 1].x) return n;
  if (!(d2 > profileTable[start].x * profileTable[start].x)) return start;
  return Bisect(start + 1, n - 1, [&](int32_t i) { return profileTable[i].x * profileTable[i].x >= d2; });
}

// Differs from the lower search at an exact match, which it passes over. For radii 5, 5, 8
// searched from index 0 at 25, the lower search gives 0 and this one 2.
int32_t CCutterShape::UpperIndexAtRadiusSquared(double d2) const {
  const int32_t n = static_cast<int32_t>(profileTable.size());
  const int32_t start = SearchStart();
  if (start >= n || d2 >= profileTable[n - 1].x * profileTable[n - 1].x) return n;
  if (!(d2 >= profileTable[start].x * profileTable[start].x)) return start;
  return Bisect(start + 1, n - 1, [&](int32_t i) { return profileTable[i].x * profileTable[i].x > d2; });
}

double CCutterShape::HeightAtRadiusSquared(double d2) const {
  if (d2 == 0.0) return 0.0;
  const int32_t n = static_cast<int32_t>(profileTable.size());
  const int32_t i = LowerIndexAtRadiusSquared(d2);
  if (i == n) return profileTable[n - 1].y;
  if (i == 0) {
    double q = d2;
    // A ball's corner centre lies on the axis, so d2 serves directly. Otherwise the distance is
    // taken from the flat's edge: radius 10 with corner 2 has height 2 - sqrt(3) = 0.27 at radius
    // 9.
    if (kind != Ball) {
      if (d2 <= flatRadius * flatRadius) return 0.0;
      const double across = std::sqrt(d2) - flatRadius;
      q = across * across;
    }
    return cornerRadius - SafeSqrt(cornerRadius * cornerRadius - q);
  }
  const CVector2d& A = profileTable[i - 1];
  const CVector2d& B = profileTable[i];
  if (A.y == B.y) return A.y;
  return LerpScalar((std::sqrt(d2) - A.x) / NonZero(B.x - A.x), A.y, B.y);
}

int32_t CCutterShape::UpperIndexAtHeight(double h) const {
  const int32_t n = static_cast<int32_t>(profileTable.size());
  if (h >= profileTable[n - 1].y) return n;
  if (h < profileTable[0].y) return 0;
  return Bisect(1, n - 1, [&](int32_t i) { return profileTable[i].y > h; });
}

double CCutterShape::RadiusAtHeight(double h, int32_t index) const {
  const int32_t n = static_cast<int32_t>(profileTable.size());
  // An index of -1 asks for the search; a caller that already knows the index can pass it.
  const int32_t i = index == -1 ? UpperIndexAtHeight(h) : index;
  if (i == n) return profileTable[n - 1].x;
  if (i == 0) {
    if (h <= 0.0) return flatRadius;
    // Solves the corner arc for the radius. With corner 2 and flat 8, height 1 gives 8 + sqrt(3) =
    // 9.73.
    const double q = std::max(cornerRadius - h, 0.0);
    return flatRadius + SafeSqrt(cornerRadius * cornerRadius - q * q);
  }
  const CVector2d& A = profileTable[i - 1];
  const CVector2d& B = profileTable[i];
  if (A.y == B.y) return A.x;
  // The clamp keeps the result on the segment even if a passed index does not match the height.
  return LerpScalar((std::clamp(h, A.y, B.y) - A.y) / (B.y - A.y), A.x, B.x);
}

CVector3d CCutterShape::ContactOffsetForNormal(const CVector3d& n) const {
  const double length = std::sqrt(n.Dot(n));
  if (length == 0.0) return {0.0, 0.0, 0.0};
  // The offset runs along n from the point on the axis at the height of the corner's centre; n
  // need not be of unit length.
  CVector3d offset = n * (cornerRadius / length);
  if (flatRadius != 0.0) {
    const double horizontal = std::sqrt(n.x * n.x + n.y * n.y);
    // A vertical normal touches the whole flat, so no side is preferred and the offset stays on
    // the axis.
    if (horizontal != 0.0) {
      offset.x += flatRadius * n.x / horizontal;
      offset.y += flatRadius * n.y / horizontal;
    }
  }
  return offset;
}

bool CCutterShape::HasProfileBeyondCorner() const {
  if (profileTable.size() <= 1) return false;
  // Two points at the same radius are just a vertical wall.
  return !(profileTable.size() == 2 && profileTable[0].x == profileTable[1].x);
}

void CCutterShape::SetFlatBulge(double s) {
  if (s == 0.0 || kind == Ball) return;
  const double R0 = profileTable[0].x;
  bulgeRadius = R0;
  bulgeFactor = s;
  if (kind != CornerRadiused) {
    bulgeJoinRadius = R0;
    // Without a corner arc there is no touching point, and -1 marks that no slope applies.
    bulgeJoinSlope = -1.0;
    bulgeCentreHeight = 0.0;
    bulgeDepth = s * R0;
    return;
  }
  // Where the ellipsoid z = C - s sqrt(R0^2 - x^2) touches the corner arc.
  const double rc = cornerRadius, rf = flatRadius, f = 1.0 - s * s;
  // Equating the slopes of ellipsoid and corner arc and squaring gives this quartic in the joining
  // radius x.
  const CQuarticRootPairs pairs = FactorQuartic(f, -2.0 * f * rf, s * s * (rc * rc - rf * rf) - R0 * R0 + rf * rf,
                                                2.0 * R0 * R0 * rf, -rf * rf * R0 * R0);
  // Squaring can add roots that are no contact, so the one nearest the middle of the corner's
  // radial span is taken.
  const double middle = rf == R0 ? rf : (rf + R0) / 2.0;
  bool found = false;
  double x = 0.0;
  for (const CRootPair& pair : {pairs.first, pairs.second}) {
    if (pair.discriminant < 0.0) continue;
    const double root = std::sqrt(pair.discriminant);
    for (const double candidate : {pair.centre + root, pair.centre - root}) {
      if (!found || std::fabs(candidate - middle) < std::fabs(x - middle)) x = candidate;
      found = true;
    }
  }
  if (!found) return;
  bulgeJoinRadius = x;
  // The joint must lie inside the corner's span by a thousandth of the corner radius at both ends.
  // Otherwise the slope, centre height and depth keep their earlier values.
  if (!(rf + 0.001 * rc < x && x < R0 - 0.001 * rc)) return;
  const double w = SafeSqrt(R0 * R0 - x * x);
  bulgeJoinSlope = x * s / w;
  // The arc's height at x plus the ellipsoid's drop there, so that both surfaces pass through the
  // joint.
  bulgeCentreHeight = (rc - SafeSqrt(rc * rc - (x - rf) * (x - rf))) + s * w;
  // The ellipsoid is lowest on the axis, at minus this depth.
  bulgeDepth = s * R0 - bulgeCentreHeight;
}
