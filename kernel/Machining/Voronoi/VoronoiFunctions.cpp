/*
 * Holds the geometry behind the Voronoi sweep: the least clearance of the profiles, narrowest
 * points on edges, the choice of a link direction, relabelling of a face's edges, and the circles
 * touching three sites. The solvers share one model: a segment is a normal n and offset c with n.X
 * - c as the signed distance, an arc is a centre and radius, and a circle of radius rho touches
 * them where n.X - c = rho or |X - C| = rho + r. Each solver first empties its output, so a
 * degenerate case leaves no candidates. FindExtremeSite and ReassignFaceEdges change the linked
 * structure in place, the first by moving the polygon's first site.
 */
#include "Machining/Voronoi/VoronoiFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/GridVal.h"
#include "Geometry/PolynomialRoots.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

// Ten times the spacing of doubles at 1. It is compared with site parameters, which run from 0 to
// 1, and not with lengths.
constexpr double kTolerance = 2.220446049250313e-15;

// Projects p on the line through a and b and clamps the foot to the segment; z counts as much as x
// and y. For a = (0,0,0), b = (10,0,0), p = (13,4,0), t is 1.3, clamped to 1, and the result 9 +
// 16 = 25. A segment of no length gives the distance to a.
double SquaredSegmentDistance3d(const CVector3f& p, const CVector3f& a, const CVector3f& b) {
  const CVector3d P = ToVector3d(p), A = ToVector3d(a), B = ToVector3d(b);
  const CVector3d d = B - A;
  const double dd = d.Dot(d);
  double t = dd > 0.0 ? (P - A).Dot(d) / dd : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const CVector3d v = P - (A + d * t);
  return v.Dot(v);
}

}  // namespace

namespace {

// The profile vertices in a tree of boxes (halved at the median of the longer side), so that the vertices near a
// segment are found without scanning a whole strip of the pocket: a densely sampled straight wall puts every one
// of its vertices into one strip.
class ClearancePoints {
public:
  explicit ClearancePoints(const CMsArrayView& points, const std::vector<int>& indices) {
    points_.reserve(indices.size());
    for (int i : indices) points_.push_back(points.Get(i));
    // Only a first guess: 100 points reserve 26 nodes, yet halving them to leaves of 6 or 7 makes
    // 31. The vector may therefore move while the tree is built.
    nodes_.reserve(2 * (points_.size() / kLeaf) + 2);
    nodes_.push_back({});
    Build(0, 0, static_cast<int32_t>(points_.size()));
  }

  // Calls f(p) for every vertex whose box is within the window [x0, x1] x [y0, y1] the callback keeps up to date.
  template <class Window, class F>
  void Visit(Window&& window, F&& f) const {
    // An inner node takes one entry off and puts two on, so the stack grows by one per level.
    // Halving a 32-bit count down to leaves of 8 takes fewer than 32 levels, well within the 128
    // entries.
    int32_t stack[2 * kMaxDepth];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = nodes_[static_cast<size_t>(stack[--top])];
      double x0, y0, x1, y1;
      // Asked again at every node, because a call of f in an earlier leaf may have narrowed the
      // window; boxes already on the stack are then dropped.
      window(x0, y0, x1, y1);
      if (node.x1 < x0 || node.x0 > x1 || node.y1 < y0 || node.y0 > y1) continue;
      if (node.count > 0) {
        for (int32_t k = node.first; k < node.first + node.count; ++k) f(points_[static_cast<size_t>(k)]);
        continue;
      }
      stack[top++] = node.first;
      stack[top++] = node.first + 1;
    }
  }

private:
  static constexpr int32_t kLeaf = 8;
  static constexpr int kMaxDepth = 64;
  struct Node {
    double x0, y0, x1, y1;
    int32_t first;  // leaf: first vertex; inner node: first of its two children
    int32_t count;  // vertices of a leaf; 0 for an inner node
  };

  // Fills the node at slot for the points lo up to hi, reordering them within that range. Nodes
  // are addressed by index throughout, as a reference would dangle once push_back moves the
  // vector.
  void Build(int32_t slot, int32_t lo, int32_t hi) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int32_t k = lo; k < hi; ++k) {
      const CVector3f& p = points_[static_cast<size_t>(k)];
      x0 = std::min<double>(x0, p.x), x1 = std::max<double>(x1, p.x);
      y0 = std::min<double>(y0, p.y), y1 = std::max<double>(y1, p.y);
    }
    // Written as a leaf first; a range of more than kLeaf points is turned into an inner node
    // below.
    nodes_[static_cast<size_t>(slot)] = {x0, y0, x1, y1, lo, hi - lo};
    if (hi - lo <= kLeaf) return;
    const bool alongX = x1 - x0 >= y1 - y0;
    // The split is by count, not by coordinate, so the recursion ends even when all points
    // coincide. Points equal to the median may fall on either side, which does no harm as each
    // child measures its own box.
    const int32_t half = lo + (hi - lo) / 2;
    std::nth_element(points_.begin() + lo, points_.begin() + half, points_.begin() + hi,
                     [&](const CVector3f& a, const CVector3f& b) { return alongX ? a.x < b.x : a.y < b.y; });
    // Both children are added before either is built, since Visit finds the second at first + 1
    // and the recursion appends further nodes.
    const int32_t child = static_cast<int32_t>(nodes_.size());
    nodes_[static_cast<size_t>(slot)].first = child;
    nodes_[static_cast<size_t>(slot)].count = 0;
    nodes_.push_back({});
    nodes_.push_back({});
    Build(child, lo, half);
    Build(child + 1, half, hi);
  }

  std::vector<CVector3f> points_;
  std::vector<Node> nodes_;
};

}  // namespace

// Least 3D distance from a profile vertex to a segment of any profile, taken over all pairs but a
// segment and its own ends. It starts from a distance between two vertices and lowers it while
// searching the tree, so later searches get narrower. Fewer than two vertices give 0.
double MinimumClearance(const CMsArrayView& points, const std::vector<CGridCView>& profiles) {
  std::vector<int> indices;
  for (const CGridCView& profile : profiles) {
    CGridCCursor cursor(profile);
    // The last vertex of a profile is left out here and below, being taken as a repeat of the
    // first.
    for (int k = 0; k + 1 < profile.count; ++k) indices.push_back(GridVal::Index(cursor.GetVertex(k)));
  }
  if (indices.size() < 2) return 0.0;
  // The sort only serves to find a starting bound: the first two vertices in x are often near each
  // other. If they coincide, the result is 0.
  std::sort(indices.begin(), indices.end(),
            [&](int a, int b) { return points.Get(a).x < points.Get(b).x; });
  const CVector3f first = points.Get(indices[0]), second = points.Get(indices[1]);
  double best = (ToVector3d(first) - ToVector3d(second)).Dot(ToVector3d(first) - ToVector3d(second));
  double d = std::sqrt(best);
  const ClearancePoints tree(points, indices);
  for (const CGridCView& profile : profiles) {
    CGridCCursor cursor(profile);
    const int count = profile.count;
    for (int k = 0; k + 1 < count; ++k) {
      // Segment k runs from the vertex before k to k, and the one for k = 0 closes the loop. With
      // count 5 the segments are 3-0, 0-1, 1-2 and 2-3.
      const CVector3f a = points.Get(GridVal::Index(cursor.GetVertex(k == 0 ? count - 2 : k - 1)));
      const CVector3f b = points.Get(GridVal::Index(cursor.GetVertex(k)));
      // Only vertices within d of the segment can come nearer; the margin keeps rounding out of the question.
      const auto window = [&](double& x0, double& y0, double& x1, double& y1) {
        // The window reads d by reference and so shrinks with each better distance. A box in x and
        // y suffices for a 3D distance, as the distance in the plane is never the larger.
        x0 = std::min<double>(a.x, b.x) - (d + 0.01), x1 = std::max<double>(a.x, b.x) + (d + 0.01);
        y0 = std::min<double>(a.y, b.y) - (d + 0.01), y1 = std::max<double>(a.y, b.y) + (d + 0.01);
      };
      tree.Visit(window, [&](const CVector3f& p) {
        // Compared by position and not by index, so another vertex lying on an end of the segment
        // is passed over too.
        if (p == a || p == b) return;
        const double s = SquaredSegmentDistance3d(p, a, b);
        if (s < best) {
          best = s;
          d = std::sqrt(best);
        }
      });
    }
  }
  return d;
}

// Finds the point of an edge midway between its two sites, writes it to record and tells whether
// it counts as a bottleneck of its own. The record is filled before the range tests, so after
// false it may hold a rejected point.
bool EdgeBottleneck(VoronoiVertex& record, VoronoiEdge& edge, double tolerance) {
  VoronoiVertex* s = edge.start;
  VoronoiVertex* e = edge.end;
  if (!s || !e) return false;
  CVector2d point;
  double radius = 0.0;
  const VoronoiSite* l = edge.left;
  const VoronoiSite* r = edge.right;
  // The radius does not vary along this kind of edge, so the middle of the edge stands for all of
  // it.
  if (edge.kind == BisectorKind::kMidLine) {
    radius = s->radius == e->radius ? s->radius : (s->radius + e->radius) / 2.0;
    point = s->pos == e->pos ? s->pos : (s->pos + e->pos) / 2.0;
  } else if (edge.kind == BisectorKind::kConic) {
    if (l->isArc && r->isArc) {
      const CVector2d d = r->normalOrCentre - l->normalOrCentre;
      const double len = std::sqrt(d.Dot(d));
      // The gap between the circles on the line of centres. Centres 10 apart with radii 2 and 4
      // leave g = 4: radius 2, at 2 + 2 = 4 from the left centre. Overlapping circles have no such
      // point.
      const double g = len - l->offsetOrRadius - r->offsetOrRadius;
      if (g < 0.0) return false;
      radius = g / 2.0;
      point = len == 0.0 ? l->normalOrCentre : l->normalOrCentre + d * ((l->offsetOrRadius + g / 2.0) / len);
    } else {
      const VoronoiSite* arc = l->isArc ? l : r;
      const VoronoiSite* seg = l->isArc ? r : l;
      const CVector2d c = arc->normalOrCentre, n = seg->normalOrCentre;
      // Height of the arc's centre over the segment's line. With h = 10 and an arc radius of 4 the
      // radius is 3: the point lies 3 above the foot f and 7 = 4 + 3 from the centre.
      const double h = n.Dot(c) - seg->offsetOrRadius;
      if (h - arc->offsetOrRadius < 0.0) return false;
      radius = (h - arc->offsetOrRadius) / 2.0;
      const CVector2d f = c - n * h;
      // A centre on the line has h = 0, and the division is avoided by taking the foot itself.
      point = f == c ? f : f + (c - f) * (radius / h);
    }
  } else if (edge.kind == BisectorKind::kCircle) {
    const CVector2d c = l->normalOrCentre;
    const CVector2d m = (s->pos + e->pos) / 2.0;
    const double half = std::fabs(l->offsetOrRadius - r->offsetOrRadius) / 2.0;
    point = c + UnitVector2d(m - c) * half;
    radius = half;
  } else {
    return false;
  }
  record.kind = VoronoiKind::kBottleneckRecord;
  record.pos = point;
  record.radius = radius;
  record.siteA = edge.left;
  record.siteB = edge.right;
  record.edge[0] = &edge;
  // An edge may run either way along a site, so its end parameters are put in order first.
  const double la = std::min(s->ParamOn(l), e->ParamOn(l)), ha = std::max(s->ParamOn(l), e->ParamOn(l));
  const double lb = std::min(s->ParamOn(r), e->ParamOn(r)), hb = std::max(s->ParamOn(r), e->ParamOn(r));
  // The point must lie within the edge's range on both sites. Most edges fail on the first site asked, so the
  // other parameter is found only when needed, and a segment (the cheaper) is asked before an arc.
  const auto insideA = [&] {
    record.paramA = l->ParamOf(point);
    return la <= record.paramA && record.paramA <= ha;
  };
  const auto insideB = [&] {
    record.paramB = r->ParamOf(point);
    return lb <= record.paramB && record.paramB <= hb;
  };
  if (l->isArc && !r->isArc ? !insideB() || !insideA() : !insideA() || !insideB()) return false;
  // A conic end where a conic, a ray and a parallel bisector meet; asked only for a point near an end, as the
  // three edges of each end lie elsewhere in memory.
  const auto junction = [&](const VoronoiVertex* v) {
    if (edge.kind != BisectorKind::kConic) return false;
    VoronoiEdge* conic = nullptr;
    bool ray = false, parallel = false;
    for (int slot : {3, 0, 1}) ClassifyEdgeKind(conic, ray, parallel, v->edge[slot]);
    return conic && ray && parallel;
  };
  const CVector2d ds = point - s->pos, de = point - e->pos;
  const double dStart = std::sqrt(ds.Dot(ds)), dEnd = std::sqrt(de.Dot(de));
  if (dStart >= tolerance && dEnd >= tolerance) return true;
  // Nearer than the tolerance to an end, the point counts only if it is not the end itself, lies
  // strictly inside both ranges and neither end is a junction.
  if (dStart != 0.0 && dEnd != 0.0 && la < record.paramA && record.paramA < ha && lb < record.paramB &&
      record.paramB < hb && !junction(s) && !junction(e)) {
    // One site on which the point keeps clear of both 0 and 1 is enough; the second is tried only
    // when the first fails.
    if (std::min(std::fabs(record.paramA), std::fabs(1.0 - record.paramA)) >= kTolerance) return true;
    if (std::min(std::fabs(record.paramB), std::fabs(1.0 - record.paramB)) >= kTolerance) return true;
  }
  return false;
}

// Counts over slots 0, 1 and 3, so the result is 0 to 3. An edge with mark 1 counts whichever way
// it runs.
int CountLeavingEdges(const VoronoiVertex& vertex) {
  int count = 0;
  for (int slot : {0, 1, 3}) {
    const VoronoiEdge* e = vertex.edge[slot];
    if (e && (e->mark == 1 || e->start == &vertex)) ++count;
  }
  return count;
}

// An unmarked edge arriving at vertex may be turned round when its end radii agree within the
// tolerance and its start counts all three edges as leaving. This edge is one of those three, so
// turning it gives the start an arriving edge.
bool MayReverse(const VoronoiEdge& edge, const VoronoiVertex* vertex, double tolerance) {
  const VoronoiVertex* s = edge.start;
  if (s == vertex || edge.mark == 1 || !s || !edge.end) return false;
  if (std::fabs(s->radius - edge.end->radius) > tolerance) return false;
  return CountLeavingEdges(*s) == 3;
}

// Gathers over several calls: nothing is ever reset, so the caller must clear the three results
// first. Of several conics the last one stays.
void ClassifyEdgeKind(VoronoiEdge*& conicSlot, bool& rayFlag, bool& parallelFlag, VoronoiEdge* edge) {
  if (!edge) return;
  if (edge->kind == BisectorKind::kConic) conicSlot = edge;
  else if (edge->kind == BisectorKind::kRay) rayFlag = true;
  else if (edge->kind == BisectorKind::kMidLine || edge->kind == BisectorKind::kCircle) parallelFlag = true;
}

// Returns a unit direction inside the widest gap between the directions found on the first count
// polygons: segment normals, and lines from an arc's centre to its ends. Angles are diamond
// angles, 0 to 4 for a full turn, and the starting values 0 and 2 bound the half turn searched.
CVector2d ChooseLinkDirection(VoronoiHeapVector<VoronoiPolygon>& polygons, int count) {
  // Sorted once when every direction is in: inserting each at its place is quadratic in the sites.
  std::vector<double> values{0.0, 2.0};
  const auto add = [&](CVector2d v) {
    // A direction and its opposite count as the same, so both are folded into the upper half
    // plane.
    if (v.y <= 0.0) v = -v;
    const double angle = v.DiamondAngle();
    // A NaN would break the ordering std::sort relies on.
    if (!std::isnan(angle)) values.push_back(angle);
  };
  for (int i = 0; i < count; ++i) {
    VoronoiSite* first = polygons[i].firstSite;
    if (!first) continue;
    VoronoiSite* site = first;
    size_t guard = 0;
    do {
      if (!site->isArc) add(site->normalOrCentre);
      else if (site->offsetOrRadius != 0.0) {
        add(site->StartNode()->pos - site->normalOrCentre);
        add(site->EndNode()->pos - site->normalOrCentre);
      }
      // The guard ends the walk if the links do not lead back to the first site within about the
      // polygon's number of sites.
      site = site->EndNode()->Outgoing();
    } while (site && site != first && ++guard <= polygons[i].sites.size());
  }
  std::sort(values.begin(), values.end());
  double lo = 0.0, hi = 0.0, widest = -1.0;
  for (size_t k = 0; k + 1 < values.size(); ++k) {
    // Of equally wide gaps the lowest is kept, as only a strictly wider one replaces it.
    if (values[k + 1] - values[k] > widest) {
      widest = values[k + 1] - values[k];
      lo = values[k];
      hi = values[k + 1];
    }
  }
  // The weights add up to 1, so the angle falls strictly inside the gap, off its middle. For a gap
  // from 0 to 1 it is about 0.379, which gives (0.621, 0.379) before scaling to unit length.
  const double a = lo == hi ? lo : 0.62105767601 * lo + 0.37894232399 * hi;
  // Undoes the diamond angle: q is the quadrant and f the share of it passed, on the square |x| +
  // |y| = 1. An angle of 1.5 gives q = 1, f = 0.5 and the vector (-0.5, 0.5).
  const int q = static_cast<int>(a);
  const double f = a - q;
  CVector2d v;
  switch (q) {
    case 0: v = {1.0 - f, f}; break;
    case 1: v = {-f, 1.0 - f}; break;
    case 2: v = {f - 1.0, -f}; break;
    case 3: v = {f, f - 1.0}; break;
    default: break;
  }
  double length = std::sqrt(v.Dot(v));
  if (length == 0.0) length = 1.0;
  return v / length;
}

// Walks the polygon's ring for the site reaching farthest along direction and makes it the first
// site, so later walks begin there. A polygon without a first site is left unchanged.
void FindExtremeSite(VoronoiPolygon& polygon, const CVector2d& direction) {
  VoronoiSite* first = polygon.firstSite;
  if (!first) return;
  VoronoiSite* best = nullptr;
  bool bestIsSegment = false;
  CVector2d bestPoint;
  double bestValue = 0.0;
  VoronoiSite* site = first;
  size_t guard = 0;
  do {
    CVector2d point;
    double value = 0.0;
    const bool segment = site->ExtremePoint(direction, point, value);
    // On a tie a segment gives way to the site after it, while any other site stays. A segment at
    // 5 followed by an arc at 5 yields the arc, and a further segment at 5 does not replace it.
    if (!best || value > bestValue || (value == bestValue && bestIsSegment)) {
      best = site;
      bestIsSegment = segment;
      bestPoint = point;
      bestValue = value;
    }
    site = site->EndNode()->Outgoing();
  } while (site && site != first && ++guard <= polygon.sites.size());
  polygon.firstSite = best;
  polygon.extremeSite = best;
  polygon.extremePoint = bestPoint;
  polygon.extremeValue = bestValue;
}

// Walks the edges of a face from the node to stopEdge, putting newSite on the walked side of each
// edge and vertex. Returns true when the walk meets stopEdge heading for its start. An exception
// leaves the edges already passed changed.
bool ReassignFaceEdges(BoundaryNode* node, VoronoiEdge* stopEdge, VoronoiSite* newSite, int side) {
  bool atStart = true;
  VoronoiEdge* q = node->edge[0];
  size_t guard = 0;
  while (q && q != stopEdge) {
    if (++guard > 1000000)
      ThrowAtSourceLocation("voronoi\\VoronoiFunctions", 881, MessageId::VoronoiFailurePleasePerturbInput);
    // atStart means the walk heads for the edge's start. Left and right are as seen from start to
    // end, so the same side of the walk changes name when the heading does.
    if ((side == 1) == atStart) q->left = newSite;
    else q->right = newSite;
    VoronoiVertex* r = atStart ? q->start : q->end;
    if (!r) ThrowAtSourceLocation("voronoi\\VoronoiFunctions", 881, MessageId::VoronoiFailurePleasePerturbInput);
    double param;
    // A ray belongs to an end of the site, so its parameter is set exactly instead of being
    // computed from the position.
    if (q->kind == BisectorKind::kRay) param = side == 0 ? 0.0 : 1.0;
    else param = std::clamp(newSite->ParamOf(r->pos), 0.0, 1.0);
    const bool four = r->kind == VoronoiKind::kBridgeVertex || r->kind == VoronoiKind::kBottleneck;
    int slot = -1;
    for (int k = 0; k < 4; ++k)
      if (r->edge[k] == q) slot = k;
    int next = -1;
    const auto set = [&](VoronoiSite*& s, double& p, int n) {
      s = newSite;
      p = param;
      next = n;
    };
    // Slots go round a vertex as 0, 1, 3, or 0, 1, 2, 3 with four edges. Site A lies between slots
    // 3 and 0, B between 0 and 1, C after 1 and D between 2 and 3. Side 0 steps forward and side 1
    // back: arriving by slot 1, side 0 sets C and side 1 sets B, leaving by slot 0.
    if (slot == 3) {
      if (side == 0) set(r->siteA, r->paramA, 0);
      else if (four) set(r->siteD, r->paramD, 2);
      else set(r->siteC, r->paramC, 1);
    } else if (slot == 0) {
      if (side == 0) set(r->siteB, r->paramB, 1);
      else set(r->siteA, r->paramA, 3);
    } else if (slot == 1) {
      if (side == 0) set(r->siteC, r->paramC, four ? 2 : 3);
      else set(r->siteB, r->paramB, 0);
    } else if (slot == 2 && four) {
      if (side == 0) set(r->siteD, r->paramD, 3);
      else set(r->siteC, r->paramC, 1);
    } else {
      ThrowAtSourceLocation("voronoi\\VoronoiFunctions", 881, MessageId::VoronoiFailurePleasePerturbInput);
    }
    VoronoiEdge* nextEdge = r->edge[next];
    if (!nextEdge) ThrowAtSourceLocation("voronoi\\VoronoiFunctions", 881, MessageId::VoronoiFailurePleasePerturbInput);
    // Entering the next edge at its end means walking towards its start.
    atStart = nextEdge->end == r;
    q = nextEdge;
  }
  return atStart;
}

void SolveSegmentArcArc(VertexCandidates& out, const VoronoiSite& segment, const VoronoiSite& arc1,
                        const VoronoiSite& arc2, double maxRadius) {
  out = VertexCandidates();
  const CVector2d n = segment.normalOrCentre;
  const double c = segment.offsetOrRadius;
  const CVector2d c1 = arc1.normalOrCentre, c2 = arc2.normalOrCentre;
  const double r1 = arc1.offsetOrRadius, r2 = arc2.offsetOrRadius;
  // Two arcs of radius 0 are points: the centre lies on their perpendicular bisector, m plus t
  // times the turned d, at a height of t v + w over the segment.
  if (r1 == 0.0 && r2 == 0.0) {
    const CVector2d d = c2 - c1;
    const double S = d.Dot(d), len = std::sqrt(S);
    const CVector2d m = c1 == c2 ? c1 : (c1 + c2) / 2.0;
    const double v = d.x * n.y - d.y * n.x, w = n.Dot(m) - c;
    // v / len is the sine of the angle between the normal and the line joining the points. When it
    // is tiny, or the points coincide, the general form below is used.
    if (len != 0.0 && std::fabs(v / len) > 0.001) {
      double t1 = 0, t2 = 0;
      // The middle coefficient is passed halved, here and below. As t counts in lengths of d, the
      // limit is divided by len.
      const int roots = SolveQuadratic(v * v - S, v * w, w * w - S / 4.0, maxRadius / len, false, t1, t2);
      if (roots == 0) return;
      out.Add(m + CVector2d(-d.y, d.x) * t1, t1 * v + w);
      if (roots == 2) out.Add(m + CVector2d(-d.y, d.x) * t2, t2 * v + w);
      return;
    }
  }
  // In the segment's own frame t is a centre's position along the line and h its height over it.
  // Subtracting the two tangency conditions, each solved for rho, leaves a quadratic in the
  // position x alone.
  const double t1 = n.y * c1.x - n.x * c1.y, t2 = n.y * c2.x - n.x * c2.y;
  const double h1 = n.Dot(c1) - c, h2 = n.Dot(c2) - c;
  const double m1 = 2.0 * (h1 + r1), m2 = 2.0 * (h2 + r2);
  if (m1 == 0.0 || m2 == 0.0) return;
  double x1 = 0, x2 = 0;
  const int roots = SolveQuadratic(m2 - m1, t2 * m1 - t1 * m2,
                                   (t1 * t1 - r1 * r1 + h1 * h1) * m2 - (t2 * t2 - r2 * r2 + h2 * h2) * m1,
                                   maxRadius, false, x1, x2);
  for (int k = 0; k < roots; ++k) {
    const double x = k == 0 ? x1 : x2;
    // The radius follows from the first arc's condition. With h1 = 4, r1 = 2 and x = t1 it is (16
    // - 4) / 12 = 1, and the centre is 3 = 1 + 2 from the arc's.
    const double rho = ((x - t1) * (x - t1) - r1 * r1 + h1 * h1) / m1;
    out.Add(n * (c + rho) + CVector2d(n.y, -n.x) * x, rho);
  }
}

// Refines a known circle by three Newton steps on all three tangency conditions at once. It needs
// a start near the solution; true means only that every step was finite, and false may leave
// centre and radius partly moved.
bool PolishTangentCircle(CVector2d& centre, double& radius, const VoronoiSite& a, const VoronoiSite& b,
                         const VoronoiSite& c) {
  constexpr int kSteps = 3;
  const VoronoiSite* const sites[3] = {&a, &b, &c};
  // A site's distance from the centre with its sign by the side of the site's line or circle, and its gradient;
  // NaN at an arc's centre.
  const auto signedDistance = [&](const VoronoiSite& s, CVector2d& gradient) {
    if (!s.isArc) {
      gradient = s.normalOrCentre;
      return s.normalOrCentre.Dot(centre) - s.offsetOrRadius;
    }
    const CVector2d v = centre - s.normalOrCentre;
    const double length = std::sqrt(v.Dot(v));
    if (!(length > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    gradient = v / length;
    return length - s.offsetOrRadius;
  };
  // The side of each site the centre lies on, fixed at the start.
  double side[3];
  // Kept fixed so that a step across a line or circle does not flip the sign of its equation
  // between steps.
  for (int k = 0; k < 3; ++k) {
    CVector2d unused;
    side[k] = signedDistance(*sites[k], unused) < 0.0 ? -1.0 : 1.0;
  }
  for (int step = 0; step < kSteps; ++step) {
    // Each site's distance less the radius, and the distance's gradient.
    CVector2d g[3];
    double f[3];
    for (int k = 0; k < 3; ++k) {
      f[k] = side[k] * signedDistance(*sites[k], g[k]) - radius;
      if (!std::isfinite(f[k])) return false;
      g[k] = g[k] * side[k];
    }
    // g_k . dX - dr = -f_k: the differences of the rows give dX, the first row then dr.
    const CVector2d u = g[0] - g[1], w = g[0] - g[2];
    const double det = u.x * w.y - u.y * w.x;
    // Zero when the gradients do not determine a step, as when two of them are equal. The negated
    // test catches NaN as well.
    if (!(std::fabs(det) > 0.0)) return false;
    const double p = f[1] - f[0], q = f[2] - f[0];
    const CVector2d dx((p * w.y - q * u.y) / det, (q * u.x - p * w.x) / det);
    const double dr = g[0].Dot(dx) + f[0];
    if (!std::isfinite(dx.x) || !std::isfinite(dx.y) || !std::isfinite(dr)) return false;
    centre = centre + dx;
    radius += dr;
  }
  return true;
}

// Circumcentre as p3 + ku u + kv v, from ku + a kv = 1/2 and b ku + kv = 1/2. For p3 = (0,0),
// point1 = (4,0), point2 = (0,2) both factors are 1/2 and the centre is (2,1).
void SolveThreePoints(VertexCandidates& out, const VoronoiSite& point1, const VoronoiSite& point2,
                      const VoronoiSite& point3) {
  out = VertexCandidates();
  const CVector2d p3 = point3.normalOrCentre;
  const CVector2d u = point1.normalOrCentre - p3, v = point2.normalOrCentre - p3;
  // Points in line or coinciding have no circle. Past this test u and v are not zero, so the
  // divisions below hold.
  if (u.x * v.y - u.y * v.x == 0.0) return;
  const double a = u.Dot(v) / u.Dot(u), b = u.Dot(v) / v.Dot(v);
  if (a == 1.0 && b == 1.0) return;
  double ku, kv;
  // Divides by whichever of a - 1 and b - 1 is farther from zero.
  if (std::fabs(b - 1.0) <= std::fabs(a - 1.0)) {
    const double s = 2.0 * ((b - 1.0) / (a - 1.0) + b);
    if (s == 0.0) return;
    ku = 1.0 / s;
    kv = 0.5 - ku * b;
  } else {
    const double s = 2.0 * ((a - 1.0) / (b - 1.0) + a);
    if (s == 0.0) return;
    kv = 1.0 / s;
    ku = 0.5 - kv * a;
  }
  const CVector2d x = p3 + u * ku + v * kv;
  const CVector2d r = x - p3;
  out.Add(x, std::sqrt(r.Dot(r)));
}

void SolveSegmentSegmentArc(VertexCandidates& out, const VoronoiSite& segment1, const VoronoiSite& segment2,
                            const VoronoiSite& arc) {
  out = VertexCandidates();
  const CVector2d n1 = segment1.normalOrCentre, n2 = segment2.normalOrCentre;
  const double c1 = segment1.offsetOrRadius, c2 = segment2.offsetOrRadius;
  const CVector2d C = arc.normalOrCentre;
  const double r = arc.offsetOrRadius;
  const double dot = n1.Dot(n2), cross = n1.x * n2.y - n1.y * n2.x;
  // Equal normals fix no single radius for a position and would divide by zero. Opposite ones
  // pass: k is then 0 and the radius is rho0 all along.
  if (dot - 1.0 == 0.0) return;
  const double k = cross / (dot - 1.0), rho0 = (c1 - c2 * dot) / (dot - 1.0);
  // Centre X = (c2 + rho) n2 + x PerpLeft(n2) with rho = rho0 + k x; |X - C| = rho + r.
  const CVector2d p0 = n2 * (c2 + rho0) - C, p1 = n2 * k + PerpLeft(n2);
  // A x^2 + 2 B x + E = 0 with B the half coefficient, hence B * B - A * E below. When A is 0 one
  // root is left, -E / (2 B).
  const double A = p1.Dot(p1) - k * k, B = p0.Dot(p1) - k * (rho0 + r);
  const double E = p0.Dot(p0) - (rho0 + r) * (rho0 + r);
  if (A == 0.0) {
    if (B == 0.0) return;
    const double x = -E / (2.0 * B);
    out.Add(n2 * (c2 + rho0 + k * x) + PerpLeft(n2) * x, rho0 + k * x);
    return;
  }
  const double disc = B * B - A * E;
  if (disc < 0.0) return;
  const double root = std::sqrt(disc);
  // Both roots are handed on, whatever the sign of their radius.
  for (double x : {(-B - root) / A, (root - B) / A})
    out.Add(n2 * (c2 + rho0 + k * x) + PerpLeft(n2) * x, rho0 + k * x);
}

void SolveThreeSegments(VertexCandidates& out, const VoronoiSite& s1, const VoronoiSite& s2,
                        const VoronoiSite& s3) {
  out = VertexCandidates();
  // n_i.X - rho = c_i by Cramer's rule.
  const CVector2d a = s1.normalOrCentre, b = s2.normalOrCentre, c = s3.normalOrCentre;
  const double ca = s1.offsetOrRadius, cb = s2.offsetOrRadius, cc = s3.offsetOrRadius;
  const auto det3 = [](double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                       double m21, double m22) {
    return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
  };
  const double det = det3(a.x, a.y, -1, b.x, b.y, -1, c.x, c.y, -1);
  // Near zero when two of the normals are nearly alike. Normals (0,1), (1,0), (0,-1) with offsets
  // 0, 0, -10 give 2, and a circle of radius 5 about (5,5).
  if (std::fabs(det) < 1e-12) return;
  const double x = det3(ca, a.y, -1, cb, b.y, -1, cc, c.y, -1) / det;
  const double y = det3(a.x, ca, -1, b.x, cb, -1, c.x, cc, -1) / det;
  const double rho = det3(a.x, a.y, ca, b.x, b.y, cb, c.x, c.y, cc) / det;
  out.Add({x, y}, rho);
}

// Takes a and c as facing each other with opposite normals; c's own normal is never read. Half the
// gap is then the radius: offsets 0 and -10 give e = 5. The third site only fixes the place along
// the middle line.
void SolveParallel(VertexCandidates& out, const VoronoiSite& a, const VoronoiSite& c, const VoronoiSite& third) {
  out = VertexCandidates();
  const CVector2d n = a.normalOrCentre;
  const double e = (-c.offsetOrRadius - a.offsetOrRadius) / 2.0;
  if (!(e > 0.0)) return;
  const CVector2d p = n * (e + a.offsetOrRadius), u = PerpLeft(n);
  if (!third.isArc) {
    // n3.(p + s u) - c3 = e
    const CVector2d n3 = third.normalOrCentre;
    const double den = n3.Dot(u);
    // The third segment is parallel to the pair, so it marks no single place on the middle line.
    if (den == 0.0) return;
    const double s = (e + third.offsetOrRadius - n3.Dot(p)) / den;
    out.Add(p + u * s, e);
    return;
  }
  // |p + s u - C| = e + r
  const CVector2d w = p - third.normalOrCentre;
  const double rr = e + third.offsetOrRadius;
  // u has unit length, so the quadratic in s has a leading coefficient of 1 and needs no division.
  const double B = w.Dot(u), E = w.Dot(w) - rr * rr;
  const double disc = B * B - E;
  if (disc < 0.0) return;
  const double root = std::sqrt(disc);
  out.Add(p + u * (-B - root), e);
  out.Add(p + u * (-B + root), e);
}
