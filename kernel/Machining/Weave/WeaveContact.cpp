/*
 * Finds where along a fibre a cutter touches a vertex, an edge or a triangle, and turns the two
 * extreme tool positions into a covered interval. The work is done in the fibre's own frame: x
 * runs along the fibre, y across it and z up from the tool tip, so the tool axis stands at (X, 0).
 * The tool is split into a rounded corner, conical bands and rings, and the accumulator tries the
 * element's vertices, edge interiors and facet against the pieces that can meet them. Normals come
 * last, from a rule stored with each contact. Reset must precede an element that is not to share
 * its interval with earlier ones.
 */
#include "Machining/Weave/WeaveContact.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

CVector3d Cross(const CVector3d& p, const CVector3d& q) {
  return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
double Dot(const CVector3d& p, const CVector3d& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }
CVector3d Lerp(const CVector3d& a, const CVector3d& b, double s) {
  return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
}
// A zero vector yields straight up, so degenerate input never divides by zero.
CVector3d Unit(const CVector3d& v) {
  const double l = std::sqrt(Dot(v, v));
  return l > 0.0 ? CVector3d(v.x / l, v.y / l, v.z / l) : CVector3d(0.0, 0.0, 1.0);
}

constexpr double kGolden = 0.6180339887498949;
constexpr int kSearchSteps = 90;

// The minimum of a function convex on [lo, hi]: its argument.
template <class F>
double GoldenMin(F f, double lo, double hi) {
  double a = lo, b = hi;
  // kGolden squared equals 1 - kGolden, so after each cut one old probe already lies where a new
  // one is due and a step costs a single evaluation. Ninety steps shrink the range by more than
  // 1e18, so the relative width test normally ends the loop first.
  double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
  double fc = f(c), fd = f(d);
  for (int i = 0; i < kSearchSteps && b - a > 1e-15 * (1.0 + std::fabs(a)); ++i) {
    if (fc <= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kGolden * (b - a);
      fc = f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kGolden * (b - a);
      fd = f(d);
    }
  }
  double best = fc <= fd ? c : d;
  // The probes stay strictly inside the range, so a minimum at an end is only approached;
  // comparing the ends returns it exactly.
  if (f(lo) < f(best)) best = lo;
  if (f(hi) < f(best)) best = hi;
  return best;
}

// Where g changes sign between `out` (g < 0) and `in` (g >= 0): the last point with g >= 0 found.
template <class G>
double BisectSign(G g, double out, double in) {
  for (int i = 0; i < 200; ++i) {
    const double m = 0.5 * (out + in);
    // The midpoint equals an end once the two are neighbouring doubles and no further halving is
    // possible.
    if (m == out || m == in) break;
    if (g(m) >= 0.0) in = m;
    else out = m;
  }
  // Returning the inner side guarantees g >= 0 there, which the caller needs before it takes a
  // square root.
  return in;
}

}  // namespace

// ---- the tool ----

CFibreContactTool::CFibreContactTool(const CCutterShape& cutter)
    : kind(cutter.kind), radius(cutter.radius), cornerRadius(cutter.cornerRadius), flatRadius(cutter.flatRadius),
      table(cutter.profileTable) {
  // Without a profile table the tool keeps empty band and ring lists.
  if (table.empty() || kind == CCutterShape::Unset) return;
  const int n = static_cast<int>(table.size());
  const double h0 = table[0].y;
  outerRadius = radius;
  for (const CVector2d& p : table) outerRadius = std::max(outerRadius, p.x);
  if (kind != CCutterShape::ProfileDefined) {
    const double rc = cornerRadius;
    ball = flatRadius <= 0.0;
    if (rc > 0.0 && h0 > 0.0) {
      // The corner arc ends at height rc, or earlier where the table takes over.
      cornerTop = std::min(rc, h0);
      if (flatRadius > 0.0) rings.push_back({flatRadius, 0.0, 0});  // the rim of the flat bottom
      if (h0 < rc) {
        // Radius of the arc where the table cuts it off: with rc = 5 and h0 = 2, q = 3 and the
        // ring lies sqrt(25 - 9) = 4 outside the flat.
        const double q = rc - h0;
        rings.push_back({flatRadius + std::sqrt(std::max(rc * rc - q * q, 0.0)), h0, 0});
      }
    }
    // Between the corner and the table the tool is a cylinder of its radius.
    if (h0 > rc) {
      bands.push_back({rc, h0, radius, radius, false, 0});
      if (rc > 0.0) rings.push_back({radius, rc, 0});
    }
  }
  // Only rising steps make a band, so dh is positive wherever a slope is divided by it. A step at
  // constant height is represented by the rings at its two ends.
  for (int k = 1; k < n; ++k)
    if (table[k].y > table[k - 1].y) bands.push_back({table[k - 1].y, table[k].y, table[k - 1].x, table[k].x, false, k});
  // Above the last table point the tool continues as a cylinder without upper limit; z1 equals z0
  // here, so code must test `top` before using z1. This entry also keeps the band list from being
  // empty for bandFloor below.
  bands.push_back({table[n - 1].y, table[n - 1].y, table[n - 1].x, table[n - 1].x, true, n});
  for (int k = 0; k < n; ++k) rings.push_back({table[k].x, table[k].y, k});
  bandFloor = bands.front().z0;
}

// Compares everything the constructor reads, exactly. A new constructor input has to be added here
// too, or a stale tool would be taken as matching.
bool CFibreContactTool::Matches(const CCutterShape& cutter) const {
  return kind == cutter.kind && radius == cutter.radius && cornerRadius == cutter.cornerRadius &&
         flatRadius == cutter.flatRadius && table == cutter.profileTable;
}

// ---- the accumulator ----

void CFibreContactAccumulator::Reset() {
  // Offsets, rules and normals keep old values and mean something only while hasLow or hasHigh is
  // set. The facet terms are deliberately left alone, since they depend on edge vectors and the
  // tool, not on the fibre.
  lowX = highX = 0.0;
  hasLow = hasHigh = pending_ = false;
  lowSegment = highSegment = 0;
  lowSlope = highSlope = false;
}

CVector3d CFibreContactAccumulator::Normal(const NormalRule& rule, const CVector3d& offset) const {
  const CVector3d& v = rule.v;
  switch (rule.kind) {
    case NormalRule::Torus:
      return TorusNormal(offset);
    case NormalRule::Sphere:
      return Unit({-offset.x, -offset.y, tool_.cornerRadius - offset.z});
    case NormalRule::Cone: {
      // v: the band's height and radius change, the cone's radius at the contact.
      const double dh = v.x, rho = v.y, dr = v.z;
      // The horizontal offset has length rho, so the result is a unit vector pointing towards the
      // axis: dh = 4 and dr = 3 give B = 5, a horizontal part of 0.8 and a z of 0.6.
      const double B = std::sqrt(dr * dr + dh * dh), k = dh / (rho * B);
      return {-(offset.x * k), -(offset.y * k), dr / B};
    }
    case NormalRule::EdgeRing: {
      const double hx = -offset.x, hy = -offset.y;
      // The z is chosen to make the normal perpendicular to the edge. v.z is not zero, because
      // EdgeRing records this rule only for an edge that crosses the ring's height.
      return Unit({hx, hy, -(hx * v.x + hy * v.y) / v.z});
    }
    case NormalRule::FacetRing: {
      const CVector3d n = Unit(v);
      // The triangle's winding is arbitrary, so the normal is turned to point along the fibre from
      // the contact back towards the tool.
      return n.x * offset.x > 0.0 ? CVector3d(-n.x, -n.y, -n.z) : n;
    }
    case NormalRule::Fixed:
      break;
  }
  return v;
}

void CFibreContactAccumulator::SettleNormals() {
  // Delaying the normals until an element is complete spares the square roots for contacts that a
  // later one replaces.
  if (!pending_) return;
  pending_ = false;
  if (hasLow) lowNormal = Normal(lowRule_, lowOffset);
  if (hasHigh) highNormal = Normal(highRule_, highOffset);
}

CVector3d CFibreContactAccumulator::TorusNormal(const CVector3d& offset) const {
  const double l = std::sqrt(offset.x * offset.x + offset.y * offset.y);
  const double rf = std::max(tool_.flatRadius, 0.0);
  // Under the flat bottom the contact normal is vertical; this also keeps l from being zero in the
  // division.
  if (l <= rf) return {0.0, 0.0, 1.0};
  // The normal points from the contact to the nearest point of the circle on which the corner arc
  // is centred. With rf = 3, rc = 2 and offset (4.2, 0, 0.4) it is (-1.2, 0, 1.6), or (-0.6, 0,
  // 0.8) as a unit vector.
  const double k = rf / l;
  return Unit({offset.x * k - offset.x, offset.y * k - offset.y, tool_.cornerRadius - offset.z});
}

void CFibreContactAccumulator::CornerVertex(const CVector3d& p) {
  const double z = p.z, y = p.y, rc = tool_.cornerRadius, rf = std::max(tool_.flatRadius, 0.0);
  if (z < 0.0 || z > tool_.cornerTop || std::fabs(y) > tool_.radius) return;
  // Tool radius at height z: rc = 2 and z = 0.4 give sqrt(0.4 * 3.6) = 1.2 beyond the flat.
  const double rho = z == 0.0 ? rf : rf + std::sqrt(std::max(z * (2.0 * rc - z), 0.0));
  const double w2 = rho * rho - y * y;
  if (w2 < 0.0) return;
  const double w = std::sqrt(w2);
  // Offsets run from the tool axis to the contact, so the low position, with the tool on the
  // smaller x side, has the positive one.
  const CVector3d low(w, y, z), high(-w, y, z);
  Take(p.x - w, low, {NormalRule::Torus, {}}, 0, true);
  Take(p.x + w, high, {NormalRule::Torus, {}}, 0, true);
}

void CFibreContactAccumulator::VertexFrustum(const CVector3d& p, const CFibreContactTool::Band& band) {
  const double z = p.z, y = p.y;
  if (z < band.z0 || (!band.top && z > band.z1)) return;
  // The unbounded top band has no height of its own; a height of 1 with no radius change describes
  // a cylinder and avoids a zero divisor.
  const double dh = band.top ? 1.0 : band.z1 - band.z0;
  const double dr = band.top ? 0.0 : band.r1 - band.r0;
  const double c = dr == 0.0 ? band.r0 : band.r0 + dr * (z - band.z0) / dh;
  if (!(c > 0.0)) return;
  const double w2 = c * c - y * y;
  if (w2 < 0.0) return;
  // Half the chord that the fibre cuts from the tool's circle at this height: radius 5 and y = 3
  // give 4, so the tool touches at p.x - 4 and p.x + 4.
  const double w = std::sqrt(w2);
  const NormalRule cone{NormalRule::Cone, {dh, c, dr}};
  Take(p.x - w, {w, y, z}, cone, band.segment, false);
  Take(p.x + w, {-w, y, z}, cone, band.segment, false);
}

void CFibreContactAccumulator::EdgeFrustum(const CVector3d& a, const CVector3d& b,
                                           const CFibreContactTool::Band& band) {
  if (!band.top && band.z1 < std::min(a.z, b.z)) return;
  if (band.z0 > std::max(a.z, b.z)) return;
  const double dh = band.top ? 1.0 : band.z1 - band.z0;
  const double dr = band.top ? 0.0 : band.r1 - band.r0;
  const double m = dr / dh;
  const double rho0 = band.r0 + m * (a.z - band.z0);
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  // With u = a.x - X, contact at parameter s means A s² + 2 (u dx + q) s + u² + c0 = 0. The tool
  // just touches the edge's line when this has a double root in s, which leaves a quadratic in u
  // with leading term L and discriminant D / L² up to a factor.
  const double A = dx * dx + dy * dy - m * m * dz * dz;
  const double q = a.y * dy - rho0 * m * dz;
  const double c0 = a.y * a.y - rho0 * rho0;
  const double L = m * m * dz * dz - dy * dy;
  if (A == 0.0 || L == 0.0) return;
  const double D = (dx * q) * (dx * q) - L * (q * q - A * c0);
  if (!(D > 0.0)) return;
  const double root = std::sqrt(D);
  for (const double sign : {-1.0, 1.0}) {
    const double u0 = (-dx * q + sign * root) / L;
    const double X = a.x - u0;
    if (!Extends(X)) continue;
    // The double root itself; outside 0..1 the touching point lies beyond the edge, and the end
    // vertices decide.
    const double s = -(u0 * dx + q) / A;
    if (!(s >= 0.0 && s <= 1.0)) continue;
    const double z = a.z + s * dz;
    // The upper height is excluded, so a contact on the border of two bands is not taken from
    // both.
    if (z < band.z0 || (!band.top && z >= band.z1)) continue;
    const double rho = rho0 + m * s * dz;
    // The equation squares the radius and so also admits the cone's mirror image past its apex; a
    // positive radius rules that out.
    if (!(rho > 0.0)) continue;
    const CVector3d P = Lerp(a, b, s);
    const CVector3d offset(P.x - X, P.y, P.z);
    Take(X, offset, {NormalRule::Cone, {dh, rho, dr}}, band.segment, false);
  }
}

void CFibreContactAccumulator::EdgeRing(const CVector3d& a, const CVector3d& b, double radius, double height,
                                        int32_t segment) {
  // An end exactly at the ring's height counts as below it. Horizontal edges therefore never pass,
  // and the division by b.z - a.z is sound.
  if ((a.z > height) == (b.z > height)) return;
  const double t = (height - a.z) / (b.z - a.z);
  // Equal ends bypass the interpolation so that the shared coordinate stays exact.
  const double px = a.x == b.x ? a.x : a.x + t * (b.x - a.x);
  const double py = a.y == b.y ? a.y : a.y + t * (b.y - a.y);
  const double w2 = radius * radius - py * py;
  if (!(w2 > 0.0)) return;
  const double w = std::sqrt(w2);
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const NormalRule rule{NormalRule::EdgeRing, {dx, dy, dz}};
  for (const double side : {1.0, -1.0}) Take(px - side * w, CVector3d(side * w, py, height), rule, segment, true);
}

void CFibreContactAccumulator::FacetRing(const CVector3d& a, const CVector3d& b, const CVector3d& c, double radius,
                                         double height, int32_t segment) {
  CVector2d chord[2];
  int found = 0;
  const CVector3d* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  for (int e = 0; e < 3 && found < 2; ++e) {
    const CVector3d& p = *edges[e][0];
    const CVector3d& q = *edges[e][1];
    // The same one-sided comparison as for edges makes a triangle cross the plane on either no
    // edges or two, even with a corner at that height.
    if ((p.z > height) == (q.z > height)) continue;
    const double t = (height - p.z) / (q.z - p.z);
    chord[found++] = CVector2d(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
  }
  // A chord parallel to the fibre has no single touching position inside it, and ey is a divisor
  // below.
  if (found < 2 || chord[1].y == chord[0].y || radius < 0.0) return;
  const CVector2d C0 = chord[0];
  const double ex = chord[1].x - C0.x, ey = chord[1].y - C0.y;
  const double e2 = ex * ex + ey * ey, len = std::sqrt(e2);
  const NormalRule rule{NormalRule::FacetRing, Cross(b - a, c - a)};
  for (const double sign : {-1.0, 1.0}) {
    // Places the circle's centre on the fibre at distance `radius` from the chord's line. A chord
    // from (0, -3) to (8, 3) with radius 3 gives X = (24 ± 30) / 6, that is 9 and -1, with feet at
    // t = 0.9 and 0.1.
    const double X = C0.x + (-ex * C0.y + sign * radius * len) / ey;
    if (!Extends(X)) continue;
    const double t = ((X - C0.x) * ex - C0.y * ey) / e2;
    if (!(t >= 0.0 && t <= 1.0)) continue;
    Take(X, CVector3d(C0.x + t * ex - X, C0.y + t * ey, height), rule, segment, true);
  }
}

void CFibreContactAccumulator::SphereEdge(const CVector3d& a, const CVector3d& b) {
  const double rc = tool_.cornerRadius;
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double D2 = dx * dx + dy * dy + dz * dz;
  // Lc is zero for an edge parallel to the fibre; its extreme positions come from its end
  // vertices.
  const double Lc = dy * dy + dz * dz;
  if (D2 == 0.0 || Lc == 0.0) return;
  const double az = a.z - rc;
  const double e = a.y * dy + az * dz;
  const double g = a.y * a.y + az * az;
  // The sphere's centre travels along the fibre at height rc, and it touches where its distance to
  // the edge's line equals rc. As for the cone, requiring a double root in s leaves a quadratic in
  // u.
  const double disc = (dx * e) * (dx * e) - Lc * (g * D2 - e * e - rc * rc * D2);
  if (!(disc > 0.0)) return;
  const double root = std::sqrt(disc);
  for (const double sign : {-1.0, 1.0}) {
    const double u = (dx * e + sign * root) / Lc;
    const double X = a.x - u;
    if (!Extends(X)) continue;
    const double s = -(u * dx + e) / D2;
    if (!(s >= 0.0 && s <= 1.0)) continue;
    const CVector3d foot = Lerp(a, b, s);
    // The equation knows the full sphere, but only the part up to cornerTop belongs to the tool.
    if (foot.z < 0.0 || foot.z > tool_.cornerTop) continue;
    Take(X, {foot.x - X, foot.y, foot.z}, {NormalRule::Sphere, {}}, 0, true);
  }
}

void CFibreContactAccumulator::TorusEdge(const CVector3d& a, const CVector3d& b) {
  const double zt = tool_.cornerTop, rc = tool_.cornerRadius, rf = tool_.flatRadius;
  const double dz = b.z - a.z;
  double lo = 0.0, hi = 1.0;
  if (dz == 0.0) {
    if (a.z < 0.0 || a.z > zt) return;
  } else {
    // Trims the edge to the corner's height range, because the radius formula holds only there.
    const double s0 = -a.z / dz, s1 = (zt - a.z) / dz;
    lo = std::max(lo, std::min(s0, s1));
    hi = std::min(hi, std::max(s0, s1));
    if (lo > hi) return;
  }
  const auto at = [&](double s) { return Lerp(a, b, s); };
  const auto rho = [&](double s) {
    const double z = std::clamp(a.z + s * dz, 0.0, zt);
    return rf + std::sqrt(std::max(z * (2.0 * rc - z), 0.0));
  };
  // Positive where the tool is wide enough at the edge point's height to reach across to the
  // fibre. It is concave in s, so the reachable parameters form one interval around its peak.
  const auto reach = [&](double s) { return rho(s) - std::fabs(a.y + s * (b.y - a.y)); };
  const double peak = GoldenMin([&](double s) { return -reach(s); }, lo, hi);
  if (reach(peak) < 0.0) return;
  const double sa = reach(lo) >= 0.0 ? lo : BisectSign(reach, lo, peak);
  const double sb = reach(hi) >= 0.0 ? hi : BisectSign(reach, hi, peak);
  const auto half = [&](double s) {
    const double r = rho(s), y = a.y + s * (b.y - a.y);
    return std::sqrt(std::max(r * r - y * y, 0.0));
  };
  // There is no simple closed form for the torus, so the extremes are searched. Within sa..sb the
  // half chord is concave, which makes x - half convex and x + half concave, as GoldenMin
  // requires.
  const double sLow = GoldenMin([&](double s) { return at(s).x - half(s); }, sa, sb);
  const double sHigh = GoldenMin([&](double s) { return -(at(s).x + half(s)); }, sa, sb);
  for (const auto& [s, side] : {std::pair{sLow, 1.0}, std::pair{sHigh, -1.0}}) {
    const CVector3d P = at(s);
    const double w = half(s);
    const CVector3d offset(side * w, P.y, std::clamp(P.z, 0.0, zt));
    Take(P.x - side * w, offset, {NormalRule::Torus, {}}, 0, true);
  }
}

void CFibreContactAccumulator::CornerEdge(const CVector3d& a, const CVector3d& b) {
  if (!(tool_.cornerTop > 0.0)) return;
  if (std::min(a.z, b.z) > tool_.cornerTop || std::max(a.z, b.z) < 0.0) return;
  if (tool_.ball) SphereEdge(a, b);
  else TorusEdge(a, b);
}

void CFibreContactAccumulator::CornerFacet(const CVector3d& a, const CVector3d& b, const CVector3d& c) {
  const double rc = tool_.cornerRadius, rf = std::max(tool_.flatRadius, 0.0);
  const CVector3d u = b - a, v = c - a;
  // The neighbouring fibres of one facet see the same edge vectors: what follows from them alone is kept.
  FacetTerms& f = facet_;
  const std::array<uint64_t, 6> key = {std::bit_cast<uint64_t>(u.x), std::bit_cast<uint64_t>(u.y),
                                       std::bit_cast<uint64_t>(u.z), std::bit_cast<uint64_t>(v.x),
                                       std::bit_cast<uint64_t>(v.y), std::bit_cast<uint64_t>(v.z)};
  // Comparing bit patterns makes a hit mean exactly the same vectors. The tool is not part of the
  // key, so an accumulator must keep one tool for its lifetime.
  const bool same = f.known && ((f.key[0] ^ key[0]) | (f.key[1] ^ key[1]) | (f.key[2] ^ key[2]) |
                                (f.key[3] ^ key[3]) | (f.key[4] ^ key[4]) | (f.key[5] ^ key[5])) == 0;
  if (!same) {
    f.known = true;
    f.key = key;
    // Set before the early returns, so a facet the corner cannot touch is remembered as such and
    // its neighbouring fibres leave at once.
    f.usable = false;
    CVector3d n = Cross(u, v);
    const double len = std::sqrt(Dot(n, n));
    if (len == 0.0) return;
    n = CVector3d(n.x / len, n.y / len, n.z / len);
    if (n.z < 0.0) n = CVector3d(-n.x, -n.y, -n.z);
    // A vertical facet would meet the corner at height rc, the end of its arc, and a facet with
    // n.x = 0 sets no limit along the fibre.
    if (n.z == 0.0 || n.x == 0.0) return;
    const double nxy = std::sqrt(n.x * n.x + n.y * n.y);
    f.n = n;
    f.rcNz = rc * n.z;
    f.rfNxy = rf * nxy;
    f.rcNx = rc * n.x;
    f.rfNx = rf * n.x / nxy;
    f.py = -rc * n.y - rf * n.y / nxy;
    f.pz = rc - rc * n.z;
    if (f.pz > tool_.cornerTop) return;
    f.uu = Dot(u, u), f.uv = Dot(u, v), f.vv = Dot(v, v);
    f.det = f.uu * f.vv - f.uv * f.uv;
    f.usable = f.det != 0.0;
  }
  if (!f.usable) return;
  const CVector3d& n = f.n;
  // Solves for the X at which the corner's point with normal n lies in the facet's plane. For rc =
  // 3, no flat, n = (0.6, 0, 0.8) and a plane through the origin, X = (-2.4 + 3) / 0.6 = 1 and P =
  // (-0.8, 0, 0.6), which is in the plane.
  const double X = (Dot(n, a) - f.rcNz + rc + f.rfNxy) / n.x;
  if (!Extends(X)) return;
  const CVector3d P(X - f.rcNx - f.rfNx, f.py, f.pz);
  // Strictly inside the triangle.
  const CVector3d w = P - a;
  const double wu = Dot(w, u), wv = Dot(w, v);
  const double s = (f.vv * wu - f.uv * wv) / f.det, t = (f.uu * wv - f.uv * wu) / f.det;
  // Contacts on the border are left to the edges and vertices.
  if (!(s > 0.0 && t > 0.0 && s + t < 1.0)) return;
  Take(X, {P.x - X, P.y, P.z}, {NormalRule::Fixed, n}, 0, true);
}

void CFibreContactAccumulator::Vertex(const CVector3d& p) {
  if (p.z < 0.0) return;
  if (tool_.cornerTop > 0.0 && p.z <= tool_.cornerTop) CornerVertex(p);
  // The bands ascend: below the first nothing touches.
  if (p.z < tool_.bandFloor) return;
  for (const CFibreContactTool::Band& band : tool_.bands) VertexFrustum(p, band);
}

bool CFibreContactAccumulator::AddVertex(const CVector3d& p) {
  Vertex(p);
  SettleNormals();
  return hasLow && hasHigh;
}

void CFibreContactAccumulator::EdgeInterior(const CVector3d& a, const CVector3d& b) {
  if (std::max(a.z, b.z) < 0.0) return;
  CornerEdge(a, b);
  if (!(tool_.bandFloor > std::max(a.z, b.z)))
    for (const CFibreContactTool::Band& band : tool_.bands) EdgeFrustum(a, b, band);
  for (const CFibreContactTool::Ring& ring : tool_.rings) EdgeRing(a, b, ring.radius, ring.height, ring.segment);
}

// Leaves the normals unsettled, unlike AddEdge; a caller that reads lowNormal or highNormal must
// settle them first.
[[gnu::flatten]] bool CFibreContactAccumulator::GatherEdge(const CVector3d& a, const CVector3d& b) {
  Vertex(a);
  Vertex(b);
  EdgeInterior(a, b);
  return hasLow && hasHigh;
}

bool CFibreContactAccumulator::AddEdge(const CVector3d& a, const CVector3d& b) {
  GatherEdge(a, b);
  SettleNormals();
  return hasLow && hasHigh;
}

bool CFibreContactAccumulator::AddTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c) {
  GatherTriangle(a, b, c);
  SettleNormals();
  return hasLow && hasHigh;
}

[[gnu::flatten]] bool CFibreContactAccumulator::GatherTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c) {
  const double top = std::max({a.z, b.z, c.z});
  // A triangle that only reaches the tip's level does not count as touched.
  if (top <= 0.0) return false;
  const double bottom = std::min({a.z, b.z, c.z});
  Vertex(a);
  Vertex(b);
  Vertex(c);
  EdgeInterior(a, b);
  EdgeInterior(b, c);
  EdgeInterior(c, a);
  // Bands get no facet test: a cone touches a plane along a straight line, which ends at a ring or
  // at the triangle's border, and both are covered.
  if (tool_.cornerTop > 0.0 && bottom <= tool_.cornerTop) CornerFacet(a, b, c);
  for (const CFibreContactTool::Ring& ring : tool_.rings)
    if (bottom <= ring.height && ring.height < top) FacetRing(a, b, c, ring.radius, ring.height, ring.segment);
  return hasLow && hasHigh;
}

// ---- intervals ----

CWeaveInterval WeaveIntervalFromContact(const CFibreContactAccumulator& acc, float extentLo, float extentHi,
                                        const CVector2f& along, const CVector2f& across, const CCutterShape& cutter,
                                        bool encodeLo, bool encodeHi) {
  // Turns the fibre frame into plan axes. For a fibre along Y, a vector (3, 4) becomes (4, 3); z
  // is unchanged.
  const auto world = [&](const CVector3d& v) {
    return CVector3d(v.x * along.x + v.y * across.x, v.x * along.y + v.y * across.y, v.z);
  };
  CWeaveInterval out;
  // Needs both ends found, since after Reset the positions are merely zero. Narrowing comes before
  // the extent tests so that they judge the values actually stored.
  out.lo = static_cast<float>(acc.lowX);
  out.hi = static_cast<float>(acc.highX);
  if (out.lo >= extentLo) {
    if (encodeLo)
      out.loContact.Encode(world(acc.lowOffset), world(acc.EndNormal(false)), acc.lowSegment, acc.lowSlope, cutter);
  } else {
    // An end cut off by the fibre's extent is no place where the tool touches, so it is marked as
    // having no contact. For an extent of 0..100, contacts at -2.5 and 7 give 0 without a contact
    // and 7 with one.
    out.lo = extentLo;
    out.loContact = {0.0f, CWeaveInterval::kNoContact};
  }
  if (out.hi > extentHi) {
    out.hi = extentHi;
    out.hiContact = {0.0f, CWeaveInterval::kNoContact};
  } else if (encodeHi) {
    out.hiContact.Encode(world(acc.highOffset), world(acc.EndNormal(true)), acc.highSegment, acc.highSlope, cutter);
  }
  return out;
}

bool CFibreContactCalculator::PrepareTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c) {
  // Each call starts afresh, so CoveredInterval describes the last prepared element, and only if
  // its preparation returned true.
  acc_.Reset();
  return acc_.AddTriangle(a, b, c);
}

bool CFibreContactCalculator::PrepareEdge(const CVector3d& a, const CVector3d& b) {
  acc_.Reset();
  return acc_.AddEdge(a, b);
}

CWeaveInterval CFibreContactCalculator::CoveredInterval(float lo, float hi, const CVector2f& across,
                                                        const CVector2f& along) {
  // The two directions arrive here as across, along and are passed on in the opposite order.
  return WeaveIntervalFromContact(acc_, lo, hi, along, across, cutter_);
}
