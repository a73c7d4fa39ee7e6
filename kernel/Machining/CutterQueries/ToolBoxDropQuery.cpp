/*
 * Works out how low a cutter, dragged along segments and arcs, brings the material at one plan
 * point, and with which contact point and normal. The query object carries the best height so far;
 * arcs are cut into chords, and each chord or segment goes through a short-lived CSegmentDrop that
 * writes back to the query when it finds a height no higher. Heights are compared as the tip
 * position plus the cutter's profile height at that plan distance. The grid walk at the end feeds
 * elements in from the middle outwards, so that an early low result lets later cells and list
 * tails be skipped.
 */
#include "Machining/CutterQueries/ToolBoxDropQuery.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/RectangleDistance.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Geometry/PolynomialRoots.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Runtime/NumericHelpers.h"

namespace {

// Relative bound on squared slope: with L2 = 1, a rise d.z up to 2^-23, about 1.2e-7, counts as
// level.
constexpr double kTwoPowMinus46 = 1.4210854715202004e-14;
constexpr double kReachMargin = 0.0001f;
constexpr double kRefineFraction = 0.01f;

// The contact computation of one segment against one cutter; every store goes through Store.
class CSegmentDrop {
public:
  // Copies the profile numbers out of the cutter but keeps references to the query and cutter, so
  // both must outlive the object. It is built for one segment and one Run.
  CSegmentDrop(CToolBoxDropQuery& query, const CCutterShape& c, const CVector3d& p0_, const CVector3d& p1_)
      : q_(query), cutter_(c), p0(p0_), p1(p1_), d(p1_ - p0_) {
    R = c.radius;
    cr = c.cornerRadius;
    kind = c.kind;
    fr = c.flatRadius;
    r0 = c.flankStart.x;
    h0 = c.flankStart.y;
    r1 = c.flankEnd.x;
    h1 = c.flankEnd.y;
    dr = c.flankExtent.x;
    dh = c.flankExtent.y;
    // Squared radius from which a point is on the flank. For a vertical flank (dr zero) it is r1
    // squared; since points at or beyond r1 are rejected first, the flank formulas never divide by
    // a zero dr.
    E = dr != 0.0 ? r0 * r0 : r1 * r1;
    L2 = d.x * d.x + d.y * d.y;
    qx = query.x;
    qy = query.y;
  }

  void Run();

private:
  double zb() const { return q_.bestHeight; }
  // An equal height is stored too, so on a tie the later contact replaces the earlier one. Normals
  // are stored with whatever length the formulas give, not as unit vectors.
  void Store(double h, const CVector3d& p, const CVector3d& n) {
    if (h > zb()) return;
    StoreAlways(h, p, n);
  }
  void StoreAlways(double h, const CVector3d& p, const CVector3d& n) {
    q_.bestHeight = h;
    q_.contactPoint = p;
    q_.contactNormal = n;
  }
  double FlankHeight(double rho) const {
    if (h0 == h1) return h0;
    const double f = std::clamp((rho - r0) / dr, 0.0, 1.0);
    return h0 + f * (h1 - h0);
  }
  // The normal leans from the plan point towards the tool axis: g has length rho, and a z of rho *
  // dr / dh makes it perpendicular to the flank line (dr, dh).
  void FlankContact(const CVector3d& P, const CVector2d& g, double D2) {
    if (P.z + h0 > zb()) return;
    const double rho = std::sqrt(D2);
    const double H = FlankHeight(rho);
    Store(P.z + H, P, {g.x, g.y, rho * dr / dh});
  }
  void BallAt(const CVector3d& P, const CVector2d& g, double D2) {
    const double c = SafeSqrt(cr * cr - D2);
    Store(cr - c + P.z, P, {g.x, g.y, c});
  }
  // The corner is a circle of radius cr whose centre runs at radius fr. With fr = 2, cr = 5 and
  // rho = 5, delta is 3, t is 4, the height is 1, and k = 0.6 shortens g to the 3 that belongs in
  // the normal.
  void TorusAt(const CVector3d& P, const CVector2d& g, double D2) {
    const double rho = std::sqrt(D2);
    const double delta = std::max(rho - fr, 0.0);
    const double t = SafeSqrt(cr * cr - delta * delta);
    const double H = std::max(cr - t, 0.0);
    // Under the flat part the height is zero and the normal is vertical; taking that branch also
    // keeps rho = 0 out of the division.
    if (H != 0.0) {
      const double k = 1.0 - fr / rho;
      Store(P.z + H, P, {k * g.x, k * g.y, t});
    } else {
      Store(P.z + H, P, {0.0, 0.0, 1.0});
    }
  }
  void ContactAtPoint(const CVector3d& P, const CVector2d& g, double D2) {
    if (D2 >= E) {
      FlankContact(P, g, D2);
    } else if (kind == CCutterShape::Ball) {
      BallAt(P, g, D2);
    } else if (kind == CCutterShape::CornerRadiused) {
      TorusAt(P, g, D2);
    } else {
      // No comparison is needed: Run comes here only with the lower end of a segment, after
      // finding that it is not above the best height.
      StoreAlways(P.z, P, {0.0, 0.0, 1.0});
    }
  }
  CVector2d G(const CVector3d& P) const { return {P.x - qx, P.y - qy}; }
  double D2Of(const CVector3d& P) const {
    const CVector2d g = G(P);
    return g.Dot(g);
  }
  CVector3d At(double t) const { return p0 == p1 ? p0 : p0 + d * t; }

  // The contact routines return 0 when they are finished, with or without a store, and -1 or 1
  // when the contact would fall before p0 or past p1. The caller then tries that end point
  // instead.
  int RimContact(double rhoRim, double offset);
  int FlankSegmentContact();
  int BallSegmentContact();
  int TorusSegmentContact();
  int TorusFallback();

  CToolBoxDropQuery& q_;
  const CCutterShape& cutter_;
  CVector3d p0, p1, d;
  double R, cr, fr, r0, h0, r1, h1, dr, dh, E, L2, qx, qy;
  int32_t kind;
  // Run sets u (foot of the plan point on the line), C (vector from the plan point to that foot)
  // and B (its squared length) before any contact routine. The defaults of s and w stand for a
  // vertical flank.
  double u = 0.0, B = 0.0, s = 0.0, w = 1.0;
  CVector2d C;
};

// Finds where the segment crosses the circle of radius rhoRim on its lower side. With rhoRim = 5,
// B = 9 and L2 = 100, a is 0.4; a rising segment with u = 0.5 touches at t = 0.1, 4 units before
// the foot.
int CSegmentDrop::RimContact(double rhoRim, double offset) {
  const double a = SafeSqrt((rhoRim * rhoRim - B) / L2);
  bool horizontal;
  double e;
  if (d.z * d.z > L2 * kTwoPowMinus46) {
    horizontal = false;
    e = d.z > 0.0 ? -a : a;
  } else {
    horizontal = true;
    e = 0.0;
  }
  const double t = u + e;
  if (t <= 0.0) return -1;
  if (t >= 1.0) return 1;
  const CVector3d P = At(t);
  // This z makes the normal perpendicular to the segment: the plan part gives a * L2 against the
  // direction of d.z, and z times d.z cancels it.
  const CVector3d n = horizontal ? CVector3d(0, 0, 1) : CVector3d(P.x - qx, P.y - qy, a * L2 / std::fabs(d.z));
  Store(P.z + offset, P, n);
  return 0;
}

// Sets the derivative of tip height plus flank height to zero, which puts the contact at squared
// radius B / w. With B = 9 and s = 0.64, w is 0.36, so rho is 5 and the contact lies 4 units from
// the foot, on the lower side. Needs w above zero.
int CSegmentDrop::FlankSegmentContact() {
  const double e = std::sqrt(s * B / (w * L2));
  const double t = d.z > 0.0 ? u - e : u + e;
  if (t <= 0.0) return -1;
  if (t >= 1.0) return 1;
  const CVector3d P = At(t);
  const double rho = std::sqrt(B / w);
  Store(P.z + FlankHeight(rho), P, {P.x - qx, P.y - qy, rho * dr / dh});
  return 0;
}

// Intersects the vertical line through the plan point with the cylinder swept by the ball centre
// and takes the lower root Z. For a level segment at z = 0 with cr = 5 and B = 9, disc is 16 and Z
// = 5 - 4 = 1, the same as BallAt gives at distance 3.
int CSegmentDrop::BallSegmentContact() {
  const double D = d.Dot(d);
  const CVector3d w0 = p0 + CVector3d(0, 0, cr) - CVector3d(qx, qy, 0);
  const double f = w0.Dot(d) / D;
  const CVector3d perp = w0 - d * f;
  const CVector3d v = d * (d.z / D) - CVector3d(0, 0, 1);
  const double Cq = v.Dot(v), b = perp.Dot(v);
  const double disc = b * b - (perp.Dot(perp) - cr * cr) * Cq;
  if (disc <= 0.0 || Cq == 0.0) return 0;
  const double Z = (-b - std::sqrt(disc)) / Cq;
  if (Z > zb()) return 0;
  // Position along the segment of the ball centre that touches at height Z; outside 0 to 1 the
  // cylinder is not really there and an end ball decides.
  const double t = Z * d.z / D - f;
  if (t <= 0.0) return -1;
  if (t >= 1.0) return 1;
  const CVector3d P = At(t);
  Store(Z, P, {P.x - qx, P.y - qy, P.z + cr - Z});
  return 0;
}

// Treats the segment as level, so the contact is at the foot of the plan point, at the height of
// the lower end. When rB is zero, H is zero as well and the division by rB is not reached.
int CSegmentDrop::TorusFallback() {
  if (u <= 0.0) return -1;
  if (u >= 1.0) return 1;
  const double rB = std::sqrt(B);
  const double H = fr >= rB ? 0.0 : std::max(cr - SafeSqrt(cr * cr - (rB - fr) * (rB - fr)), 0.0);
  const CVector3d P = p0 == p1 ? p0 : p0 * (1.0 - u) + p1 * u;
  if (H == 0.0) {
    Store(std::min(p0.z, p1.z) + H, P, {0, 0, 1});
  } else {
    const double k = 1.0 - fr / rB;
    Store(std::min(p0.z, p1.z) + H, P, {k * C.x, k * C.y, SafeSqrt(cr * cr - (rB - fr) * (rB - fr))});
  }
  return 0;
}

// Keeps the first value; then a value inside [0, limit] is replaced only by a larger one inside, a value
// outside by any value inside or one nearer the interval.
struct CQuarticRootPick {
  double limit;
  bool kept = false;
  double root = 0.0;
  static double Outside(double v, double l) { return v < 0.0 ? -v : (v > l ? v - l : 0.0); }
  bool Inside(double v) const { return v >= 0.0 && v <= limit; }
  // With limit 5, feeding 7, 3, 4 and -1 ends at 4: 7 is kept as the first, 3 replaces it by being
  // inside, 4 is larger, and -1 is outside.
  void Feed(double v) {
    if (!kept) {
      kept = true;
      root = v;
    } else if (Inside(root)) {
      if (Inside(v) && v > root) root = v;
    } else if (Inside(v) || Outside(v, limit) < Outside(root, limit)) {
      root = v;
    }
  }
};

// Finds the contact of the rounded corner on a sloping segment through a quartic in x, sought
// between 0 and rB. The root gives the surface normal, from which the height Z and then the
// position t follow.
int CSegmentDrop::TorusSegmentContact() {
  const double rB = std::sqrt(B), m = fr * fr;
  const double o = m * d.z * d.z / (d.z * d.z + L2);
  // A level segment, or fr = 0, leaves the quartic without substance. Returning here also
  // guarantees that d.z is not zero where t is divided by it below.
  if (o <= m * kTwoPowMinus46) return TorusFallback();
  // Expanded form of (A4 * x^2 + o * m^2) * (x - rB)^2 - (cr * o * x)^2. At x = 0 it is not
  // negative and at x = rB it is not positive, so a root lies between them.
  const double A4 = (o - m) * o, A3 = -2.0 * A4 * rB, A2 = A4 * B + o * m * m - (cr * o) * (cr * o),
               A1 = -2.0 * o * m * m * rB, A0 = o * m * m * B;
  auto quartic = [&](double x) { return (((A4 * x + A3) * x + A2) * x + A1) * x + A0; };
  const CQuarticRootPairs pairs = FactorQuartic(A4, A3, A2, A1, A0);
  const double a1 = pairs.first.centre, s1 = pairs.first.discriminant;
  const double a2 = pairs.second.centre, s2 = pairs.second.discriminant;
  CQuarticRootPick pick{rB};
  // A negative discriminant means the pair has no real roots, so only real ones are fed.
  if (s1 >= 0.0) {
    pick.Feed(a1 - std::sqrt(s1));
    pick.Feed(a1 + std::sqrt(s1));
  }
  if (s2 >= 0.0) {
    pick.Feed(a2 - std::sqrt(s2));
    pick.Feed(a2 + std::sqrt(s2));
  }
  // Closes in on the bracketed root to one percent of rB and takes it if there is no usable root
  // yet or if its residual is smaller than that of the picked one.
  auto refine = [&]() {
    double x = rB, fx = quartic(rB);
    const double tol = kRefineFraction * rB;
    if (!(rB <= tol)) {
      double lo = 0.0, flo = A0, hi = rB, fhi = fx;
      do {
        if (fhi == flo) break;
        // Three parts false position and one part bisection. Values 3 and -1 give 0.75 and then
        // 0.6875; the weight stays between 0.125 and 0.875, so every pass cuts off at least an
        // eighth of the bracket.
        const double wgt = ((flo / (flo - fhi)) * 3.0 + 0.5) * 0.25;
        x = lo == hi ? lo : wgt * hi + (1.0 - wgt) * lo;
        fx = quartic(x);
        if ((fx > 0.0) == (flo > 0.0)) {
          lo = x;
          flo = fx;
        } else {
          hi = x;
          fhi = fx;
        }
      } while (hi - lo > tol);
    }
    if (!pick.kept || !pick.Inside(pick.root) || std::fabs(quartic(pick.root)) > std::fabs(fx)) {
      pick.kept = true;
      pick.root = x;
    }
  };
  if (pick.kept && pick.Inside(pick.root)) {
    // When A4 is small beside A2, even a root inside the interval is compared with the bracketed
    // one.
    if (!(5000.0 * std::fabs(A4) >= std::fabs(A2))) refine();
  } else {
    // With no real root inside, the centre of a pair without real roots joins the choice; if
    // nothing was fed, the pair with the larger discriminant supplies it.
    if (!(s1 >= 0.0 && s2 >= 0.0)) {
      if (!pick.kept) pick.Feed(s1 > s2 ? a1 : a2);
      else pick.Feed(s1 < 0.0 ? a1 : a2);
    }
    refine();
  }
  const double x = pick.root;
  // Squared length of the normal N built below, so S2 can serve as its length; zero or less allows
  // no such normal.
  const double Gv = A4 * x * x + o * m * m;
  if (Gv <= 0.0) return TorusFallback();
  const double S1 = SafeSqrt(o - o * x * x / m), S2 = SafeSqrt(Gv);
  const double W = -S1 * (1.0 + cr * m / S2);
  CVector3d n(-d.z * d.x, -d.z * d.y, L2);
  const double nl = std::sqrt(n.Dot(n));
  n = n / (nl == 0.0 ? 1.0 : nl);
  const double Z = W / n.z + u * d.z + cr + p0.z;
  if (Z > zb()) return 0;
  const double k = rB == 0.0 ? 0.0 : x * o / rB;
  const CVector3d N = n * (S1 * m) + CVector3d(k * C.x, k * C.y, 0.0);
  // Works back from the height: the tube centre is cr * N.z / S2 above the contact, the tip is cr
  // below that centre, and the tip's z fixes t.
  const double t = (Z - cr + cr * N.z / S2 - p0.z) / d.z;
  if (t <= 0.0) return -1;
  if (t >= 1.0) return 1;
  Store(Z, At(t), N);
  return 0;
}

void CSegmentDrop::Run() {
  if (std::min(p0.z, p1.z) > zb()) return;
  // Nearly vertical or a mere point: the lower end alone decides, and the divisions by L2 further
  // down are avoided.
  if (L2 <= 1e-8) {
    const CVector3d& P = d.z < 0.0 ? p1 : p0;
    if (P.z <= zb()) {
      const double D2 = D2Of(P);
      if (D2 < r1 * r1) ContactAtPoint(P, G(P), D2);
    }
    return;
  }
  u = ((qx - p0.x) * d.x + (qy - p0.y) * d.y) / L2;
  C = CVector2d(p0.x + u * d.x - qx, p0.y + u * d.y - qy);
  B = C.Dot(C);
  if (B >= r1 * r1) return;
  if (dr != 0.0) {
    const double slope = (dr / dh) * d.z;
    s = slope * slope / L2;
    w = 1.0 - s;
    // The segment is at least as steep as the flank, so moving down it gains at least what the
    // flank costs and the lower rim crossing wins. If the crossing lies beyond the lower end, that
    // end is used, provided it is inside the rim.
    if (w <= 0.0) {
      const int rc = RimContact(r1, h1);
      if ((rc == -1 && d.z > 0.0) || (rc != -1 && d.z <= 0.0)) {
        const CVector3d& P = d.z < 0.0 ? p1 : p0;
        const double D2 = D2Of(P);
        if (P.z <= zb() && D2 < r1 * r1) ContactAtPoint(P, G(P), D2);
      }
      return;
    }
  }
  if (u <= 0.0 || u >= 1.0) {
    const bool first = u <= 0.0;
    const CVector3d& P = first ? p0 : p1;
    const double D2 = D2Of(P);
    if (D2 >= r1 * r1) return;
    // The foot is off the segment and height rises away from this end, as does the distance, so
    // the end itself is lowest.
    if (first ? d.z >= 0.0 : d.z <= 0.0) {
      ContactAtPoint(P, G(P), D2);
      return;
    }
    const double along = first ? u : u - 1.0;
    // The segment falls away from this end, yet the flank optimum, at squared offset s * B / (w *
    // L2) from the foot, does not get past the end, so the end still decides.
    if (dr != 0.0 && D2 >= E && s * B <= w * along * along * L2) {
      FlankContact(P, G(P), D2);
      return;
    }
  }
  auto endOf = [&](int rc) -> const CVector3d& { return rc == -1 ? p0 : p1; };
  // B / w is the squared radius of the flank optimum; if it is not above E, the contact belongs to
  // the bottom of the cutter, not the flank.
  if (dr == 0.0 || B <= w * E) {
    if (kind == CCutterShape::Ball) {
      const int rc = BallSegmentContact();
      if (rc != 0) BallAt(endOf(rc), G(endOf(rc)), D2Of(endOf(rc)));
    } else if (kind == CCutterShape::Flat) {
      const int rc = RimContact(R, 0.0);
      if (rc != 0) StoreAlways(endOf(rc).z, endOf(rc), {0, 0, 1});
    } else {
      const int rc = TorusSegmentContact();
      if (rc != 0) TorusAt(endOf(rc), G(endOf(rc)), D2Of(endOf(rc)));
    }
    return;
  }
  // An optimum beyond r1 is held at the rim; otherwise it lies on the flank itself.
  const int rc = B >= w * r1 * r1 ? RimContact(r1, h1) : FlankSegmentContact();
  if (rc == 0) return;
  const CVector3d& P = endOf(rc);
  const double D2 = D2Of(P);
  if (D2 >= E) FlankContact(P, G(P), D2);
  else if (kind == CCutterShape::Ball) BallAt(P, G(P), D2);
  else if (kind == CCutterShape::CornerRadiused) TorusAt(P, G(P), D2);
  else StoreAlways(P.z, P, {0, 0, 1});
}

}  // namespace

CToolBoxDropQuery::CToolBoxDropQuery(const CVector2d& point, double startHeight, const CCutterShape* cutter_,
                                     double chordTolerance_)
    : x(point.x), y(point.y), bestHeight(startHeight), contactPoint(point.x, point.y, startHeight), cutter(cutter_),
      chordTolerance(chordTolerance_) {
  // The reach is the flank's end: a profile-defined cutter has no nominal radius.
  const double reach = std::max(cutter->radius, cutter->flankEnd.x);
  queryBox.count = 6;
  queryBox.xmin = static_cast<float>(x - reach);
  queryBox.xmax = static_cast<float>(x + reach);
  queryBox.ymin = static_cast<float>(y - reach);
  queryBox.ymax = static_cast<float>(y + reach);
  // Open downwards, since lower elements can always matter. The top stays at the starting height
  // and does not follow bestHeight down.
  queryBox.zmin = -FLT_MAX;
  queryBox.zmax = static_cast<float>(startHeight);
}

// Counts before any rejection, so segments that turn out too high or too far away are included.
void CToolBoxDropQuery::DropOnSegment(const CVector3d& p0, const CVector3d& p1, const CCutterShape& shape) {
  ++segmentsDropped;
  CSegmentDrop(*this, shape, p0, p1).Run();
}

void CToolBoxDropQuery::AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                               bool, int) {
  const CArc2d arc({start.x, start.y}, {centre.x, centre.y}, {end.x, end.y}, clockwise);
  const int n = ToolBoxWalk::ChordCount(arc.radius, arc.Sweep(), chordTolerance);
  CVector3d previous = ToVector3d(start);
  for (int i = 1; i < n; ++i) {
    const double tau = static_cast<double>(i) / n;
    const CVector2d q = arc.PointAtFraction(tau);
    // The height runs linearly with the arc fraction: from 0 to 10 in four chords it is 2.5, 5 and
    // 7.5. A level arc keeps its exact height instead of a blended one.
    const double z = start.z == end.z ? double(start.z) : start.z * (1.0 - tau) + end.z * tau;
    const CVector3d point(q.x, q.y, z);
    DropOnSegment(previous, point, *cutter);
    previous = ToVector3d(ToVector3f(point));
  }
  // The last chord ends on the given end point, not a computed one; with n of 1 or less it is the
  // only chord.
  DropOnSegment(previous, ToVector3d(end), *cutter);
}

void CToolBoxDropQuery::AddVerticalArc(bool direction, const CVector3d& start, const CVector3d& centre,
                                       const CVector3d& end, bool, int) {
  const CVector3d s = ToVector3d(ToVector3f(start)), c = ToVector3d(ToVector3f(centre)), e = ToVector3d(ToVector3f(end));
  const CVerticalArc arc(s, c, e, direction);
  const double a0 = arc.startAngle, sweep = std::fabs(arc.endAngle - arc.startAngle);
  const int n = ToolBoxWalk::ChordCount(arc.radius, sweep, chordTolerance);
  CVector3d previous = s;
  for (int i = 1; i < n; ++i) {
    // Rounded to float before use, so neighbouring chords share exactly the same point.
    const CVector3d point = ToVector3d(ToVector3f(arc.PointAtAngle(a0 + (static_cast<double>(i) / n) * sweep)));
    DropOnSegment(previous, point, *cutter);
    previous = point;
  }
  DropOnSegment(previous, e, *cutter);
}

// Uses the rectangle's point nearest to the plan point, because the profile does not drop with
// growing radius. The cell walk skips a cell whose result is -1.
double CToolBoxDropQuery::CellFloorHeight(const CInterval& xRange, const CInterval& yRange) const {
  return cutter->HeightAtRadiusSquared(PointRectDistanceSquared(xRange, yRange, {x, y}));
}

namespace {

// The cells within the cutter's reach, nearest first; `stamped` meets an element spanning cells once.
template <bool stamped>
void QueryCellsNearTool(CToolBoxDropQuery& query, ToolBoxSet& set) {
  int32_t stamp = 0;
  if constexpr (stamped) {
    // A new stamp makes the marks of earlier queries stale without clearing them, but it writes to
    // the set, so this variant needs the set to itself.
    set.NextQueryStamp();
    stamp = set.CurrentStamp();
  }
  const BoxSetGrid& grid = set.grid;
  const double a = query.cutter->flankEnd.x + kReachMargin;
  const CCellRange columns = grid.ColumnsOfInterval(query.x - a, query.x + a);
  const double qx = static_cast<float>(query.x), qy = static_cast<float>(query.y);
  // A tagged set keys its entries by tag, not height: nothing tells where a cell's list may stop.
  const bool heightKeys = !set.tagged;
  for (int kc = 1; kc <= columns.count; ++kc) {
    const int column = ToolBoxWalk::MiddleOut(columns.first, columns.count, kc);
    const double left = grid.xBounds[column], right = grid.xBounds[column + 1];
    double half = a;
    // Half the reach circle's width at the column's nearer edge: a reach of 5 and a column
    // starting 3 away leave rows within 4.
    if (qx < left) half = SafeSqrt(a * a - (qx - left) * (qx - left));
    else if (qx > right) half = SafeSqrt(a * a - (qx - right) * (qx - right));
    const CCellRange rows = grid.RowsOfInterval(qy - half, qy + half);
    for (int kr = 1; kr <= rows.count; ++kr) {
      const int row = ToolBoxWalk::MiddleOut(rows.first, rows.count, kr);
      const double floor = query.CellFloorHeight({left, right}, {grid.yBounds[row], grid.yBounds[row + 1]});
      if (floor == -1.0) continue;
      const int64_t cell = grid.CellOf(column, row);
      const auto& segments = set.cellSegments[cell];
      for (CToolBoxSegment* e = segments.begin; e != segments.end; ++e) {
        // Stopping is right only because the segments are sorted by rising height key. With key 2,
        // floor 1.5 and best 3.4, this one cannot get below 3.5, nor can those after it.
        if (heightKeys && e->key.Height() + floor >= query.bestHeight) break;
        if constexpr (stamped) {
          if (e->stamp && *e->stamp == stamp) continue;
        }
        query.AddSegment(e->points[0], e->points[1], set.elementFlag, 0);
        if constexpr (stamped) {
          if (e->stamp) *e->stamp = stamp;
        }
      }
      // Arcs keep the order they were stored in: only the ones that cannot lower the height are passed over.
      const auto& arcs = set.cellArcs[cell];
      for (CToolBoxArc* e = arcs.begin; e != arcs.end; ++e) {
        if (heightKeys && e->key.Height() + floor >= query.bestHeight) continue;
        if constexpr (stamped) {
          if (e->stamp && *e->stamp == stamp) continue;
        }
        query.AddArc(e->clockwise, e->points[0], e->points[1], e->points[2], set.elementFlag, 0);
        if constexpr (stamped) {
          if (e->stamp) *e->stamp = stamp;
        }
      }
    }
  }
}

}  // namespace

void QueryToolBoxSetNearTool(CToolBoxDropQuery& query, ToolBoxSet& set) {
  // Without a grid there are no cells to walk, so the query itself acts as the visitor of the full
  // traversal.
  if (!set.built) {
    TraverseToolBoxSet(query, &set, -1, CQuaternion(), false);
    return;
  }
  QueryCellsNearTool<true>(query, set);
}

// Does not check that the set is built; the caller has to make sure of it. Each thread needs its
// own query object, as results are written there.
void QueryBuiltToolBoxSetNearToolShared(CToolBoxDropQuery& query, ToolBoxSet& set) {
  QueryCellsNearTool<false>(query, set);
}
