#include "Geometry/Polylines/PolygonChecks.h"

#include <algorithm>
#include <cmath>

#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"

namespace {

constexpr int kWarning = LogSeverity::Warning | LogSeverity::DiagnosticFlag;

float CrossF(const CVector2f& a, const CVector2f& b) { return a.x * b.y - a.y * b.x; }
float DotF(const CVector2f& a, const CVector2f& b) { return a.x * b.x + a.y * b.y; }
double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }

// Corner positions 0 .. count - 2 wrap around; the closing vertex repeats corner 0.
template <class Point>
int LowestLeftmost(int count, Point&& point) {
  int q = 0;
  auto best = point(0);
  for (int i = 1; i <= count - 2; ++i) {
    const auto p = point(i);
    if (p.x < best.x || (p.x == best.x && p.y < best.y)) {
      q = i;
      best = p;
    }
  }
  return q;
}

// Steps 2 to 5 of the orientation test at corner q; Point returns the corner's point as a vector type whose
// differences and cross product decide the turn.
template <class Point>
int TurnAtCorner(int count, int q, Point&& point) {
  const int corners = count - 1;
  if (corners < 1) return 2;
  auto forward = [&](int i) { return i == corners - 1 ? 0 : i + 1; };
  auto backward = [&](int i) { return i == 0 ? corners - 1 : i - 1; };
  const auto r = point(q);
  int n = q;
  do {
    n = forward(n);
    if (n == q) return 2;
  } while (point(n) == r);
  int p = q;
  do {
    p = backward(p);
    if (p == n) return 2;
  } while (point(p) == r);
  while (point(n) == point(p)) {  // a spike: look further on both sides
    do {
      n = forward(n);
      if (n == p) return 2;
    } while (point(n) == r);
    do {
      p = backward(p);
      if (p == n) return 2;
    } while (point(p) == r);
  }
  const auto a = point(n) - r;
  const auto b = point(p) - r;
  return double(a.x) * double(b.y) - double(a.y) * double(b.x) >= 0 ? 1 : -1;
}

struct CDoublePolygon {
  std::span<const CVector2d> points;
  CGridCCursor& cursor;
  CVector2d P(int i) { return points[static_cast<std::size_t>(GridVal::Index(cursor.GetVertex(i)))]; }
};

int CrossingsToTheRight(CDoublePolygon& poly, const CVector2d& x) {
  int crossings = 0;
  for (int i = 1; i < poly.cursor.count; ++i) {
    const CVector2d a = poly.P(i - 1), b = poly.P(i);
    if ((a.y <= x.y) == (b.y <= x.y)) continue;
    const double at = a.x == b.x ? a.x : a.x + (x.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (at > x.x) ++crossings;
  }
  return crossings;
}

WorkGridC PolygonFromWords(const std::vector<CGridVal>& words) {
  return WorkGridC(CGridValSpan{words.empty() ? nullptr : words.data(), static_cast<std::int32_t>(words.size())});
}

CVector2d Midpoint(const CVector2d& a, const CVector2d& b) { return a == b ? a : (a + b) / 2.0; }

void LogPoint(CLogFilePtr& line, const CVector2f& a, const CVector2f& b) {
  line.AppendFloat(a.x).AppendText(u",").AppendFloat(a.y).AppendText(u";").AppendFloat(b.x).AppendText(u",")
      .AppendFloat(b.y);
}

}  // namespace

bool SegmentsIntersect2f(const CVector2f& a, const CVector2f& b, const CVector2f& c, const CVector2f& d,
                         CVector2f& at) {
  const float den = CrossF(a - b, d - c);
  if (den != 0.0f) {
    const float t = CrossF(a - c, d - c) / den;
    const float u = CrossF(a - b, a - c) / den;
    if (!(t > 0.0f && t < 1.0f && u > 0.0f && u < 1.0f)) return false;
    at = a + (b - a) * t;
    return true;
  }
  if (CrossF(b - a, c - a) != 0.0f) return false;  // parallel lines
  const float l = DotF(b - a, b - a);
  const float cp = DotF(c - a, b - a), dp = DotF(d - a, b - a);
  if (cp >= l && cp >= 0 && dp >= l && dp >= 0) return false;      // both beyond B
  if (!(cp > l || cp > 0 || dp > l || dp > 0)) return false;       // both at or before A
  const float lo = std::min(cp, dp), hi = std::max(cp, dp);
  at = (lo <= 0 && 0 <= hi) ? a : (lo <= l && l <= hi) ? b : c;
  return true;
}

int PolygonOrientation(const CMsArrayView& store, CGridCCursor& cursor) {
  auto point = [&](int i) { return store.Get2d(GridVal::Index(cursor.GetVertex(i))); };
  if (cursor.count < 2) return 2;
  return TurnAtCorner(cursor.count, LowestLeftmost(cursor.count, point), point);
}

int CheckPoly(const CMsArrayView& store, CGridCCursor& cursor) {
  auto point = [&](int i) { return store.Get2d(GridVal::Index(cursor.GetVertex(i))); };
  const int m = cursor.count - 1;
  int fault = 0;
  if (m < 0 || !(point(m) == point(0))) {
    fault = 1;
  } else if (m > 0) {
    for (int i = 0; i < m && fault == 0; ++i) {
      const CVector2f a = point(i), b = point(i + 1);
      if (a == b) {
        fault = 3;
        break;
      }
      const int j0 = i == m - 1 ? 1 : 0;  // the last edge ends where edge 0 starts
      for (int j = j0; j <= i - 2; ++j) {
        const CVector2f c = point(j), d = point(j + 1);
        CVector2f at;
        if (!SegmentsIntersect2f(a, b, c, d, at)) continue;
        CLogFilePtr(kWarning).AppendText(u"Self-crossing at ").AppendInt(i).AppendText(u", ").AppendInt(j);
        {
          CLogFilePtr line(kWarning);
          line.AppendText(u"  line0: ");
          LogPoint(line, a, b);
        }
        {
          CLogFilePtr line(kWarning);
          line.AppendText(u"  line1: ");
          LogPoint(line, c, d);
        }
        fault = 2;
        break;
      }
    }
  }
  if (fault != 0) {
    CLogFilePtr(kWarning).AppendText(u"Invalid CheckPoly returned ").AppendInt(fault);
    return 0;
  }
  return PolygonOrientation(store, cursor);
}

int VertexOrientation(std::span<const CVector2d> points, CGridCCursor& cursor, int q) {
  CDoublePolygon poly{points, cursor};
  return TurnAtCorner(cursor.count, q, [&](int i) { return poly.P(i); });
}

int RobustPolygonOrientation(std::span<const CVector2d> points, CGridCCursor& cursor) {
  CDoublePolygon poly{points, cursor};
  if (cursor.count < 2) return -2;
  const int q = LowestLeftmost(cursor.count, [&](int i) { return poly.P(i); });
  const int c = VertexOrientation(points, cursor, q);
  const CVector2d x = InteriorPointNearLongestEdge(points, cursor, c);
  return CrossingsToTheRight(poly, x) % 2 == 1 ? c : -c;
}

bool PointInPolygon(std::span<const CVector2d> points, const std::vector<CGridVal>& words, const CVector2d& point) {
  const WorkGridC polygon = PolygonFromWords(words);
  CGridCCursor cursor(polygon);
  CDoublePolygon poly{points, cursor};
  return CrossingsToTheRight(poly, point) % 2 == 1;
}

CVector2d InteriorPointNearLongestEdge(std::span<const CVector2d> points, CGridCCursor& cursor, int side) {
  CDoublePolygon poly{points, cursor};
  const int count = cursor.count;
  if (count < 2) return count == 1 ? poly.P(0) : CVector2d();
  int longest = 1;
  double longestSquared = -1.0;
  for (int i = 1; i < count; ++i) {
    const CVector2d e = poly.P(i) - poly.P(i - 1);
    if (e.Dot(e) > longestSquared) {
      longestSquared = e.Dot(e);
      longest = i;
    }
  }
  const CVector2d a = poly.P(longest - 1), b = poly.P(longest);
  const CVector2d m = Midpoint(a, b);
  double r2 = INFINITY;
  for (int j = 1; j < count; ++j) {
    const CVector2d v = poly.P(j) - m;
    r2 = std::min(r2, v.Dot(v));
    if (j == longest) continue;
    const CVector2d s = poly.P(j - 1), e = poly.P(j) - s;
    const double ls = e.Dot(e);
    if (ls == 0.0) continue;
    const double t = (m - s).Dot(e) / ls;
    if (t > 0.0 && t < 1.0) {
      const CVector2d foot = s + e * t - m;
      r2 = std::min(r2, foot.Dot(foot));
    }
  }
  return m + PerpLeft(UnitVector2d(b - a)) * (side * (std::sqrt(r2) / 2.0));
}

CVector2d InteriorPointNearLongestEdge(std::span<const CVector2d> points, const std::vector<CGridVal>& words,
                                       int side) {
  const WorkGridC polygon = PolygonFromWords(words);
  CGridCCursor cursor(polygon);
  return InteriorPointNearLongestEdge(points, cursor, side);
}

CVector2d InteriorPointNearConvexVertex(std::span<const CVector2d> points, CGridCCursor& cursor, int orientation) {
  CDoublePolygon poly{points, cursor};
  const int corners = cursor.count - 1;
  if (corners < 1) return cursor.count == 1 ? poly.P(0) : CVector2d();
  auto prevOf = [&](int c) { return c == 0 ? corners - 1 : c - 1; };
  int best = 0;
  double bestG = -1.0;
  for (int c = 0; c < corners; ++c) {
    const CVector2d pp = poly.P(prevOf(c)), pc = poly.P(c), pn = poly.P(c + 1);
    const double g = (pn - pc).Dot(PerpRight(pc - pp));
    const bool convex = orientation == 1 ? g < 0 : g > 0;
    if (convex && std::fabs(g) >= bestG) {
      bestG = std::fabs(g);
      best = c;
    }
  }
  const int pIndex = prevOf(best), nIndex = best + 1;
  const CVector2d pp = poly.P(pIndex), pc = poly.P(best), pn = poly.P(nIndex);
  const CVector2d chord = pn - pp;
  const double hc = Cross(chord, pc - pp);
  const double sideAtN = Cross(pc - pp, pn - pp), sideAtP = Cross(pn - pc, pp - pc);
  int found = -1;
  double foundDistance = 0.0;
  for (int k = 0; k < corners; ++k) {
    if (k == best || k == pIndex || k == (nIndex == corners ? 0 : nIndex)) continue;
    const CVector2d x = poly.P(k);
    const double h = Cross(chord, x - pp);
    if (!(h * hc > 0.0) || std::fabs(h) > std::fabs(hc)) continue;
    if (Cross(pc - pp, x - pp) * sideAtN < 0.0 || Cross(pn - pc, x - pc) * sideAtP < 0.0) continue;
    if (found < 0 || std::fabs(h) > foundDistance) {
      found = k;
      foundDistance = std::fabs(h);
    }
  }
  if (found >= 0) return Midpoint(pc, poly.P(found));
  return Midpoint(pc, Midpoint(pp, pn));
}
