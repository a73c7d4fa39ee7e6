// Tracing an offset level into a toolpath builder as one closed profile: arcs around arc sites and straight
// pieces along segments, joined where the offset crosses the diagram's edges. With smoothing every corner is
// first rounded by an arc whose centre rises along the corner's bisector edge as far as the neighbouring corners,
// the tolerance and the largest rounding radius allow; corners rounded too little are put back sharp.

#include <algorithm>
#include <cmath>
#include <list>

#include "Geometry/Curves/Arc2d.h"
#include "Machining/Voronoi/OffsetDiagram.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"

namespace {

// Move types: the rounded profile goes to the builder's first set, the sharp one to its second.
constexpr int32_t kRoundingArc = 1;
constexpr int32_t kSharpPoint = 2;
constexpr int32_t kBackToExit = 3;
// Runs between corners, which belong to no rounding.
constexpr int32_t kAlongSite = 4;

double Distance(const CVector2d& a, const CVector2d& b) {
  const CVector2d d = a - b;
  return std::sqrt(d.Dot(d));
}

bool IsRayEndingAt(const OffsetEdge* e, const OffsetNode* node) {
  return e && e->kind == OffsetEdgeKind::kRay && e->upper == node;
}

// The larger real root of a u^2 + 2 b u + c = 0; false when there is none.
bool LargerRoot(double a, double b, double c, double& root) {
  // With a zero the equation is linear. Otherwise both roots are compared, since a negative a
  // swaps their order: 1, -2.5, 6 has the roots 3 and 2 and gives 3.
  if (a == 0.0) {
    if (b == 0.0) return false;
    root = -c / (2.0 * b);
    return true;
  }
  const double disc = b * b - a * c;
  if (disc < 0.0) return false;
  const double s = std::sqrt(disc);
  root = std::max((-b + s) / a, (-b - s) / a);
  return true;
}

using CornerList = std::list<OffsetCorner, HeapAllocator<OffsetCorner>>;

// The list stands for a closed loop, so the last corner's neighbour is the first; a lone corner is
// its own neighbour.
CornerList::iterator Next(CornerList& list, CornerList::iterator it) {
  return std::next(it) == list.end() ? list.begin() : std::next(it);
}

CornerList::iterator Prev(CornerList& list, CornerList::iterator it) {
  return it == list.begin() ? std::prev(list.end()) : std::prev(it);
}

}  // namespace

// Starts a sharp corner at one crossing: entry, exit and centre coincide and the rounding radius
// is zero. point2 on site2 is where the profile enters the corner, point1 on site1 where it
// leaves. On a ray the parameters are set outright to the end of site1 and the start of site2.
void OffsetCorner::Init(OffsetEdge* e, int32_t index, double r) {
  edge = edge1 = edge2 = e;
  cornerRadius = r;
  centre = point1 = point2 = e->PointAtRadius(r);
  roundRadius = 0.0;
  index1 = index2 = index;
  site1 = e->left;
  site2 = e->right;
  if (e->kind == OffsetEdgeKind::kRay) {
    t1 = 1.0;
    t2 = 0.0;
  } else {
    t1 = site1->ParameterOf(centre);
    t2 = site2->ParameterOf(centre);
  }
}

// Moves the centre up the edge and recomputes both touch points. The centre's radius never falls,
// so a candidate below the present one changes nothing, and a maxRadius of -1.0 means no cap. With
// r 2, candidate 5 and maxRadius 1 the centre stops at radius 3, and the arc of radius 1 touches
// the offset at 2.
void OffsetCorner::Raise(double r, double candidate, double maxRadius) {
  double c = candidate;
  if (maxRadius != -1.0 && r + maxRadius < candidate) c = r + maxRadius;
  cornerRadius = std::max(cornerRadius, c);
  // At a node its stored position is taken, because the tests below compare positions exactly.
  if (cornerRadius == edge->upper->radius) centre = edge->upper->pos;
  else if (cornerRadius == edge->lower->radius) centre = edge->lower->pos;
  else centre = edge->PointAtRadius(cornerRadius);
  roundRadius = cornerRadius - r;
  t1 = site1->ParameterOf(centre);
  t2 = site2->ParameterOf(centre);
  // At a node the rounding touches a point site's face where its ray ends.
  if (centre == edge->upper->pos) {
    if (IsRayEndingAt(site1->startNode->upper1, edge->upper)) t1 = 0.0;
    if (IsRayEndingAt(site2->endNode->upper1, edge->upper)) t2 = 1.0;
  } else if (centre == edge->lower->pos) {
    if (IsRayEndingAt(site1->endNode->upper1, edge->lower)) t1 = 1.0;
    if (IsRayEndingAt(site2->startNode->upper1, edge->lower)) t2 = 0.0;
  }
  if (roundRadius != 0.0) {
    // Keeps the touch points of a real rounding within the extent of their sites.
    t1 = std::clamp(t1, 0.0, 1.0);
    t2 = std::clamp(t2, 0.0, 1.0);
    point1 = site1->PointAt(r, t1);
    point2 = site2->PointAt(r, t2);
  } else {
    point1 = point2 = centre;
  }
}

// Largest centre radius R on the edge whose rounding stays within r2 - r of the sharp point p. The
// arc has radius R - r, so the condition is |centre - p| <= R + r2 - 2r. With r 2 and r2 2.5, a
// centre at radius 4 may lie 2.5 from p: the arc of radius 2 then passes 0.5 from it.
double LimitByTolerance(const OffsetEdge& edge, const CVector2d& p, double r, double r2, double fallback) {
  const OffsetNode& lo = *edge.lower;
  const OffsetNode& hi = *edge.upper;
  const double k = r2 - 2.0 * r;
  if (Distance(hi.pos, p) <= hi.radius + k) return hi.radius;
  if (edge.kind == OffsetEdgeKind::kStraight) {
    // |A + u D| = m + u s, u from 0 at the lower node to 1 at the upper one.
    const CVector2d a = lo.pos - p, d = hi.pos - lo.pos;
    // For an edge from (0,0) at radius 0 to (10,10) at radius 10, with p (2,2), r 2 and r2 2.5,
    // the equation is 100 u^2 - 50 u + 5.75 = 0. Its larger root 0.321 gives radius 3.21.
    const double s = hi.radius - lo.radius, m = lo.radius + k;
    double u;
    if (!LargerRoot(d.Dot(d) - s * s, a.Dot(d) - m * s, a.Dot(a) - m * m, u)) {
      // A fallback equal to r comes from a corner not merged yet, and returning it leaves that
      // corner sharp. Otherwise the edge's lower node is the limit.
      return fallback == r ? fallback : lo.radius;
    }
    if (u >= 1.0) return hi.radius;
    if (u > 0.0) return s == 0.0 ? lo.radius : lo.radius + u * s;
    return lo.radius;
  }
  const bool conic = edge.kind == OffsetEdgeKind::kConicPlus || edge.kind == OffsetEdgeKind::kConicMinus;
  if (conic && edge.left->isArc != edge.right->isArc) {
    const OffsetSite* arc = edge.left->isArc ? edge.left : edge.right;
    const OffsetSite* segment = edge.left->isArc ? edge.right : edge.left;
    const CVector2d c = arc->centreOrNormal, n = segment->centreOrNormal;
    const double ra = arc->radiusOrOffset;
    const double sigma = edge.kind == OffsetEdgeKind::kConicPlus ? 1.0 : -1.0;
    const CVector2d t = PerpLeft(n) * sigma;
    // Points of the edge by their coordinate s along t from the arc centre: radius (s^2 + G) / H.
    const double A = n.Dot(c) - segment->radiusOrOffset;
    // Follows from the centre being R from the segment and R + ra from the arc's centre. With A 3
    // and ra 1, G and H are both 8: s = 0 gives radius 1, halfway between the two, and s = 4 gives
    // 3.
    const double G = A * A - ra * ra, H = 2.0 * (A + ra);
    if (H != 0.0) {
      const CVector2d q = c - p;
      const double qn = q.Dot(n), qt = q.Dot(t);
      const double L = 2.0 * (qn - A - k) / H;
      // The tolerance condition squared, with the radius replaced by (s^2 + G) / H, as qa s^2 + 2
      // qb s + qc = 0.
      const double qa = 1.0 + L, qb = qt, qc = (qn - A) * (qn - A) + qt * qt - k * k + L * G;
      double best = -1.0;
      bool found = false;
      const auto consider = [&](double s) {
        // Negative s lies on the other half of the curve, in the direction opposite to t.
        if (!(s >= 0.0)) return;
        const double w = (s * s + G) / H;
        if (w + k < 0.0) return;  // a root of the squared condition only
        if (!found || w > best) best = w;
        found = true;
      };
      if (qa == 0.0) {
        if (qb != 0.0) consider(-qc / (2.0 * qb));
      } else {
        const double disc = qb * qb - qa * qc;
        if (disc >= 0.0) {
          consider((-qb + std::sqrt(disc)) / qa);
          consider((-qb - std::sqrt(disc)) / qa);
        }
      }
      if (found) return std::clamp(best, lo.radius, hi.radius);
    }
    return fallback == r ? fallback : lo.radius;
  }
  // The other conics get no partial limit here: unless the upper node already met the tolerance, a
  // single corner stays at r.
  if (conic && fallback == r) return fallback;
  return lo.radius;
}

// Largest centre radius on the edge at which the touch points do not pass those of the
// neighbouring corners, so that roundings do not overlap. pn is the next corner's entry on the
// left site, pp the previous corner's exit on the right one. A result of -1.0 means no limit could
// be found.
double LimitByNeighbours(const OffsetEdge& edge, const CVector2d& pn, const CVector2d& pp, double tolerance) {
  const OffsetNode& lo = *edge.lower;
  const OffsetNode& hi = *edge.upper;
  const OffsetSite& s1 = *edge.left;
  const OffsetSite& s2 = *edge.right;
  if (edge.kind == OffsetEdgeKind::kStraight || edge.kind == OffsetEdgeKind::kParallel) {
    // Coordinates along the two segments, each growing from the corner towards its neighbour.
    const auto a = [&](const CVector2d& x) { return x.Dot(PerpLeft(s1.centreOrNormal)); };
    const auto b = [&](const CVector2d& x) { return -x.Dot(PerpLeft(s2.centreOrNormal)); };
    if (a(hi.pos) < a(pn) + tolerance && b(hi.pos) < b(pp) + tolerance) return hi.radius;
    const double u1 = (a(pn) - a(lo.pos)) / (a(hi.pos) - a(lo.pos));
    const double u2 = (b(pp) - b(lo.pos)) / (b(hi.pos) - b(lo.pos));
    // The side that reaches its neighbour first decides. Touch points running from 0 to 10 with a
    // neighbour at 4 give 0.4, and radii 0 to 10 then give a limit of 4.
    const double u = std::min(u1, u2);
    if (u >= 1.0) return hi.radius;
    if (u <= 0.0) return lo.radius;
    return hi.radius == lo.radius ? lo.radius : lo.radius + u * (hi.radius - lo.radius);
  }
  // Parameters run against the direction of the trace: the next corner lies at a lower one on s1,
  // the previous corner at a higher one on s2.
  if (s1.ParameterOf(hi.pos) >= s1.ParameterOf(pn) - tolerance &&
      s2.ParameterOf(hi.pos) <= s2.ParameterOf(pp) + tolerance)
    return hi.radius;
  const double sigma = edge.kind == OffsetEdgeKind::kConicMinus ? -1.0 : 1.0;
  double limit1 = -1.0, limit2 = -1.0;
  if (s1.isArc && s2.isArc) {
    const CVector2d c1 = s1.centreOrNormal, c2 = s2.centreOrNormal;
    const CVector2d m = (c1 + c2) * 0.5, dir = PerpLeft(c2 - c1) * sigma;
    // Where the ray from a centre through its neighbour point meets the bisector line m + v dir.
    const auto meet = [&](const CVector2d& c, const CVector2d& through, double radius) {
      const CVector2d u = through - c;
      const double det = u.x * (-dir.y) - u.y * (-dir.x);
      if (det == 0.0) return -1.0;
      const CVector2d w = m - c;
      const double along = (w.x * (-dir.y) - w.y * (-dir.x)) / det;
      // A meeting point behind the arc's centre is no solution, and neither is a ray parallel to
      // the line.
      if (!(along > 0.0)) return -1.0;
      return Distance(c + u * along, c) - radius;
    };
    limit1 = meet(c1, pn, s1.radiusOrOffset);
    limit2 = meet(c2, pp, s2.radiusOrOffset);
    if (limit1 == -1.0 || limit2 == -1.0) return -1.0;
  } else {
    const bool firstIsArc = s1.isArc;
    const OffsetSite& arc = firstIsArc ? s1 : s2;
    const OffsetSite& segment = firstIsArc ? s2 : s1;
    const CVector2d c = arc.centreOrNormal, n = segment.centreOrNormal;
    const double ra = arc.radiusOrOffset, cs = segment.radiusOrOffset;
    const CVector2d arcNeighbour = firstIsArc ? pn : pp;
    const CVector2d segmentNeighbour = firstIsArc ? pp : pn;
    // On the arc's side the centre lies on the ray from the arc centre through the neighbour point.
    const CVector2d u = UnitVector2d(arcNeighbour - c);
    const double I = n.Dot(u);
    // Solves n.(c + (R + ra) u) - cs = R for R. With the arc's centre 3 above the segment, ra 1
    // and u parallel to the segment, R is 3. When u equals n the division has no value, and this
    // side sets no limit below the upper node.
    const double arcLimit = I == 1.0 ? hi.radius : (n.Dot(c) + I * ra - cs) / (1.0 - I);
    // On the segment's side the circle touches the segment's base line at the neighbour point's foot.
    const CVector2d f = segmentNeighbour - n * (n.Dot(segmentNeighbour) - cs);
    const double den = 2.0 * ((f - c).Dot(n) - ra);
    if (den == 0.0) return -1.0;
    // The centre f + R n must lie R + ra from c. For c (0,3), ra 1 and f (4,0) this is -24 / -8 =
    // 3.
    const double segmentLimit = (ra * ra - (f - c).Dot(f - c)) / den;
    limit1 = firstIsArc ? arcLimit : segmentLimit;
    limit2 = firstIsArc ? segmentLimit : arcLimit;
  }
  const double limit = std::min(limit1, limit2);
  if (limit >= hi.radius) return hi.radius;
  return std::max(limit, lo.radius);
}

// Builds one sharp corner per crossing, raises them, merges those that meet at a node, and turns
// unwanted roundings back into sharp corners before anything reaches the builder. If r2 equals r,
// raising and merging are skipped. A level that crosses no edge adds nothing.
void OffsetDiagram::TraceOffsetLevel(ToolpathBuilder& builder, const OffsetLevel& level, double minDeviation,
                                     double maxRadius, double minRadius, double minArcChordLength,
                                     OffsetLinkList* bottleneckList, int32_t code, bool flag) const {
  const double r = level.radius, r2 = level.smoothRadius;
  VoronoiHeapVector<int32_t> crossing{HeapAllocator<int32_t>(GetThreadHeap())};
  CollectCrossingEdges(crossing, level.from, level.to, r);
  const int32_t n = static_cast<int32_t>(crossing.size());
  if (n == 0) return;
  VoronoiHeapVector<CVector2d> points{HeapAllocator<CVector2d>(GetThreadHeap())};
  points.reserve(n);
  for (int32_t e : crossing) points.push_back(edges[e].PointAtRadius(r));
  const auto edgeAt = [&](int32_t i) { return const_cast<OffsetEdge*>(&edges[crossing[i]]); };
  // Crossing indices covered by a corner, index2 to index1 round the loop.
  const auto forCovered = [&](const OffsetCorner& c, auto&& f) {
    // Wraps at n: with 5 crossings, index2 3 and index1 1 this visits 3, 4, 0 and 1.
    int32_t i = c.index2;
    for (int32_t k = 0; k < n; ++k) {
      f(i);
      if (i == c.index1) break;
      i = i + 1 == n ? 0 : i + 1;
    }
  };
  CornerList corners{HeapAllocator<OffsetCorner>(GetThreadHeap())};
  for (int32_t i = 0; i < n; ++i) corners.emplace_back().Init(edgeAt(i), i, r);

  if (r2 != r) {
    for (auto it = corners.begin(); it != corners.end(); ++it) {
      OffsetCorner& c = *it;
      const int32_t kind = c.edge->kind;
      if (kind == OffsetEdgeKind::kStraight || kind == OffsetEdgeKind::kConicPlus ||
          kind == OffsetEdgeKind::kConicMinus) {
        // Corners are raised in turn, so the previous corner's exit already reflects its rounding,
        // while the next one is still sharp except where the loop closes.
        double h = LimitByNeighbours(*c.edge, Next(corners, it)->point2, Prev(corners, it)->point1, polyEpsilon);
        // Without a usable neighbour limit the corner stays where it is.
        if (h == -1.0) h = c.cornerRadius;
        const double k = LimitByTolerance(*c.edge, c.centre, r, r2, r);
        c.Raise(r, std::min(h, k), maxRadius);
      } else if (kind == OffsetEdgeKind::kRay) {
        // The rounding of a reflex corner's ray is the point site's own offset: only its radius changes.
        if (maxRadius != -1.0 && maxRadius < c.edge->upper->radius - r) {
          c.cornerRadius = r + maxRadius;
          c.centre = c.edge->PointAtRadius(c.cornerRadius);
        } else {
          c.cornerRadius = c.edge->upper->radius;
          c.centre = c.edge->upper->pos;
        }
        // Entry and exit stay at the crossing, so a ray alone adds no arc. Having its centre at
        // the upper node is what lets it merge with a neighbour.
        c.roundRadius = c.cornerRadius - r;
      }
    }
    for (auto it = corners.begin(); it != corners.end() && corners.size() > 1;) {
      auto next = Next(corners, it);
      const OffsetNode* f = it->edge->upper;
      // Two adjacent corners that both reached the same ordinary node go on as one along the
      // node's upward edge. The merged corner enters where the first did and leaves where the
      // second did, and it covers the crossings of both.
      if (f == next->edge->upper && f->IsOrdinary() && it->cornerRadius == f->radius &&
          next->cornerRadius == f->radius) {
        // Read before the merge overwrites one corner and erases the other. With two corners left,
        // these neighbours are the pair itself.
        const CVector2d nextNextPoint2 = Next(corners, next)->point2;
        const CVector2d prevPoint1 = Prev(corners, it)->point1;
        OffsetCorner merged;
        merged.edge = f->upper1;
        merged.cornerRadius = f->radius;
        merged.centre = f->pos;
        merged.roundRadius = f->radius - r;
        merged.edge1 = next->edge1, merged.index1 = next->index1, merged.site1 = next->site1;
        merged.t1 = next->t1, merged.point1 = next->point1;
        merged.edge2 = it->edge2, merged.index2 = it->index2, merged.site2 = it->site2;
        merged.t2 = it->t2, merged.point2 = it->point2;
        double e = LimitByNeighbours(*merged.edge, nextNextPoint2, prevPoint1, polyEpsilon);
        if (e == -1.0) e = merged.cornerRadius;
        double p = merged.edge->upper->radius;
        // A corner covering all the crossings is not limited by the tolerance. Otherwise the
        // strictest covered sharp point decides, with rays left out.
        const bool wholeLoop = merged.index2 == (merged.index1 + 1) % n;
        if (!wholeLoop) {
          forCovered(merged, [&](int32_t i) {
            if (edgeAt(i)->kind != OffsetEdgeKind::kRay)
              p = std::min(p, LimitByTolerance(*merged.edge, points[i], r, r2, f->radius));
          });
        }
        merged.Raise(r, std::min(e, p), maxRadius);
        *it = merged;
        corners.erase(next);
        // Resume at the corner before the merged one, or at the merged one when it leads the list.
        if (it != corners.begin()) --it;
      } else {
        ++it;
      }
    }
  }

  for (auto it = corners.begin(); it != corners.end();) {
    const OffsetCorner& c = *it;
    // A rounding stays only if its radius, its greatest distance from a covered sharp point and
    // its chord all reach their minimum. A point 1.707 from the centre of an arc of radius 1.207
    // gives a deviation of 0.5.
    bool keep = c.roundRadius >= minRadius;
    if (keep) {
      double deviation = 0.0;
      forCovered(c, [&](int32_t i) { deviation = std::max(deviation, Distance(c.centre, points[i]) - c.roundRadius); });
      keep = deviation >= minDeviation && Distance(c.point1, c.point2) >= minArcChordLength;
    }
    if (keep) {
      ++it;
      continue;
    }
    CornerList sharp{HeapAllocator<OffsetCorner>(GetThreadHeap())};
    // Every covered crossing gets its own sharp corner again, in loop order. This has to come
    // before the erase, since c refers to the list element.
    forCovered(c, [&](int32_t i) { sharp.emplace_back().Init(edgeAt(i), i, r); });
    auto after = corners.erase(it);
    corners.splice(after, sharp);
    // Continues behind the inserted corners, which would fail the same test again.
    it = after;
  }

  const auto moveFlag = [&](const OffsetSite* s) { return flag || !s->breakMarker; };
  // Starting at the last corner's exit lets the loop below close the profile: its first run leads
  // to the first corner, and its last move ends here.
  builder.AddPointXY(corners.back().point1, moveFlag(corners.back().site1), code, false);
  const OffsetCorner* previous = &corners.back();
  for (const OffsetCorner& c : corners) {
    if (!(previous->point1 == c.point2)) {
      const OffsetSite* s = c.site2;
      if (s->isArc) builder.AddArcToXY(c.point2, s->centreOrNormal, s->radiusOrOffset + r, false, 0, moveFlag(s), kAlongSite);
      else builder.AddLineToXY(c.point2, moveFlag(s), kAlongSite);
    }
    if (!(c.point1 == c.point2)) {
      if (!flag && c.site1->breakMarker != c.site2->breakMarker) {
        // The move flag changes part way round: split the rounding where the sites' faces meet.
        int32_t split = c.index1;
        bool found = false;
        forCovered(c, [&](int32_t i) {
          const OffsetEdge* e = edgeAt(i);
          if (!found && e->left->breakMarker == c.site1->breakMarker && e->right->breakMarker == c.site2->breakMarker)
            split = i, found = true;
        });
        const CVector2d v = points[split] - c.centre;
        const double length = std::sqrt(v.Dot(v));
        // The chosen crossing is projected from the centre onto the rounding arc; a crossing at
        // the centre has no direction and is taken as it is.
        const CVector2d q = length == 0.0 ? points[split] : c.centre + v * (c.roundRadius / length);
        CArc2d arc(c.point2, c.centre, c.point1, true);
        // Keeps a tenth of the arc on either side, so neither part vanishes. The part before the
        // split takes its flag from site2, the rest from site1.
        const double fraction = std::clamp(arc.FractionOf(q), 0.1, 0.9);
        builder.AddArcToXY(arc.PointAtFraction(fraction), c.centre, c.roundRadius, true, 0, !c.site2->breakMarker,
                           kRoundingArc);
      }
      builder.AddArcToXY(c.point1, c.centre, c.roundRadius, true, 0, moveFlag(c.site1), kRoundingArc);
      // The sharp course through the covered crossings follows its arc, and the closing line
      // returns to the exit, where the next run along a site begins.
      forCovered(c, [&](int32_t i) { builder.AddLineToXY(points[i], moveFlag(c.site1), kSharpPoint); });
      builder.AddLineToXY(c.point1, moveFlag(c.site1), kBackToExit);
    }
    if (bottleneckList) {
      // Each covered edge that leads up to a bottleneck leaves a marker in the builder and an
      // entry with the same index in the list, in the same order.
      forCovered(c, [&](int32_t i) {
        const OffsetNode* up = edgeAt(i)->upper;
        if (!up->IsBottleneck()) return;
        builder.AddMarker(up->index);
        bottleneckList->emplace_back(up->index, -1);
      });
    }
    previous = &c;
  }
  builder.EndProfile();
}
