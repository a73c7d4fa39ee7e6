/*
 * Turns closed profiles into rings of boundary sites and nodes, and supplies the equations from
 * which bisector edges, their crossings and their points at a given clearance are computed.
 * BuildFromProfile draws corners one at a time and links them into segment sites, with a point
 * site at each reflex corner. Edges take their equations from the two sites beside them, so a
 * site's line or circle must be set before a bisector is made from it. Straight bisectors other
 * than mid-lines are written as P + tD with the clearance radius t as parameter. Splitting and
 * merging add new sites and leave the old objects in the store, marked as no longer valid.
 */
#include "Machining/Voronoi/VoronoiDiagram.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "Geometry/DiamondAngles.h"
#include "Geometry/GridVal.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }

// Counter-clockwise turns are the clockwise turns of the mirror image.
CVector2d Mirror(const CVector2d& v) { return {v.x, -v.y}; }

}  // namespace

double DiamondAngleFraction(const CVector2d& s, const CVector2d& e, const CVector2d& v) {
  return DiamondTurnRatio(Mirror(s), Mirror(e), Mirror(v));
}

CVector2d TurnByDiamondFraction(const CVector2d& s, const CVector2d& e, double t) {
  return Mirror(DiamondTurnDirection(Mirror(s), Mirror(e), t));
}

// ---- sites ----

BoundaryNode* VoronoiSite::StartNode() const {
  // The redirect counts only while the node's kind is kRedirect. The site's own start pointer
  // stays as it was, so Detach, which reads that pointer, does not touch the node redirected to.
  return start && start->kind == VoronoiKind::kRedirect ? start->redirectStart : start;
}

BoundaryNode* VoronoiSite::EndNode() const {
  return end && end->kind == VoronoiKind::kRedirect ? end->redirectEnd : end;
}

void VoronoiSite::SetSegment(const CVector2d& from, const CVector2d& to) {
  const CVector2d d = to - from;
  double length = std::sqrt(d.Dot(d));
  // A side of no length gets a zero normal instead of a division by zero. From (0,0) to (4,0) the
  // normal is (0,1) and the offset 0, so n.p - c is positive to the left of travel.
  if (length == 0.0) length = 1.0;
  isArc = false;
  normalOrCentre = PerpLeft(d) / length;
  offsetOrRadius = normalOrCentre.Dot(from);
  geometryValid = true;
}

void VoronoiSite::SetArc(const CVector2d& centre, double radius) {
  isArc = true;
  normalOrCentre = centre;
  offsetOrRadius = radius;
  geometryValid = true;
}

double VoronoiSite::ParamOf(const CVector2d& p) const {
  if (!isArc) {
    const CVector2d a = start->pos, d = end->pos - a;
    const double t = (p - a).Dot(d) / d.Dot(d);
    // An overshoot of up to 1e-10 is snapped to the end, so that rounding at an end point does not
    // fail the 0 to 1 test in EquidistantOnRay.
    if (t >= -1e-10 && t < 0.0) return 0.0;
    if (t > 1.0 && t <= 1.0000000001) return 1.0;
    return t;
  }
  // Only point sites have a parameter among arcs: the share of the turn from the start node's
  // direction to the end node's. With directions (0,1) and (1,0), a point at (1,1) from the centre
  // has parameter 0.5.
  if (offsetOrRadius != 0.0) return -1.0;
  return DiamondAngleFraction(start->dir, end->dir, p - normalOrCentre);
}

CVector2d VoronoiSite::FootPoint(const CVector2d& p) const {
  if (!isArc) return p - normalOrCentre * (normalOrCentre.Dot(p) - offsetOrRadius);
  // Taken apart because the formula below would divide 0 by 0 when p is the point itself.
  if (offsetOrRadius == 0.0) return normalOrCentre;
  const CVector2d v = p - normalOrCentre;
  // With a negative radius the foot lies across the centre from p, in keeping with DistanceTo: for
  // p 3 from the centre and radius -5, both give 8.
  return normalOrCentre + v * (offsetOrRadius / std::sqrt(v.Dot(v)));
}

double VoronoiSite::DistanceTo(const CVector2d& p, int extend) const {
  if (isArc) {
    const CVector2d v = p - normalOrCentre;
    return std::fabs(std::sqrt(v.Dot(v)) - offsetOrRadius);
  }
  const CVector2d a = start->pos, d = end->pos - a;
  const double dd = d.Dot(d);
  const double t = dd > 0.0 ? (p - a).Dot(d) / dd : 0.0;
  // Beyond an end the distance is that to the end point, unless extend prolongs the segment on
  // that side; then the distance to the endless line is used.
  if (t < 0.0 && extend != -1) {
    const CVector2d v = p - a;
    return std::sqrt(v.Dot(v));
  }
  if (t > 1.0 && extend != 1) {
    const CVector2d v = p - end->pos;
    return std::sqrt(v.Dot(v));
  }
  return std::fabs(normalOrCentre.Dot(p) - offsetOrRadius);
}

bool VoronoiSite::ExtremePoint(const CVector2d& d, CVector2d& point, double& value) const {
  if (isArc) {
    point = normalOrCentre;
    value = d.Dot(normalOrCentre);
    return false;
  }
  const double vs = d.Dot(start->pos), ve = d.Dot(end->pos);
  if (vs > ve) point = start->pos, value = vs;
  else point = end->pos, value = ve;
  return true;
}

// Solves distance(o + a d) = a, which needs d to be a unit vector. Segment: n.(o + a d) - c = a is
// linear in a. Arc: squaring |o + a d - C| = a + r cancels a squared, so this is linear too. For
// the line y = 0 with normal (0,1), o = (0,4) and d = (0,-1) give a = 2 and x = (0,2).
bool VoronoiSite::EquidistantOnRay(const CVector2d& o, const CVector2d& d, CVector2d& x, double& a,
                                   double& param) const {
  if (!isArc) {
    a = (offsetOrRadius - normalOrCentre.Dot(o)) / (normalOrCentre.Dot(d) - 1.0);
  } else {
    const CVector2d oc = o - normalOrCentre;
    a = (offsetOrRadius * offsetOrRadius - oc.Dot(oc)) / (2.0 * (d.Dot(oc) - offsetOrRadius));
  }
  // Written as a negation so that a NaN from 0 / 0 is turned down along with negative distances.
  // On this path x and param are left unset.
  if (!(a >= 0.0)) return false;
  x = o + d * a;
  param = ParamOf(x);
  return param >= 0.0 && param <= 1.0;
}

void VoronoiSite::Detach() {
  // A node's link is cleared only if it still names this site; a node already handed to another
  // site keeps its new link.
  if (start && start->siteB == this) start->siteB = nullptr;
  if (end && end->siteA == this) end->siteA = nullptr;
  start = end = nullptr;
}

CVector2d VoronoiSite::NormalAt(const CVector2d& p) const {
  if (!isArc) return normalOrCentre;
  const double r = offsetOrRadius == 0.0 ? 1.0 : offsetOrRadius;
  return (p - normalOrCentre) / r;
}

// ---- vertices and nodes ----

double VoronoiVertex::ParamOn(const VoronoiSite* site) const {
  if (site == siteA) return paramA;
  if (site == siteB) return paramB;
  if (site == siteC) return paramC;
  return -1.0;
}

void VoronoiVertex::ReplaceEdge(VoronoiEdge* old, VoronoiEdge* replacement) {
  // Only the first matching slot changes, slot 3 being tried first, so an edge that meets the
  // vertex twice keeps its other slot.
  for (int slot : {3, 0, 1, 2}) {
    if (edge[slot] == old) {
      edge[slot] = replacement;
      return;
    }
  }
}

void BoundaryNode::Init(int k, const CVector2d& point, double r) {
  pos = point;
  kind = k;
  radius = r;
  // A node is the end of its incoming site (parameter 1 on siteA) and the start of its outgoing
  // one (parameter 0 on siteB), so ParamOn answers for nodes as it does for diagram vertices.
  paramA = 1.0;
  paramB = 0.0;
  redirectStart = redirectEnd = nullptr;
}

// ---- edges ----

void VoronoiEdge::SetBisector(VoronoiSite* s1, VoronoiSite* s2, double vanishing) {
  kind = BisectorKind::kNone;
  left = s1;
  right = s2;
  regionId = -1;
  if (!s1->isArc && !s2->isArc) {
    const CVector2d n1 = s1->normalOrCentre, n2 = s2->normalOrCentre;
    const double c1 = s1->offsetOrRadius, c2 = s2->offsetOrRadius;
    const double cross = n1.y * n2.x - n1.x * n2.y, dot = n1.Dot(n2);
    if (cross != 0.0) {
      // P is where the two lines cross, s being its distance along the first line from n1 * c1. D
      // is scaled so that n1.D = n2.D = 1, which makes the parameter the radius. Sides y = 0 with
      // normal (0,1) and x = 4 with normal (-1,0) give s = 4, P = (4,0), D = (-1,1); radius 1 is
      // at (3,1).
      const double s = (c2 - c1 * dot) / cross;
      if (std::fabs(s) < vanishing && 1.0 + dot != 0.0) {
        kind = BisectorKind::kLine;
        const CVector2d p = n1 * c1 + CVector2d(n1.y, -n1.x) * s;
        const CVector2d d = (n1 + n2) / (1.0 + dot);
        data[0] = p.x, data[1] = p.y, data[2] = d.x, data[3] = d.y;
        return;
      }
    }
    // Parallel sides, or sides crossing too far away, have a mid-line only when they face each
    // other across a gap, e being half of it. Normals (0,1) and (0,-1) with offsets 0 and -6 give
    // e = 3 and a line through (0,3). The radius is constant along it, so D is not a rate per
    // radius here. Otherwise the kind stays kNone.
    const double e = (-c2 - c1) / 2.0;
    if (dot < 0.0 && e > 0.0) {
      kind = BisectorKind::kMidLine;
      const CVector2d p = n1 * (e + c1), d = PerpLeft(n1) * e;
      data[0] = p.x, data[1] = p.y, data[2] = d.x, data[3] = d.y;
    }
    return;
  }
  if (s1->isArc && s2->isArc && s1->normalOrCentre == s2->normalOrCentre) {
    const double r1 = s1->offsetOrRadius, r2 = s2->offsetOrRadius;
    // Concentric arcs have an equidistant circle when their signed radii differ in sign or one is
    // 0. Radii 2 and -6 give a circle of radius 4, which is 2 from each arc; only one point of it
    // is stored.
    if (r1 * r2 <= 0.0) {
      kind = BisectorKind::kCircle;
      data[0] = s1->normalOrCentre.x + (r1 - r2) / 2.0;
      data[1] = s1->normalOrCentre.y;
      data[2] = data[3] = 0.0;
    }
    return;
  }
  // No equation is stored for this kind; PointAtRadius works it out from the two sites and branch.
  kind = BisectorKind::kConic;
  data[0] = data[1] = data[2] = data[3] = 0.0;
}

void VoronoiEdge::SetAtNode(BoundaryNode* node) {
  left = node->Incoming();
  right = node->Outgoing();
  start = nullptr;
  // The node is the lower end and the upper end stays open. Both sites must already be linked to
  // the node, and its kind chosen, since the kind decides the equation.
  end = node;
  mark = -1;
  regionId = -1;
  data[0] = data[1] = data[2] = data[3] = 0.0;
  if (node->kind == VoronoiKind::kJoint) {
    kind = BisectorKind::kRay;
    data[0] = node->pos.x, data[1] = node->pos.y, data[2] = node->dir.x, data[3] = node->dir.y;
    return;
  }
  if (node->kind == VoronoiKind::kBridgeNode) {
    kind = BisectorKind::kConic;
    return;
  }
  kind = BisectorKind::kLine;
  const CVector2d n1 = left->NormalAt(node->pos), n2 = right->NormalAt(node->pos);
  // The denominator is 0 when the normals are opposite, as at a spike that doubles back on itself;
  // the direction is then zero and the edge stays at the node for every radius.
  const double den = 1.0 + n1.Dot(n2);
  const CVector2d d = den == 0.0 ? CVector2d() : (n1 + n2) / den;
  data[0] = node->pos.x, data[1] = node->pos.y, data[2] = d.x, data[3] = d.y;
}

VertexCandidates VoronoiEdge::IntersectWithSite(const VoronoiSite* site, double maxRadius) const {
  VertexCandidates out;
  const CVector2d p = P(), d = D();
  if (!site->isArc) {
    const CVector2d n = site->normalOrCentre;
    const double den = 1.0 - d.Dot(n), num = n.Dot(p) - site->offsetOrRadius;
    // Comparing products keeps the division out until den is known to be nonzero, and bounds |t|
    // by maxRadius. With P = (4,0), D = (-1,1) and the side y = 6 facing down, den = 2 and num =
    // 6, so t = 3 at (1,3), which is 3 from all three sides.
    if (maxRadius * std::fabs(den) > std::fabs(num)) {
      const double t = num / den;
      out.Add(p + d * t, t);
    }
    return out;
  }
  const CVector2d pc = p - site->normalOrCentre;
  const double r = site->offsetOrRadius;
  // |P + tD - C| = t + r squared gives A t^2 + 2B t + E = 0. A ray's D has unit length, so its A
  // is only rounding noise and the equation is solved as linear further down.
  const double A = d.Dot(d) - 1.0, B = d.Dot(pc) - r, E = pc.Dot(pc) - r * r;
  if (kind != BisectorKind::kRay && A != 0.0) {
    const double disc = B * B - A * E;
    if (disc < 0.0) return out;
    const double root = std::sqrt(disc);
    const double t1 = (-B - root) / A, t2 = (root - B) / A;
    const bool in1 = std::fabs(t1) < maxRadius, in2 = std::fabs(t2) < maxRadius;
    // One root far out of range is the sign of a tiny A, where the near root loses digits to
    // cancellation. The linear root t0 is then tried, and taken if it leaves the smaller remainder
    // in the quadratic.
    if (in1 != in2 && B != 0.0) {
      const double t = in1 ? t1 : t2;
      const double t0 = -E / (2.0 * B);
      if (std::fabs(t * (A * t + 2.0 * B) + E) > std::fabs(E + t0 * (2.0 * B - A * E / (2.0 * B)))) {
        out.Add(p + d * t0, t0);
        return out;
      }
    }
    // Both roots go out even if one or both exceed maxRadius or are negative, so the radius of
    // each candidate still has to be tested.
    out.Add(p + d * t1, t1);
    out.Add(p + d * t2, t2);
    return out;
  }
  if (B != 0.0) {
    const double t0 = -E / (2.0 * B);
    out.Add(p + d * t0, t0);
  }
  return out;
}

CVector2d VoronoiEdge::PointAtRadius(double a) const {
  // Returns the end's exact position rather than one recomputed with rounding.
  if (end && end->radius == a) return end->pos;
  if (kind == BisectorKind::kLine || kind == BisectorKind::kRay) {
    if (!start) return P() + D() * a;
    const double rs = start->radius, re = end->radius;
    // A closed edge is interpolated between its ends instead of using P and D, so it meets both
    // vertices. Radii 5 at the start and 1 at the end put radius 2 a quarter of the way up from
    // the end.
    const double f = rs == re ? 0.0 : (a - re) / (rs - re);
    if (start->pos == end->pos) return end->pos;
    return end->pos + (start->pos - end->pos) * f;
  }
  if (kind == BisectorKind::kConic) {
    const double sign = branch ? 1.0 : -1.0;
    if (left->isArc && right->isArc) {
      const CVector2d c1 = left->normalOrCentre, c2 = right->normalOrCentre;
      const double l = left->offsetOrRadius + a, m = right->offsetOrRadius + a;
      const CVector2d d = c2 - c1;
      // Crosses the circles of radius l and m about the two centres: o is the share of the way
      // from c1 to c2, t the offset across it, to the left when branch is set. Points at (0,0) and
      // (6,0) with a = 5 give o = 1/2 and t = 2/3, so (3,4).
      const double h = d.Dot(d);
      const double o = ((l * l - m * m) / h + 1.0) / 2.0;
      const double t = sign * SafeSqrt(l * l / h - o * o);
      return c1 + d * o + PerpLeft(d) * t;
    }
    const VoronoiSite* arc = left->isArc ? left : right;
    const VoronoiSite* seg = left->isArc ? right : left;
    const CVector2d c = arc->normalOrCentre, n = seg->normalOrCentre;
    const double r = arc->offsetOrRadius;
    // e is the height of the sought point above the arc's centre along n, f its offset along the
    // line. For the point (0,2), the line y = 0 with normal (0,1) and a = 5, e = 3 and f = 4, so
    // (-4,5) when branch is set.
    const double e = a - n.Dot(c) + seg->offsetOrRadius;
    const double f = sign * SafeSqrt((a + r) * (a + r) - e * e);
    return c + n * e + CVector2d(-n.y, n.x) * f;
  }
  // On the remaining kinds the radius does not single out a point, so the lower end stands in, or
  // the stored point while there is none.
  return end ? end->pos : P();
}

void VoronoiEdge::Reverse() {
  // Left and right are relative to the edge's direction, so ends and sides must be exchanged
  // together.
  std::swap(start, end);
  std::swap(left, right);
}

double VoronoiEdge::RightParamOf(const VoronoiVertex* vertex) const {
  // A ray leaves the boundary at a right angle or nearly so, and the right parameter hardly moves
  // along it; the radius measures progress instead.
  if (kind == BisectorKind::kRay) return vertex->radius;
  return vertex->ParamOn(right);
}

double VoronoiEdge::RightParamAdvance(const CVector2d& point, double radius) const {
  if (kind == BisectorKind::kRay) return radius;
  return right->ParamOf(point) - end->ParamOn(right);
}

bool VoronoiEdge::InRange(double lo, double hi, const VoronoiVertex* vertex) const {
  if (kind == BisectorKind::kRay) return !start || start->radius >= vertex->radius;
  // Climbing an edge, the parameter on the left site falls and that on the right site rises. From
  // a boundary node they start at 1 and 0, so lo = 0.4 and hi = 0.3 pass on an open edge; a closed
  // one must also reach at least that far.
  if (end->ParamOn(left) < lo || end->ParamOn(right) > hi) return false;
  if (!start) return true;
  return start->ParamOn(left) <= lo && start->ParamOn(right) >= hi;
}

bool VoronoiEdge::ClearsVertex(bool& flag, const VoronoiEdge* other, bool useRight) const {
  // An edge still open above has no vertex to test, so it passes. The flag is written only in some
  // of the cases below, so it needs a value before the call.
  const VoronoiVertex* s = other->start;
  if (!s) return true;
  if (kind == BisectorKind::kRay) {
    const CVector2d p = P(), d = D();
    // Positive to the right of the ray. A vertex exactly on the ray passes for both sides.
    const double side = (s->pos - p).Dot(CVector2d(d.y, -d.x));
    return (useRight ? side : -side) >= 0.0;
  }
  const VoronoiSite* site = useRight ? right : left;
  // Fails unless the site, prolonged away from the edge's other side, comes strictly nearer to the
  // vertex than the vertex's own radius.
  if (!(site->DistanceTo(s->pos, useRight ? 1 : -1) < s->radius)) return false;
  if (!site->isArc) {
    // The flag becomes true only when both ends of the other edge lie behind the site's line.
    if (site->normalOrCentre.Dot(other->end->pos) - site->offsetOrRadius >= 0.0) return true;
    flag = site->normalOrCentre.Dot(s->pos) - site->offsetOrRadius < 0.0;
    return true;
  }
  // A point site has no line, so the direction stored at its near node takes the normal's place.
  // Bridge nodes are left out because AddBridgeNode gives them no direction.
  if (site->offsetOrRadius == 0.0 && site->start->kind != VoronoiKind::kBridgeNode &&
      site->end->kind != VoronoiKind::kBridgeNode) {
    const CVector2d dir = useRight ? site->start->dir : site->end->dir;
    if ((other->end->pos - site->normalOrCentre).Dot(dir) >= 0.0) return true;
    flag = (s->pos - site->normalOrCentre).Dot(dir) < 0.0;
  }
  return true;
}

// ---- polygons ----

BoundaryNode* VoronoiPolygon::AddNode(int kind, const CVector2d& point) {
  BoundaryNode& node = nodes.emplace_back();
  node.Init(kind, point, 0.0);
  return &node;
}

VoronoiSite* VoronoiPolygon::AddSite(BoundaryNode* from, BoundaryNode* to) {
  VoronoiSite& site = sites.emplace_back();
  site.start = from;
  site.end = to;
  from->siteB = &site;
  to->siteA = &site;
  return &site;
}

CVector2d ProfilePoint(const CMsArrayView& points, const CGridCView& profile, int index, double x) {
  CGridCCursor cursor(profile);
  const auto pointAt = [&](int position) {
    const CVector3f p = points.Get(GridVal::Index(cursor.GetVertex(position)));
    return CVector2d(p.x, p.y);
  };
  const CVector2d p = pointAt(index);
  const int count = profile.count;
  // Word 0 and the last word are the same corner of a closed profile. Giving them one parity and
  // the same neighbours moves both by the same amount, so the ring still closes.
  const int i = index == 0 ? count - 1 : index;
  // A positive x moves the words of even position and a negative x those of odd position; the
  // others stay put.
  if (x == 0.0 || (x > 0.0) == (i % 2 == 1)) return p;
  const CVector2d next = pointAt(index + 1 == count ? 1 : index + 1);
  const CVector2d prev = pointAt(index == 0 ? count - 2 : index - 1);
  const CVector2d n = PerpLeft(prev - next);
  const auto hash = [](double v) {
    const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(v)) - 10760939u;
    return ((bits & 0x7FFFFFFu) % 20000u) * 0.00005;
  };
  // The shift comes from the coordinates and x alone, so a word asked for again gives the same
  // point, as the comparisons in ProfileCorners need. The fraction kept is in [0, 1), so no point
  // moves by |x| or more.
  double f = hash(n.y - n.x) + hash(n.x + x);
  f -= std::trunc(f);
  return p + UnitVector2d(n) * (std::fabs(x) * f);
}

namespace {

// The corners of a profile in the order the ring is built: the distinct points from position count - 1 down to 1,
// a repeated word (which would make a side of no length, whose bisectors no vertex solves) folded into the corner
// before it and the run at the end that repeats the first corner folded into the first. A corner carries the
// break of any word it stands for. Read one at a time, as a large profile's corners would be tens of megabytes
// of fresh memory.
class ProfileCorners {
public:
  struct Corner {
    CVector2d at;
    bool breakAfter;  // the word the side leaving this corner starts from has marker code 4
    bool breakHere;   // the corner's own last word has marker code 4
  };

  ProfileCorners(const CMsArrayView& points, const CGridCView& profile, double perturbation)
      : points_(points), profile_(profile), cursor_(profile), perturbation_(perturbation),
        count_(profile.count), position_(profile.count - 1) {
    // Fewer than two words give no corner at all: marking the first as taken makes Next return
    // false at once.
    if (position_ < last_) {
      firstTaken_ = true;
      return;
    }
    Read(first_);
    // Words A B C C A yield the corners A, C, B: the last word is read first and the two C fold
    // together. Had word 1 also been A, it would be folded into the first corner here and last_
    // would rise to 2.
    for (; last_ <= position_ && Point(last_) == first_.at; ++last_)
      first_.breakAfter = first_.breakAfter || Marker4(last_);
  }

  // The next corner; false past the last.
  bool Next(Corner& corner) {
    if (!firstTaken_) {
      corner = first_;
      firstTaken_ = true;
      return true;
    }
    if (position_ < last_) return false;
    Read(corner);
    return true;
  }

  bool Marker4(int position) { return GridVal::Marker(cursor_.GetVertex(position % count_)) == 4; }

private:
  CVector2d Point(int position) const { return ProfilePoint(points_, profile_, position, perturbation_); }

  // The corner of the words from position_ down while they repeat its point.
  void Read(Corner& corner) {
    corner.at = peeked_ ? peek_ : Point(position_);
    corner.breakAfter = corner.breakHere = Marker4(position_);
    peeked_ = false;
    while (--position_ >= last_) {
      // The point that ends a run is kept for the next call, which saves computing it twice.
      peek_ = Point(position_);
      if (!(peek_ == corner.at)) {
        peeked_ = true;
        return;
      }
      corner.breakAfter = corner.breakAfter || Marker4(position_);
      corner.breakHere = Marker4(position_);
    }
  }

  const CMsArrayView& points_;
  const CGridCView& profile_;
  CGridCCursor cursor_;
  double perturbation_;
  int count_;
  int position_;  // the next word to read
  int last_ = 1;  // the lowest word not folded into the first corner
  Corner first_{};
  bool firstTaken_ = false;
  CVector2d peek_;  // the point of word position_, once read
  bool peeked_ = false;
};

}  // namespace

void VoronoiPolygon::BuildFromProfile(const CMsArrayView& points, const CGridCView& profile, bool hole,
                                      double vanishingDistance, double perturbation) {
  isHole = hole ? 1 : 0;
  firstSite = nullptr;
  // Turns are judged by their sine; below 1 / vanishingDistance two sides count as parallel.
  const double s0 = 1.0 / vanishingDistance;
  ProfileCorners corners(points, profile, perturbation);
  using Corner = ProfileCorners::Corner;
  Corner first, second, ahead;
  // Each side needs the corner after its end to judge the turn there, so the ring cannot start
  // with fewer than three corners.
  if (!corners.Next(first) || !corners.Next(second) || !corners.Next(ahead))
    ThrowAtSourceLocation("voronoi\\VoronoiFunctions", __LINE__, MessageId::VoronoiFailurePleasePerturbInput);
  // The side from h to the new corner p, turning towards q there; a reflex turn puts a point site at p.
  const auto addSide = [&](BoundaryNode* h, BoundaryNode* p, const CVector2d& q, bool breakMarker, bool breakAtP) {
    const CVector2d u = p->pos - h->pos, v = q - p->pos;
    double divisor = std::sqrt(u.Dot(u)) * std::sqrt(v.Dot(v));
    if (divisor == 0.0) divisor = 1.0;
    const double s = Cross(u, v) / divisor;
    if (s < -s0) {
      // The corner becomes two nodes at one place with the point site between them: p2 ends the
      // incoming side and p begins the next. p has to be the outgoing one because the caller goes
      // on from it, and its direction is the next side's normal.
      BoundaryNode* p2 = AddNode(VoronoiKind::kJoint, p->pos);
      p2->dir = UnitVector2d(PerpLeft(u));
      p->SetDirection(VoronoiKind::kJoint, UnitVector2d(PerpLeft(v)));
      VoronoiSite* site = AddSite(h, p2);
      site->SetSegment(h->pos, p2->pos);
      site->breakMarker = breakMarker;
      VoronoiSite* point = AddSite(p2, p);
      point->SetArc(p->pos, 0.0);
      point->breakMarker = breakMarker && breakAtP;
      firstSite = point;
      return;
    }
    // Nearly straight on: the node becomes a joint whose ray follows the mean normal, as the
    // crossing of two almost parallel lines is ill-defined. A fold back has u.v < 0 and stays a
    // corner.
    if (std::fabs(s) <= s0 && u.Dot(v) >= 0.0)
      p->SetDirection(VoronoiKind::kJoint, UnitVector2d(UnitVector2d(PerpLeft(u)) + UnitVector2d(PerpLeft(v))));
    VoronoiSite* site = AddSite(h, p);
    site->SetSegment(h->pos, p->pos);
    site->breakMarker = breakMarker;
    // Overwritten with every side, so in the end it names the site that runs into the first node.
    firstSite = site;
  };
  BoundaryNode* firstNode = AddNode(VoronoiKind::kCorner, first.at);
  BoundaryNode* h = firstNode;
  Corner before = first, here = second;
  // The window before, here, ahead moves one corner per turn. With corners A, C, B the loop adds
  // A-C and C-B, the second with ahead wrapped to A, and the call after it adds B-A turning
  // towards C.
  for (bool closing = false;;) {
    BoundaryNode* p = AddNode(VoronoiKind::kCorner, here.at);
    addSide(h, p, ahead.at, before.breakAfter, here.breakHere);
    h = p;
    before = here;
    here = ahead;
    if (closing) break;
    if (!corners.Next(ahead)) ahead = first, closing = true;
  }
  // The ring closes on the first corner, whose own break is that of word 0.
  addSide(h, firstNode, second.at, before.breakAfter, corners.Marker4(0));
}

BoundaryNode* VoronoiPolygon::SplitSite(VoronoiSite* site, const CVector2d& x) {
  const CVector2d foot = site->FootPoint(x);
  BoundaryNode* node = AddNode(VoronoiKind::kFootNode, foot);
  // On a point site the foot is the point itself, and this direction is what divides the turn
  // between the two halves' parameters.
  node->dir = x == foot ? CVector2d() : UnitVector2d(x - foot);
  BoundaryNode* from = site->start;
  BoundaryNode* to = site->end;
  // Bridge nodes reached through a redirect hold the site too; they take the half on their side.
  BoundaryNode* redirectedStart = site->StartNode();
  BoundaryNode* redirectedEnd = site->EndNode();
  // The geometry and the redirected nodes are read before Detach clears the site's ends. Both
  // halves take the same line or circle unchanged, which avoids the rounding of recomputing it
  // from shorter pieces.
  const VoronoiSite geometry = *site;
  site->Detach();
  VoronoiSite* first = AddSite(from, node);
  VoronoiSite* second = AddSite(node, to);
  for (VoronoiSite* part : {first, second}) {
    part->isArc = geometry.isArc;
    part->normalOrCentre = geometry.normalOrCentre;
    part->offsetOrRadius = geometry.offsetOrRadius;
    part->geometryValid = geometry.geometryValid;
    part->breakMarker = geometry.breakMarker;
  }
  if (redirectedStart && redirectedStart != from && redirectedStart->siteB == site) redirectedStart->siteB = first;
  if (redirectedEnd && redirectedEnd != to && redirectedEnd->siteA == site) redirectedEnd->siteA = second;
  // The old site stays in the store, so walks over all sites still meet it; this mark tells it
  // apart.
  site->geometryValid = false;
  return node;
}

BoundaryNode* VoronoiPolygon::AddBridgeNode(const CVector2d& x, double a, BoundaryNode* from, BoundaryNode* to) {
  BoundaryNode* node = AddNode(VoronoiKind::kBridgeNode, x);
  node->radius = a;
  node->siteA = from->siteA;
  node->siteB = to->siteB;
  // The neighbouring sites keep from and to as their own ends; StartNode and EndNode lead to the
  // new node only once those nodes have the kind kRedirect.
  from->redirectEnd = node;
  to->redirectStart = node;
  return node;
}

VoronoiSite* VoronoiPolygon::MergeAtNode(BoundaryNode* node) {
  VoronoiSite* in = node->siteA;
  VoronoiSite* out = node->siteB;
  // The far ends are read first, since Detach clears them. The merged site takes the outgoing
  // site's geometry and break marker, so both sites must lie on one line or circle, as the halves
  // made by SplitSite do.
  BoundaryNode* from = in->start;
  BoundaryNode* to = out->end;
  const VoronoiSite geometry = *out;
  in->Detach();
  out->Detach();
  in->geometryValid = out->geometryValid = false;
  node->kind = VoronoiKind::kRemoved;
  VoronoiSite* merged = AddSite(from, to);
  merged->isArc = geometry.isArc;
  merged->normalOrCentre = geometry.normalOrCentre;
  merged->offsetOrRadius = geometry.offsetOrRadius;
  merged->geometryValid = true;
  merged->breakMarker = geometry.breakMarker;
  return merged;
}
