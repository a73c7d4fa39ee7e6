#include "Machining/CutterQueries/DropCutterQuery.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Geometry/CurvedTriangle.h"
#include "Geometry/PolynomialRoots.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/NumericHelpers.h"
#include "Tessellation/Evaluators/EvaTessArea.h"

namespace {

constexpr double kShoveMargin = static_cast<double>(0.1f);

CVector3d Widen(const CVector3f& p) { return {p.x, p.y, p.z}; }

double NonZero(double divisor) { return divisor == 0.0 ? 1.0 : divisor; }

CVector3d Normalised(const CVector3d& v) { return v / NonZero(std::sqrt(v.Dot(v))); }

double Square(double v) { return v * v; }

// Squared plan distance from the origin to the segment a-b of plan offsets; a zero-length one is its first end.
double SegmentDistanceSquared(const CVector2d& a, const CVector2d& b) {
  const CVector2d e = b - a;
  const double g = e.Dot(e);
  if (g == 0.0) return a.Dot(a);
  const double t = std::clamp(-a.Dot(e) / g, 0.0, 1.0);
  const CVector2d p = a + e * t;
  return p.Dot(p);
}

}  // namespace

CDropCutterQuery::CDropCutterQuery(double x_, double y_, double z_, const CCutterShape& cutter_)
    : x(x_), y(y_), z(z_), contactPoint(x_, y_, z_), cutter(&cutter_) {}

double CDropCutterQuery::ReachHeight(double d2) const {
  const double reach = cutter->profileTable.back().x;
  if (d2 > reach * reach) return -1.0;
  return cutter->HeightAtRadiusSquared(d2);
}

bool CDropCutterQuery::BoxCanRaise(const CBox3f& box) const {
  if (box.IsEmpty()) return true;
  const double dx = x < box.xmin ? box.xmin - x : x > box.xmax ? x - box.xmax : 0.0;
  const double dy = y < box.ymin ? box.ymin - y : y > box.ymax ? y - box.ymax : 0.0;
  const double reach = cutter->profileTable.back().x;
  if (dx > reach || dy > reach) return false;
  return !(z - cutter->bulgeDepth > box.zmax);
}

bool CDropCutterQuery::RaiseTo(double h, bool bulge) {
  if (!(h > z)) return false;
  z = h;
  onBulge = bulge;
  return true;
}

void CDropCutterQuery::SetContact(const CVector3d& point, const CVector3d& normal, int32_t segment, bool corner) {
  contactPoint = point;
  contactNormal = normal;
  profileSegment = segment;
  onCornerArc = corner;
}

void CDropCutterQuery::Raise(double h, const CVector3d& point, const CVector3d& normal, int32_t segment, bool corner,
                             bool bulge) {
  if (!(h > z)) return;
  z = h;
  contactPoint = point;
  contactNormal = normal;
  profileSegment = segment;
  onCornerArc = corner;
  onBulge = bulge;
}

int32_t CDropCutterQuery::StartIndex(int32_t i, bool tableOnly) const {
  return tableOnly && i == 0 && cutter->profileTable.size() >= 2 ? 1 : i;
}

void CDropCutterQuery::DropOnVertex(const CVector3f& p, bool forSmoothing, bool inclusive) {
  const CCutterShape& s = *cutter;
  const auto& T = s.profileTable;
  const int32_t n = static_cast<int32_t>(T.size());
  const CVector3d P = Widen(p);
  const double ax = P.x - x, ay = P.y - y;
  const double d2 = ax * ax + ay * ay;
  if (BallClears(P.z, d2)) return;
  const int32_t i = inclusive ? s.UpperIndexAtRadiusSquared(d2) : s.LowerIndexAtRadiusSquared(d2);
  if (i == n) return;
  if (i >= 1) {
    const CVector2d& A = T[i - 1];
    const CVector2d& B = T[i];
    const double d = std::sqrt(d2);
    const double t = (d - A.x) / NonZero(B.x - A.x);
    const double h = A.y == B.y ? A.y : A.y * (1.0 - t) + B.y * t;
    const double len = NonZero(std::hypot(B.x - A.x, B.y - A.y));
    const double tr = (B.x - A.x) / len, tv = (B.y - A.y) / len;
    // On the axis the piece has no plan direction: the normal keeps none either.
    const CVector3d normal = d == 0.0 ? CVector3d(0.0, 0.0, 1.0) : CVector3d(-tv * ax / d, -tv * ay / d, tr);
    Raise(P.z - h, P, normal, i, false, false);
    return;
  }
  if (forSmoothing != smoothing) return;
  const double c = s.cornerRadius, f = s.flatRadius;
  if (s.bulgeDepth != 0.0 && (s.kind == CCutterShape::Flat || d2 <= Square(s.bulgeJoinRadius))) {
    const double b = s.bulgeFactor;
    const double e = SafeSqrt(Square(s.bulgeRadius) - d2);
    Raise(P.z + b * e - s.bulgeCentreHeight, P, Normalised({-ax, -ay, e / b}), 0, false, true);
    return;
  }
  if (s.kind == CCutterShape::Flat || (s.kind == CCutterShape::CornerRadiused && d2 <= f * f)) {
    Raise(P.z, P, {0.0, 0.0, 1.0}, 0, false, false);
    return;
  }
  const bool ball = s.kind == CCutterShape::Ball;
  // c^2 - (d - f)^2 as w (2c - w) with w = R - d: f + c may round away from R, which the root magnifies at the rim.
  const double w = ball ? 0.0 : s.radius - std::sqrt(d2);
  const double root = ball ? SafeSqrt(c * c - d2) : SafeSqrt(w * (2.0 * c - w));
  const double h = std::max(c - root, 0.0);
  const double k = ball ? -1.0 : f / std::sqrt(d2) - 1.0;
  Raise(P.z - h, P, {ax * k / c, ay * k / c, root / c}, 0, true, false);
}

void CDropCutterQuery::DropOnEdge(const CVector3f& p, const CVector3f& q, bool tableOnly) {
  const CCutterShape& s = *cutter;
  const auto& T = s.profileTable;
  const int32_t n = static_cast<int32_t>(T.size());
  // A is the lower end, so the contact lies uphill of the point nearest the axis.
  const bool pFirst = p.z < q.z || (p.z == q.z && p.y <= q.y);
  const CVector3d A = Widen(pFirst ? p : q), B = Widen(pFirst ? q : p);
  const CVector3d E = B - A;
  const double g = E.x * E.x + E.y * E.y;
  if (g == 0.0) return;  // a vertical edge belongs to its vertices
  const CVector2d a(A.x - x, A.y - y), aB(B.x - x, B.y - y);
  const double t0 = -(E.x * a.x + E.y * a.y) / g;
  const CVector2d m = a + CVector2d(E.x, E.y) * t0;
  const double o = m.Dot(m);
  const bool nearestInside = 0.0 <= t0 && t0 <= 1.0;
  const double segmentD2 = nearestInside ? o : t0 < 0.0 ? a.Dot(a) : aB.Dot(aB);
  if (BallClears(B.z, segmentD2)) return;
  const double dMax2 = std::max(a.Dot(a), aB.Dot(aB));
  int32_t i = StartIndex(s.LowerIndexAtRadiusSquared(segmentD2), tableOnly);

  auto zE = [&](double D) { return A.z == B.z ? A.z : A.z * (1.0 - D) + B.z * D; };
  auto rel = [&](double D) { return m + CVector2d(E.x, E.y) * (D - t0); };
  auto raiseAt = [&](double D, double drop, const CVector3d& normal, int32_t index, bool corner, bool bulge) {
    if (!(0.0 <= D && D <= 1.0)) return;
    const CVector2d r = rel(D);
    const double zAt = zE(D);
    Raise(zAt - drop, {x + r.x, y + r.y, zAt}, normal, index, corner, bulge);
  };

  const double c = s.cornerRadius, f = s.flatRadius;
  for (; i < n; ++i) {
    if (i >= 1 && T[i - 1].x != T[i].x) {
      const CVector2d& P0 = T[i - 1];
      const CVector2d& P1 = T[i];
      if (P0.y != P1.y) {
        // Cone piece: where the edge is tangent to the cone.
        const double k = (P1.x - P0.x) * E.z / (P1.y - P0.y);
        if (g * (g - k * k) > 0.0) {
          const double L = k * k * o / (g * (g - k * k));
          const double D = t0 + std::sqrt(L);
          const double rho2 = o + g * L;
          if (0.0 <= D && D <= 1.0 && P0.x * P0.x <= rho2 && rho2 <= P1.x * P1.x) {
            const double rho = std::sqrt(rho2);
            const double t = (rho - P0.x) / NonZero(P1.x - P0.x);
            const double h = P0.y == P1.y ? P0.y : P0.y * (1.0 - t) + P1.y * t;
            const double len = std::hypot(P1.x - P0.x, P1.y - P0.y);
            const double w = (P1.y - P0.y) / (len * rho);
            const CVector2d r = rel(D);
            raiseAt(D, h, {-r.x * w, -r.y * w, (P1.x - P0.x) / len}, i, false, false);
          }
        }
      } else if (E.z == 0.0 && nearestInside && o <= P1.x * P1.x) {
        raiseAt(t0, P1.y, {0.0, 0.0, 1.0}, i, false, false);  // flat ring over a level edge
      }
    } else if (i == 0) {
      if (s.bulgeDepth != 0.0 && (s.kind == CCutterShape::Flat || o <= Square(s.bulgeJoinRadius))) {
        const double b = s.bulgeFactor, Re = s.bulgeRadius;
        const double Pz = E.z / b;
        const double M = SafeSqrt(Pz * Pz * (Re * Re - o) / (g * (g + Pz * Pz)));
        const double D = t0 + M;
        const double rho2 = o + g * M * M;
        if (rho2 <= Square(s.bulgeJoinRadius)) {
          const double e = SafeSqrt(Re * Re - rho2);
          const CVector2d r = rel(D);
          raiseAt(D, -(b * e - s.bulgeCentreHeight), Normalised({-r.x / Re, -r.y / Re, e / (Re * b)}), 0, false,
                  true);
        }
      }
      if (s.kind == CCutterShape::Ball) {
        const double M = SafeSqrt(E.z * E.z * (c * c - o) / (g * (E.z * E.z + g)));
        const double D = t0 + M;
        const double root = SafeSqrt(c * c - (o + g * M * M));
        const CVector2d r = rel(D);
        raiseAt(D, std::max(c - root, 0.0), {-r.x / c, -r.y / c, root / c}, 0, true, false);
      } else if (s.kind == CCutterShape::CornerRadiused) {
        if (E.z != 0.0) {
          // u, the plan distance of the contact beyond the flat radius, from the torus tangency quartic.
          const double Ez2 = E.z * E.z, S = Ez2 + g;
          const CMonicQuarticFactors roots = FactorMonicQuartic(
              2.0 * f, (Ez2 * (f * f - c * c) + (f * f - o) * g) / S, -(2.0 * Ez2 * c * c * f) / S,
              -Ez2 * f * f * c * c / S);
          double u = 0.0;
          if (roots.d1 >= 0.0) u = std::max(u, roots.shift + roots.s + std::sqrt(roots.d1));
          if (roots.d2 >= 0.0) u = std::max(u, roots.shift - roots.s + std::sqrt(roots.d2));
          // w = c - u is the corner's rise left above the contact, rho the contact's plan distance. The edge comes
          // no nearer than d, so w is at most R - d; near the rim both come from R itself, because f + c may round
          // away from it and the square roots below magnify that.
          const double d = std::sqrt(o);
          const double rim = s.radius - d;
          double w = rim;
          double rho = d;
          if ((f + u) * (f + u) >= o) {
            u = std::min(u, c);
            if (c - u < rim) {
              w = c - u;
              rho = w == 0.0 ? s.radius : f + u;
            }
          }
          w = std::max(w, 0.0);
          const double M = SafeSqrt((rho * rho - o) / g);
          const double D = t0 + M;
          const double root = SafeSqrt(w * (2.0 * c - w));
          const double k = (1.0 - f / rho) / c;
          const CVector2d r = rel(D);
          raiseAt(D, std::max(c - root, 0.0), {-r.x * k, -r.y * k, root / c}, 0, true, false);
        } else if (nearestInside) {
          if (f * f < o) {
            const double e = std::sqrt(o);
            const double w = s.radius - e;  // c - (e - f), without the rounding of f
            const double root = SafeSqrt(w * (2.0 * c - w));
            const double k = (1.0 - f / e) / c;
            raiseAt(t0, std::max(c - root, 0.0), {-m.x * k, -m.y * k, root / c}, 0, true, false);
          } else {
            raiseAt(t0, 0.0, {0.0, 0.0, 1.0}, 0, false, false);
          }
        }
      } else if (s.kind == CCutterShape::Flat && E.z == 0.0 && nearestInside) {
        raiseAt(t0, 0.0, {0.0, 0.0, 1.0}, 0, false, false);
      }
    }
    const double ri2 = T[i].x * T[i].x;
    if (ri2 > dMax2) break;  // no later piece reaches the edge
    if (E.z != 0.0 && (i >= 1 || s.kind == CCutterShape::Flat)) {
      // Where the edge crosses the rim circle of this table point.
      const double M = SafeSqrt((ri2 - o) / g);
      const double D = t0 + M;
      const CVector2d r = rel(D);
      raiseAt(D, T[i].y, Normalised({-r.x, -r.y, (E.x * r.x + E.y * r.y) / E.z}), i, true, false);
    }
  }
}

void CDropCutterQuery::DropOnFacet(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, bool tableOnly) {
  const CCutterShape& s = *cutter;
  const auto& T = s.profileTable;
  const int32_t n = static_cast<int32_t>(T.size());
  const double top = std::max({p0.z, p1.z, p2.z});
  if (PlainBall()) {
    // The facet's plan box first, as for an edge; the exact distance below.
    const auto [xLo, xHi] = std::minmax({p0.x, p1.x, p2.x});
    const auto [yLo, yHi] = std::minmax({p0.y, p1.y, p2.y});
    if (BallClears(top, PlanBoxDistanceSquared(xLo, xHi, yLo, yHi))) return;
  }
  const CVector3d P0 = Widen(p0);
  CVector3d P1 = Widen(p1), P2 = Widen(p2);
  CVector3d E1 = P1 - P0, E2 = P2 - P0;
  CVector3d N(E1.y * E2.z - E1.z * E2.y, E1.z * E2.x - E1.x * E2.z, E1.x * E2.y - E1.y * E2.x);
  if (N.z < 0.0) {
    N = -N;
    std::swap(P1, P2);
    std::swap(E1, E2);
  }
  if (N.z == 0.0) return;  // a vertical facet belongs to its edges
  const CVector2d a0(P0.x - x, P0.y - y), a1(P1.x - x, P1.y - y), a2(P2.x - x, P2.y - y);
  const double dMax2 = std::max({a0.Dot(a0), a1.Dot(a1), a2.Dot(a2)});
  const double s1 = a0.y * E2.x - a0.x * E2.y;
  const double s2 = E1.y * a0.x - E1.x * a0.y;
  double dMin2 = 0.0;
  if (!(s1 >= 0.0 && s2 >= 0.0 && s1 + s2 <= N.z)) {
    dMin2 = std::min({SegmentDistanceSquared(a1, a2), SegmentDistanceSquared(a2, a0), SegmentDistanceSquared(a0, a1)});
  }
  if (BallClears(top, dMin2)) return;
  int32_t i = StartIndex(s.LowerIndexAtRadiusSquared(dMin2), tableOnly);
  if (i == n) return;
  if (N.x == 0.0 && N.y == 0.0) {
    // A level facet carries the cutter only over itself; the bulge reaches below the tip.
    if (dMin2 == 0.0) {
      Raise(P0.z + s.bulgeDepth, {x, y, P0.z}, {0.0, 0.0, 1.0}, 0, false, s.bulgeDepth != 0.0);
    }
    return;
  }
  const double Nh = std::hypot(N.x, N.y);
  const double Nlen = std::sqrt(N.Dot(N));
  const CVector3d unit = N / Nlen;
  // The facet's height at a plan offset from the axis, when the point lies on the facet.
  auto onFacet = [&](const CVector2d& cH, double& zF) {
    const CVector2d u = cH - a0;
    const double l = u.x * E2.y - u.y * E2.x;
    const double mm = u.y * E1.x - u.x * E1.y;
    if (!(l >= 0.0 && mm >= 0.0 && l + mm <= N.z)) return false;
    zF = P0.z + (l * E1.z + mm * E2.z) / N.z;
    return true;
  };
  const double c = s.cornerRadius, f = s.flatRadius;
  if (s.bulgeDepth != 0.0 && i == 0 &&
      (s.bulgeJoinSlope == -1.0 || Nh * Nh <= Square(N.z * s.bulgeJoinSlope)) &&
      (s.kind == CCutterShape::Flat || dMin2 <= Square(s.bulgeJoinRadius))) {
    const double b = s.bulgeFactor, Re = s.bulgeRadius;
    const CVector3d M(N.x / b, N.y / b, N.z);
    const double Mlen = std::sqrt(M.Dot(M));
    const CVector2d cH = CVector2d(N.x, N.y) * (-Re / (b * Mlen));
    double zF = 0.0;
    if (onFacet(cH, zF)) {
      Raise(zF + b * Re * N.z / Mlen - s.bulgeCentreHeight, {x + cH.x, y + cH.y, zF}, unit, 0, false, true);
    }
    if (s.kind == CCutterShape::Flat) {
      if (n == 1) return;
      i = 1;  // the bulge replaces the rim
    }
  }
  while (true) {
    CVector2d cH;
    double hc = 0.0;
    if (i == 0 && (s.kind == CCutterShape::CornerRadiused || s.kind == CCutterShape::Ball)) {
      // The torus point whose normal is the facet's.
      cH = CVector2d(N.x, N.y) * -(f / Nh + c / Nlen);
      hc = c * (1.0 - N.z / Nlen);
    } else {
      cH = CVector2d(N.x, N.y) * -(T[i].x / Nh);
      hc = T[i].y;
    }
    double zF = 0.0;
    if (onFacet(cH, zF)) Raise(zF - hc, {x + cH.x, y + cH.y, zF}, unit, i, true, false);
    ++i;
    if (i == n || T[i].x * T[i].x > dMax2) break;
  }
}

namespace {

// The smoothed tool-surface position of a vertex of the area's edge table.
const CVector3f& SmoothedVertex(const EvaTessArea& area, const CVector3f* v) {
  return area.OffsetVertices()[static_cast<std::size_t>(v - area.Vertices())];
}

// Whether (x, y) lies strictly right of the plan direction from A to B.
bool RightOf(const CVector3f& A, const CVector3f& B, double x, double y) {
  const double dx = double(B.x) - A.x, dy = double(B.y) - A.y;
  return dy * (x - A.x) - dx * (y - A.y) > 0.0;
}

}  // namespace

void CDropCutterQuery::DropOnEdgeRecord(const CAreaEdge& record, bool forceTableOnly) {
  const EvaTessArea& area = *record.area;
  // Without smoothing the flag word is not read.
  const uint32_t F = forceTableOnly || !smoothing ? 0u : area.EdgeFlags()[area.EdgeIndex(&record)];
  const uint32_t marks = F & (AreaEdgeFlag::ForwardSmoothed | AreaEdgeFlag::ReverseSmoothed);
  constexpr uint32_t kBoth = AreaEdgeFlag::ForwardSmoothed | AreaEdgeFlag::ReverseSmoothed;
  // One mark is decided by the smoothed positions; without them the record is the plain mesh's edge.
  if (forceTableOnly || !smoothing || marks == 0 || (marks != kBoth && area.OffsetVertices().empty())) {
    DropOnEdge(*record.lo, *record.hi, forceTableOnly);
    if (smoothing) {
      DropOnVertex(*record.lo, true, false);
      DropOnVertex(*record.hi, true, false);
    }
    return;
  }
  if (marks == kBoth) {
    DropOnEdge(*record.lo, *record.hi, true);  // smoothed facets on both sides cover the cutting part
    return;
  }
  const bool right = RightOf(SmoothedVertex(area, record.lo), SmoothedVertex(area, record.hi), x, y);
  const bool facesDown = (F & AreaEdgeFlag::FacesDown) != 0;
  const bool ownSide = (F & AreaEdgeFlag::ForwardSmoothed) != 0;
  const bool tableOnly = (right != facesDown) != ownSide;
  DropOnEdge(*record.lo, *record.hi, tableOnly);
  if (!tableOnly) {
    DropOnVertex(*record.lo, true, false);
    DropOnVertex(*record.hi, true, false);
  }
}

void CDropCutterQuery::DropAtAreaEdge(const CAreaEdgeWalker& view, bool skipShove) {
  if (!view.c) return;  // no facet on this side
  const CVector3f& va = *view.a;
  const CVector3f& vb = *view.b;
  const CVector3f& vc = *view.c;
  const EvaTessArea& area = *view.edge->area;
  const auto& flags = area.EdgeFlags();
  const uint32_t F = flags[area.EdgeIndex(view.edge)];
  // Without smoothed positions there is no patch to stand on: the facet is the plain mesh's.
  if (!smoothing || !(F & AreaEdgeFlag::ForwardSmoothed) || area.OffsetVertices().empty()) {
    DropOnFacet(va, vb, vc, skipShove);
    return;
  }
  if (skipShove) {
    DropOnFacet(va, vb, vc, true);
    return;
  }
  // Inside the facet as the smoothed vertices place it: on the facet's side of each of its three edges.
  const bool facesDown = (F & AreaEdgeFlag::FacesDown) != 0;
  const CVector3f& sa = SmoothedVertex(area, view.a);
  const CVector3f& sb = SmoothedVertex(area, view.b);
  const CVector3f& sc = SmoothedVertex(area, view.c);
  const bool inside = RightOf(sa, sb, x, y) == facesDown && RightOf(sa, sc, x, y) != facesDown &&
                      RightOf(sb, sc, x, y) == facesDown;
  if (!inside) {
    DropOnFacet(va, vb, vc, true);
    return;
  }
  // The patch runs a-b, b-c, c-a; a record's shift is measured from its first vertex.
  const auto& controls = area.EdgeControls();
  const CEdgeControl& c0 = controls[area.EdgeIndex(view.edge)];
  const CEdgeControl& c1 = controls[area.EdgeIndex(view.second)];
  const CEdgeControl& c2 = controls[area.EdgeIndex(view.third)];
  const float shift1 = view.second->lo == view.b ? c1.t : -c1.t;
  const float shift2 = view.third->lo == view.c ? c2.t : -c2.t;
  if (ShoveOnQuadric(sa, sb, sc, c0.t, c0.height, shift1, c1.height, shift2, c2.height)) {
    DropOnFacet(va, vb, vc, true);
    return;
  }
  CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Warning)
      .AppendText(u"Bad shove quadric at ")
      .AppendDouble(x)
      .AppendText(u", ")
      .AppendDouble(y);
  DropOnFacet(va, vb, vc, false);  // the facet in full keeps the position safe
}

bool CDropCutterQuery::ShoveOnQuadric(const CVector3f& v0, const CVector3f& v1, const CVector3f& v2, float shift0,
                                      float height0, float shift1, float height1, float shift2, float height2) {
  const CVector2d lm = CurvedTriangleInverse({x, y}, {v0.x, v0.y}, {v1.x, v1.y}, {v2.x, v2.y}, shift0, shift1, shift2);
  const double u = lm.x, v = lm.y;
  // Parameters that are not numbers lie in no range: the patch is refused rather than taken.
  const auto within = [](double t) { return t >= -kShoveMargin && t <= 1.0 + kShoveMargin; };
  if (u == -1.0 || !within(u) || !within(v)) return false;
  const double H = QuadraticTriangleValue(u, v, v0.z, v1.z, v2.z, height0, height1, height2);
  if (H <= z) return true;
  z = H;
  onBulge = false;
  CVector3d normal = CurvedTriangleNormal(u, v, v0, v1, v2, shift0, height0, shift1, height1, shift2, height2);
  if (normal.z < 0.0) normal = -normal;
  const CVector3d point = CVector3d(x, y, H + cutter->cornerRadius) - cutter->ContactOffsetForNormal(normal);
  SetContact(point, normal, 0, !(normal == CVector3d(0.0, 0.0, 1.0)));
  return true;
}

void CDropCutterQuery::CorrectCornerContact(bool keepNormal) {
  const CCutterShape& s = *cutter;
  const double ax = contactPoint.x - x, ay = contactPoint.y - y;
  const double d2 = ax * ax + ay * ay;
  const double c = s.cornerRadius, f = s.flatRadius;
  if (s.kind != CCutterShape::Flat && d2 > f * f) {
    const double d = std::sqrt(d2);
    const double root = SafeSqrt(c * c - (d - f) * (d - f));
    z = contactPoint.z - (c - root);  // the corner stands c - root above the tip at that radius
    if (!keepNormal) {
      onCornerArc = true;
      onBulge = false;
      contactNormal = {-(d - f) * ax / (d * c), -(d - f) * ay / (d * c), root / c};
    }
    return;
  }
  z = contactPoint.z;
  if (!keepNormal) {
    onBulge = false;
    contactNormal = {0.0, 0.0, 1.0};
  }
}

CCutterLocation::CCutterLocation(const CDropCutterQuery& query) : tip(query.x, query.y, query.z) {
  contact.Encode(query.contactPoint - tip, query.contactNormal, query.profileSegment, query.onCornerArc,
                 *query.cutter);
}
