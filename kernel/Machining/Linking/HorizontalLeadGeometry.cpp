#include "Machining/Linking/HorizontalLeadGeometry.h"

#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Tessellation/Entities/TessLinearBase.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/NumericHelpers.h"

namespace {

double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }

double Length(const CVector2d& v) { return std::sqrt(v.Dot(v)); }

// Polar angle in [0, 2 pi).
double Angle(const CVector2d& v) {
  double a = std::atan2(v.y, v.x);
  if (a < 0.0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

}  // namespace

double SignedDistanceToToolpath(const CVector2f& point, const CTessLinearBase& toolpath) {
  CSignedDistanceVisitor visitor(ToVector2d(point), 1000.0, -1.0);
  const CMsArrayView points = toolpath.points.View();
  for (const GridC& stored : toolpath.polylines) {
    CGridCCursor polyline(stored);
    const int count = polyline.Count();
    auto at = [&](int j) { return points.Get(GridVal::Index(polyline.GetVertex(j))); };
    bool continuesPrevious = false;
    for (int j = 1; j < count; ++j) {
      const CGridVal w = polyline.GetVertex(j);
      if (GridVal::IsPlanarArcCentre(w) || GridVal::IsVerticalArcCentre(w)) {
        if (j + 1 >= count) break;
        if (GridVal::IsPlanarArcCentre(w))
          visitor.AddArc(GridVal::Kind(w) == GridVal::kClockwiseCentre, at(j - 1), at(j), at(j + 1), continuesPrevious,
                         0);
        else
          visitor.AddSegment(at(j - 1), at(j + 1), continuesPrevious, 0);
        ++j;
      } else {
        visitor.AddSegment(at(j - 1), at(j), continuesPrevious, 0);
      }
      continuesPrevious = true;
    }
  }
  return visitor.Signed();
}

CVector2d CircleTangentPoint(const CVector2d& E, const CVector2d& P, const CVector2d& C, double r, bool side) {
  const CVector2d d = E - C;
  const double distance2 = d.Dot(d);
  if (r == 0.0 || distance2 <= r * r) return P;
  const double distance = std::sqrt(distance2);
  const double alpha = std::atan2(d.y, d.x);
  const double beta = std::acos(std::fmin(1.0, r / distance));
  const CVector2d t[2] = {C + CVector2d(std::cos(alpha + beta), std::sin(alpha + beta)) * r,
                          C + CVector2d(std::cos(alpha - beta), std::sin(alpha - beta)) * r};
  const CVector2d p = P - C;
  bool usable[2];
  double dot[2];
  for (int i = 0; i < 2; ++i) {
    const CVector2d q = t[i] - C;
    usable[i] = (Cross(p, q) < 0.0) == side && !(t[i].x == P.x && t[i].y == P.y);
    dot[i] = p.Dot(q);
  }
  if (usable[0] != usable[1]) return usable[0] ? t[0] : t[1];
  if (usable[0]) return dot[0] > dot[1] ? t[0] : t[1];
  return dot[1] < dot[0] ? t[1] : t[0];
}

double HorizontalLeadPathLength(double k, const CVector2d& P, const CVector2d& C, const CVector2d& E, bool side) {
  if (P.x == E.x && P.y == E.y) return 0.0;
  const bool direct = (Cross(E - C, P - C) > 0.0) == side;
  if (direct) return CArc2d(P, C, E, side).Length() * k;
  const CVector2d mirror = C * 2.0 - E;
  return (CArc2d(P, C, mirror, side).Length() + kPi * Length(P - C)) * k;
}

CVector2d HelixStartPoint(int& laps, double slope, double from, const CVector2d& C, const CVector2d& Q, double to,
                          double r, bool direction) {
  if (slope == 0.0) {
    laps = 0;
    return Q;
  }
  const double L = (from - to) / slope;
  const double lap = kTwoPi * r;
  laps = lap == 0.0 ? 0 : static_cast<int>(std::trunc(L / lap));
  const double u = r == 0.0 ? 0.0 : (L - lap * laps) / r;
  const double t = Angle(Q - C);
  double a = direction ? t + u : t - u;
  if (a < 0.0) a += kTwoPi;
  else if (a > kTwoPi) a -= kTwoPi;
  return C + CVector2d(std::cos(a), std::sin(a)) * r;
}

bool TangentBetweenCircles(CVector2d& t1, CVector2d& t2, const CVector2d& c1, double r1, bool clockwise1,
                           const CVector2d& c2, double r2, bool clockwise2, bool touching) {
  if (r1 == 0.0 && r2 == 0.0) {
    t1 = c1;
    t2 = c2;
    return true;
  }
  const CVector2d g = c2 - c1;
  const double l = Length(g);
  if (l == 0.0) return false;
  const double o = clockwise1 != clockwise2 ? -r2 : r2;
  double t = (r1 - o) / l;
  if (touching) {
    t = std::fabs(t + 1.0) > std::fabs(t - 1.0) ? 1.0 : -1.0;
  } else if (t < -1.0 || t > 1.0) {
    return false;
  }
  const double u = SafeSqrt(1.0 - t * t) * (clockwise1 ? -1.0 : 1.0) / l;
  const CVector2d n(g.x * t / l + g.y * u, g.y * t / l - g.x * u);
  t1 = c1 + n * r1;
  t2 = touching ? t1 : c2 + n * o;
  return true;
}

bool CircleTangentOrClosestPoints(CVector2d& p1, CVector2d& p2, const CVector2d& c1, double r1, bool side1,
                                  const CVector2d& c2, double r2, bool side2, bool exactTouch) {
  if (TangentBetweenCircles(p1, p2, c1, r1, side1, c2, r2, side2, exactTouch)) return true;
  CVector2d u = c1 - c2;
  const double l = Length(u);
  u = l == 0.0 ? CVector2d(1.0, 0.0) : u / l;
  const auto offCircle = [](const CVector2d& q, const CVector2d& c, double r) { return std::fabs(Length(q - c) - r); };
  const CVector2d a1 = c1 + u * r1, b1 = c1 - u * r1;
  p1 = offCircle(a1, c2, r2) < offCircle(b1, c2, r2) ? a1 : b1;
  const CVector2d a2 = c2 + u * r2, b2 = c2 - u * r2;
  p2 = offCircle(a2, c1, r1) < offCircle(b2, c1, r1) ? a2 : b2;
  return false;
}

void AddHorizontalLeadArc(ToolpathBuilder& builder, const CVector3d& S, const CVector3d& E, const CVector2d& C,
                          double r, bool clockwise) {
  builder.AddPoint(S, true, 25, true);
  const CVector2d s(S.x, S.y), e(E.x, E.y);
  const bool fullTurn = s == e;
  const CArc2d arc(s, C, e, clockwise);
  const double sweep = fullTurn ? kTwoPi : arc.Sweep();
  if (sweep > kPi) {
    const CVector2d m = C * 2.0 - e;
    double f = 0.5;
    if (!fullTurn) f = CArc2d(s, C, m, clockwise).Sweep() / sweep;
    const double mz = S.z == E.z ? S.z : S.z + f * (E.z - S.z);
    builder.AddArcXY({m.x, m.y, mz}, C, r, clockwise, 0, true, 0);
  }
  builder.AddArcXY(E, C, r, clockwise, 0, true, 0);
  builder.EndProfile();
}

double CircleAngleAtOffset(double x, double R) {
  if (x == R) return kHalfPi;
  if (x < R) return std::atan(SafeSqrt(R * R - (R - x) * (R - x)) / (R - x));
  return kHalfPi + std::atan(SafeSqrt(R * R - (x - R) * (x - R)) / (x - R));
}

bool OffsetToClearSide(const CTessLinearBase& obstacle, float tolerance, const CVector2d& P, const CVector2d& D,
                       double d, CVector2d& Q, bool& rightSide) {
  double length = Length(D);
  if (length == 0.0) length = 1.0;
  const CVector2d n = CVector2d(-D.y, D.x) / length;
  const double need = d - double(tolerance);
  const CVector2d q1 = P + n * d;
  const double e1 = SignedDistanceToToolpath(ToVector2f(q1), obstacle);
  if (e1 >= need) {
    Q = q1;
    rightSide = false;
    return true;
  }
  const CVector2d q2 = P - n * d;
  const double e2 = SignedDistanceToToolpath(ToVector2f(q2), obstacle);
  if (e2 >= need) {
    Q = q2;
    rightSide = true;
    return true;
  }
  rightSide = e2 >= e1;
  Q = rightSide ? q2 : q1;
  return false;
}
