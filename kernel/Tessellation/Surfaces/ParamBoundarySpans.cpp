// The placed boundary walked across the mesh triangles into spans, the spans merged and given
// mesh vertices, and the chains of vertices with their seam repairs.

#include <algorithm>
#include <cmath>

#include "Evaluator/EvaSurface.h"
#include "Geometry/Curves/Segment.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "Tessellation/Surfaces/ParamMeshAdjacency.h"

namespace {

// Stage names (string ids).
constexpr int kMaxWalkSteps = 9999;
// Allowance for the coordinate along the seam when BuildChains counts crossings. The coordinate
// across the seam gets no allowance there: it must equal the box limits exactly.
constexpr double kSeamCrossingGap = 2.220446049250313e-15;

// Computed in float and left squared, so callers compare it with a squared tolerance or take the
// root themselves.
double Distance2(const CVector3f& a, const CVector3f& b) {
  const CVector3f d = a - b;
  return d.Dot(d);
}

// Copies position and parameters but not the location on the mesh; AddSpan carries the edge and
// corner data over in the span's own fields.
ParamVertex VertexOf(const PlacedPoint& p) {
  ParamVertex v;
  v.u = p.u, v.v = p.v, v.x = p.x, v.y = p.y, v.z = p.z;
  return v;
}

// Both the flag and the index must be set. A corner point normally keeps its edge as well and so
// passes OnEdge too, which is why callers ask AtCorner first.
bool AtCorner(const PlacedPoint& p) { return p.atCorner && p.corner != -1; }
bool OnEdge(const PlacedPoint& p) { return p.onSide && p.edge != -1; }

}  // namespace

// The weighted form gives p1 exactly at t = 1, which p0 + (p1 - p0) * t need not do after
// rounding. A degenerate segment answers p0 for any t.
CVector3d SegmentPointAt(const CSegment3d& segment, double t) {
  if (segment.IsDegenerate()) return segment.p0;
  return segment.p0 * (1 - t) + segment.p1 * t;
}

// Looks through the edges at a when the adjacency is built, and through the whole mesh otherwise;
// -1 means the two vertices have no common edge. The short list matters because the walk asks this
// at many steps.
std::int32_t ParamBoundaryTracer::EdgeJoining(std::int32_t a, std::int32_t b) const {
  if (adjacency_) {
    for (std::int32_t e : adjacency_->EdgesAt(a))
      if (mesh->edges[static_cast<std::size_t>(e)].Joins(a, b)) return e;
    return -1;
  }
  for (std::size_t e = 0; e < mesh->edges.size(); ++e)
    if (mesh->edges[e].Joins(a, b)) return static_cast<std::int32_t>(e);
  return -1;
}

// Compares exactly, in parameters, and also accepts the two images of a seam point. With u closed
// on 0..6, (0, 2) and (6, 2) are the same point. One direction may differ at a time: (0, 0) and
// (6, 6) are not matched even when both directions are closed.
bool ParamBoundaryTracer::IsSamePoint(const PlacedPoint& a, const PlacedPoint& b) const {
  if (a.u == b.u && a.v == b.v) return true;
  auto opposite = [](double x, double y, double lo, double hi) { return (x == lo && y == hi) || (x == hi && y == lo); };
  if (mesh->uClosed && a.v == b.v && opposite(a.u, b.u, mesh->uMin, mesh->uMax)) return true;
  if (mesh->vClosed && a.u == b.u && opposite(a.v, b.v, mesh->vMin, mesh->vMax)) return true;
  return false;
}

// Tells whether the straight step from a to b stays within one triangle, which is what lets
// WalkSegment finish. The test depends on how each point is located: by corner, by edge or by
// triangle, in that order, since a corner point also carries an edge.
bool ParamBoundaryTracer::ShareTriangle(const PlacedPoint& a, const PlacedPoint& b) const {
  auto edge = [&](std::int32_t e) -> const ParamEdge& { return mesh->edges[static_cast<std::size_t>(e)]; };
  auto hasCorner = [&](std::int32_t t, std::int32_t v) {
    if (t < 0) return false;
    const ParamTriangle& tri = mesh->triangles[static_cast<std::size_t>(t)];
    return tri.c0 == v || tri.c1 == v || tri.c2 == v;
  };
  // The two ends and the two apexes are the corners of the triangles on both sides of the edge, so
  // matching one of them means a shared triangle.
  auto touchesEdge = [&](std::int32_t e, std::int32_t v) {
    const ParamEdge& x = edge(e);
    return v == x.lo || v == x.hi || v == x.apex0 || v == x.apex1;
  };
  // A border edge has -1 in place of a neighbour. Without the first test two border edges would
  // seem to share that absent triangle.
  auto edgeHasTriangle = [&](std::int32_t e, std::int32_t t) {
    return t != -1 && (edge(e).tri0 == t || edge(e).tri1 == t);
  };
  if (AtCorner(a)) {
    if (AtCorner(b)) return a.corner == b.corner || EdgeJoining(a.corner, b.corner) != -1;
    if (OnEdge(b)) return touchesEdge(b.edge, a.corner);
    return hasCorner(b.triangle, a.corner);
  }
  if (OnEdge(a)) {
    if (AtCorner(b)) return touchesEdge(a.edge, b.corner);
    if (OnEdge(b)) return edgeHasTriangle(b.edge, edge(a.edge).tri0) || edgeHasTriangle(b.edge, edge(a.edge).tri1);
    return edgeHasTriangle(a.edge, b.triangle);
  }
  if (AtCorner(b)) return hasCorner(a.triangle, b.corner);
  if (OnEdge(b)) return edgeHasTriangle(b.edge, a.triangle);
  return a.triangle != -1 && a.triangle == b.triangle;
}

// Picks the edge through which the path from p to target leaves the triangles around p, working in
// the parameter plane. When rounding hides the crossing, corner and edge points fall back on the
// candidate nearest to the path, so -1 comes back just when there is no candidate or no triangle.
std::int32_t ParamBoundaryTracer::FindExitEdge(const PlacedPoint& p, const CVector2d& target) const {
  const CSegment2d path({p.u, p.v}, target);
  auto segment = [&](std::int32_t e) {
    const ParamEdge& x = mesh->edges[static_cast<std::size_t>(e)];
    return CSegment2d(mesh->VertexParam(x.lo), mesh->VertexParam(x.hi));
  };
  auto crosses = [&](std::int32_t e) { return e != -1 && segment(e).Intersects(path); };
  auto distance = [&](std::int32_t e) { return segment(e).ClosestToSegment(path).distanceSquared; };
  // From a corner the path can leave a triangle only through the opposite side, as the other two
  // sides already meet it at its start. The first crossed side ends the search; among uncrossed
  // ones an equal distance keeps the earlier.
  if (AtCorner(p)) {
    std::int32_t nearest = -1, crossing = -1;
    double best = 0.0;
    // True once the path crosses the side opposite the corner.
    const auto consider = [&](const ParamTriangle& t) {
      std::int32_t opposite = -1;
      if (t.c0 == p.corner)
        opposite = t.e12;
      else if (t.c1 == p.corner)
        opposite = t.e20;
      else if (t.c2 == p.corner)
        opposite = t.e01;
      if (opposite == -1) return false;
      if (crosses(opposite)) {
        crossing = opposite;
        return true;
      }
      const double d = distance(opposite);
      if (nearest == -1 || d < best) nearest = opposite, best = d;
      return false;
    };
    if (adjacency_) {
      for (std::int32_t t : adjacency_->TrianglesAt(p.corner))
        if (consider(mesh->triangles[static_cast<std::size_t>(t)])) break;
    } else {
      for (const ParamTriangle& t : mesh->triangles)
        if (consider(t)) break;
    }
    return crossing != -1 ? crossing : nearest;
  }
  if (OnEdge(p)) {
    const ParamEdge& e = mesh->edges[static_cast<std::size_t>(p.edge)];
    struct Nearest {
      std::int32_t edge = -1;
      double d = 0.0;
    } near[2];
    const std::int32_t tris[2] = {e.tri0, e.tri1};
    for (int k = 0; k < 2; ++k) {
      if (tris[k] == -1) continue;
      const ParamTriangle& t = mesh->triangles[static_cast<std::size_t>(tris[k])];
      for (std::int32_t side : {t.e01, t.e12, t.e20}) {
        // The path starts on p.edge and would always meet it, so that edge cannot count as an
        // exit.
        if (side == p.edge || side == -1) continue;
        if (crosses(side)) return side;
        const double d = distance(side);
        // Ties go to the later side.
        if (near[k].edge == -1 || d <= near[k].d) near[k] = {side, d};
      }
    }
    if (near[0].edge == -1) return near[1].edge;
    if (near[1].edge == -1) return near[0].edge;
    // Each neighbour triangle has offered its nearest side; on equal distance the one from tri1 is
    // taken.
    return near[1].d <= near[0].d ? near[1].edge : near[0].edge;
  }
  // Inside a triangle the path must leave by one of three sides, so the last is returned without a
  // test.
  if (p.triangle < 0) return -1;
  const ParamTriangle& t = mesh->triangles[static_cast<std::size_t>(p.triangle)];
  if (crosses(t.e01)) return t.e01;
  if (crosses(t.e12)) return t.e12;
  return t.e20;
}

// Turns p into a point on edge e and drops its triangle. The parameters and the position of p must
// be set beforehand, since the first gives edgeParam and the second decides whether p snaps to an
// end of the edge.
void ParamBoundaryTracer::PlaceOnEdge(PlacedPoint& p, std::int32_t e) const {
  const ParamEdge& edge = mesh->edges[static_cast<std::size_t>(e)];
  p.triangle = -1;
  p.onSide = 1;
  p.edge = e;
  p.atCorner = 0;
  p.corner = -1;
  p.edgeParam = CSegment2d(mesh->VertexParam(edge.lo), mesh->VertexParam(edge.hi)).Closest({p.u, p.v}).t;
  const double limit2 = curveTolerance * curveTolerance;
  const CVector3f at{p.x, p.y, p.z};
  auto take = [&](std::int32_t v, double param) {
    const ParamVertex& x = mesh->vertices[static_cast<std::size_t>(v)];
    p.u = x.u, p.v = x.v, p.x = x.x, p.y = x.y, p.z = x.z;
    p.edgeParam = param;
    p.atCorner = 1;
    p.corner = v;
  };
  // An end within curveTolerance in space takes over the point completely, parameters included, so
  // later exact comparisons with that vertex hold. When both ends are that near, lo wins.
  if (Distance2(at, VertexPoint(edge.lo)) <= limit2) {
    take(edge.lo, 0.0);
  } else if (Distance2(at, VertexPoint(edge.hi)) <= limit2) {
    // The same for the other end. In the branch after this, the closest parameter is an end of the
    // edge although the point is farther away in space: the corner is recorded but the coordinates
    // stay.
    take(edge.hi, 1.0);
  } else if (p.edgeParam == 0.0 || p.edgeParam == 1.0) {
    p.atCorner = 1;
    p.corner = p.edgeParam == 0.0 ? edge.lo : edge.hi;
  }
}

// Finishes a move of p to another box side: the caller has changed the coordinate, and the old
// edge and position no longer fit. The point is evaluated anew and put on the first mesh edge that
// lies along that side and spans p. With no such edge the trace fails.
void ParamBoundaryTracer::RelocateOnBoxSide(PlacedPoint& p, bool uSide) {
  const CVector3f f = ToVector3f(surface->PointAt(p.u, p.v));
  p.x = f.x, p.y = f.y, p.z = f.z;
  for (std::size_t e = 0; e < mesh->edges.size(); ++e) {
    const ParamVertex& a = mesh->vertices[static_cast<std::size_t>(mesh->edges[e].lo)];
    const ParamVertex& b = mesh->vertices[static_cast<std::size_t>(mesh->edges[e].hi)];
    const bool fits = uSide ? a.u == p.u && b.u == p.u && std::min(a.v, b.v) <= p.v && p.v <= std::max(a.v, b.v)
                            : a.v == p.v && b.v == p.v && std::min(a.u, b.u) <= p.u && p.u <= std::max(a.u, b.u);
    if (fits) {
      PlaceOnEdge(p, static_cast<std::int32_t>(e));
      return;
    }
  }
  failed = 1;
}

void ParamBoundaryTracer::ChooseSeamSide(PlacedPoint& a, PlacedPoint& b) {
  // The choice is made for boundaries with parameters as well as without: a point exactly on a closed side is
  // ambiguous either way. Left to boundaries without parameters, a loop around a closed surface that ends on the
  // seam would have its last points moved to the seam side it reached (KeepSeamSide), and the next segment
  // would run from that side back across the whole box.
  auto side = [&](bool uSide) {
    const bool closed = uSide ? mesh->uClosed : mesh->vClosed;
    if (!closed) return;
    auto coord = [uSide](PlacedPoint& p) -> double& { return uSide ? p.u : p.v; };
    auto across = [uSide](const PlacedPoint& p) { return uSide ? p.v : p.u; };
    const double lo = uSide ? mesh->uMin : mesh->vMin, hi = uSide ? mesh->uMax : mesh->vMax;
    const double seam = uSide ? seamDistanceU : seamDistanceV;
    const bool degenerate = uSide ? mesh->OnDegenerateVSide(a.v) : mesh->OnDegenerateUSide(a.u);
    // Nothing moves while the points are within the seam distance of each other. At a degenerate
    // side with equal coordinates across, a long step is a real run along that side, not a jump
    // over the seam.
    if (!(std::abs(coord(a) - coord(b)) > seam) || (across(a) == across(b) && degenerate)) return;
    const double mid = (lo + hi) / 2;
    auto move = [&](PlacedPoint& p, PlacedPoint& other) {
      // On u from 0 to 6, a point at 0 whose partner is at 5 moves to 6, because 5 lies beyond the
      // middle, 3. The step is then 1 long instead of 5.
      if (coord(p) == lo && coord(other) > mid) {
        coord(p) = hi;
        RelocateOnBoxSide(p, uSide);
      } else if (coord(p) == hi && coord(other) < mid) {
        coord(p) = lo;
        RelocateOnBoxSide(p, uSide);
      }
    };
    // The second call sees the result of the first. With a at lo and b at hi, a moves to hi and b
    // then stays; judged on the old values, both would change sides and remain apart.
    move(a, b);
    move(b, a);
  };
  side(true);
  side(false);
}

// WalkSegment moves copies of its points, so a span can end on the other seam side than placed[i],
// where the next segment begins. This carries the side reached over to placed[i] and to the points
// after it, for as long as they stay on the box side.
void ParamBoundaryTracer::KeepSeamSide(const BoundarySpan& last, HeapVector<PlacedPoint>& placed, std::size_t i) {
  auto side = [&](bool uSide) {
    const bool closed = uSide ? mesh->uClosed : mesh->vClosed;
    if (!closed) return;
    const double lo = uSide ? mesh->uMin : mesh->vMin, hi = uSide ? mesh->uMax : mesh->vMax;
    const double mid = (lo + hi) / 2;
    auto coord = [uSide](const PlacedPoint& p) { return uSide ? p.u : p.v; };
    auto onSide = [&](const PlacedPoint& p) { return uSide ? mesh->OnUSide(p.u, p.v) : mesh->OnVSide(p.u, p.v); };
    const double endAt = uSide ? last.end.u : last.end.v;
    // A span that ended off the seam leaves no side to keep.
    if (endAt != lo && endAt != hi) return;
    const double from = endAt == lo ? hi : lo;  // the far side
    for (std::size_t j = i; j < placed.size() && onSide(placed[j]); ++j) {
      PlacedPoint& p = placed[j];
      if (coord(p) != from) continue;
      const double across = uSide ? p.v : p.u;
      // The coordinate along the seam just before this point: from the span's end for the first
      // point, from the preceding placed point after that.
      const double before = j == i ? (uSide ? last.end.v : last.end.u) : (uSide ? placed[j - 1].v : placed[j - 1].u);
      const bool pole = uSide ? mesh->OnDegenerateVSide(p.v) : mesh->OnDegenerateUSide(p.u);
      // At a degenerate side the run may go on from the far side. The first later point off the
      // box side decides: if it lies in the half next to the far side, the remaining points stay
      // as they are. With the end at 0 on 0..6, a later point at 5 has this effect.
      if (pole && across == before) {
        std::size_t k = j + 1;
        while (k < placed.size() && onSide(placed[k])) ++k;
        if (k < placed.size() && (endAt == lo ? coord(placed[k]) > mid : coord(placed[k]) < mid)) return;
      }
      (uSide ? p.u : p.v) = endAt;
      RelocateOnBoxSide(p, uSide);
    }
  };
  side(true);
  side(false);
}

// An end at a vertex may name an edge of a neighbouring triangle, because a corner belongs to
// several. It is replaced by a side of the span's own triangle that touches the vertex; if e01 and
// e12 do not, e20 is taken. Spans without a triangle are left alone.
void ParamBoundaryTracer::FixSpanEnds(BoundarySpan& s) const {
  if (s.triangle == -1) return;
  const ParamTriangle& t = mesh->triangles[static_cast<std::size_t>(s.triangle)];
  auto fix = [&](std::int32_t vertex, std::uint8_t atCorner, std::int32_t& edge) {
    if (!atCorner || vertex == -1) return;
    if (edge != -1 && (edge == t.e01 || edge == t.e12 || edge == t.e20)) return;
    auto has = [&](std::int32_t e) {
      return e != -1 && (mesh->edges[static_cast<std::size_t>(e)].lo == vertex ||
                         mesh->edges[static_cast<std::size_t>(e)].hi == vertex);
    };
    edge = has(t.e01) ? t.e01 : has(t.e12) ? t.e12 : t.e20;
  };
  fix(s.startVertex, s.startAtCorner, s.startEdge);
  fix(s.endVertex, s.endAtCorner, s.endEdge);
}

// Makes one span from two points that share a triangle, running either along an edge or across a
// triangle. Corner ends take the vertex's own coordinates, so neighbouring spans meet at identical
// values.
void ParamBoundaryTracer::AddSpan(HeapVector<BoundarySpan>& spans, const PlacedPoint& a,
                                  const PlacedPoint& b) const {
  BoundarySpan s;
  if (AtCorner(a)) {
    s.startVertex = a.corner;
    s.start = mesh->vertices[static_cast<std::size_t>(a.corner)];
  } else {
    s.start = VertexOf(a);
  }
  if (AtCorner(b)) {
    s.endVertex = b.corner;
    s.end = mesh->vertices[static_cast<std::size_t>(b.corner)];
  } else {
    s.end = VertexOf(b);
  }
  s.startOnSide = a.onSide, s.startEdge = a.edge, s.startAtCorner = a.atCorner;
  s.endOnSide = b.onSide, s.endEdge = b.edge, s.endAtCorner = b.atCorner;
  auto along = [&](std::int32_t e) {
    if (e == -1) return;
    s.alongEdge = 1;
    s.edge = e;
  };
  auto isEnd = [&](std::int32_t e, std::int32_t v) {
    return e != -1 && (mesh->edges[static_cast<std::size_t>(e)].lo == v || mesh->edges[static_cast<std::size_t>(e)].hi == v);
  };
  if (a.onSide && b.onSide) {
    if (AtCorner(a) && AtCorner(b)) {
      // Both ends are one vertex, so there is no span to add.
      if (a.corner == b.corner) return;
      const std::int32_t e = EdgeJoining(a.corner, b.corner);
      along(e);
      // A corner point remembers just one of the edges at its vertex, often not the one the span
      // follows, so both ends are set to the joining edge.
      if (e != -1) s.startEdge = s.endEdge = e;
    } else if (AtCorner(a)) {
      // A corner and an edge point run along the edge just when the corner is one of its ends;
      // otherwise the span cuts through a triangle and is settled below.
      if (isEnd(b.edge, a.corner)) along(b.edge), s.startEdge = b.edge;
    } else if (AtCorner(b)) {
      if (isEnd(a.edge, b.corner)) along(a.edge), s.endEdge = a.edge;
    } else if (a.edge != -1 && a.edge == b.edge) {
      along(a.edge);
    }
  }
  if (!s.alongEdge) {
    auto edge = [&](std::int32_t e) -> const ParamEdge& { return mesh->edges[static_cast<std::size_t>(e)]; };
    // An end inside a triangle names it directly. With both ends on sides it has to be worked out
    // from the edges.
    if (!a.onSide) {
      s.triangle = a.triangle;
    } else if (!b.onSide) {
      s.triangle = b.triangle;
    } else if (AtCorner(a) && b.edge != -1) {
      // The corner is not an end of b.edge here, so it is the apex opposite that edge, and the
      // apex tells which of the two neighbours the span crosses: apex0 goes with tri0, apex1 with
      // tri1.
      s.triangle = a.corner == edge(b.edge).apex0 ? edge(b.edge).tri0 : edge(b.edge).tri1;
    } else if (AtCorner(b) && a.edge != -1) {
      s.triangle = b.corner == edge(a.edge).apex0 ? edge(a.edge).tri0 : edge(a.edge).tri1;
    } else if (a.edge != -1 && b.edge != -1) {
      const ParamEdge &ea = edge(a.edge), &eb = edge(b.edge);
      auto in = [&](std::int32_t t) { return t != -1 && (t == eb.tri0 || t == eb.tri1); };
      // Two different edges: the span crosses the triangle they have in common, or gets -1 when
      // they have none.
      s.triangle = in(ea.tri0) ? ea.tri0 : in(ea.tri1) ? ea.tri1 : -1;
    }
  }
  FixSpanEnds(s);
  spans.push_back(std::move(s));
}

// Cuts the segment at the mesh edges it meets. Each step finds the edge by which the path leaves,
// puts a point there, adds the span up to it and goes on from that point, until the rest fits in
// one triangle. A segment of no length adds nothing.
void ParamBoundaryTracer::WalkSegment(HeapVector<BoundarySpan>& spans, const PlacedPoint& a, const PlacedPoint& b) {
  if (IsSamePoint(a, b)) return;
  PlacedPoint p = a, q = b;
  for (int step = 0; step < kMaxWalkSteps; ++step) {
    // A damaged boundary walks its segments to the step limit: a step looks only at the triangles and edges
    // around where the walk stands, so that even such a walk ends soon on a large mesh.
    PollStop();
    // Done before the triangle test, since a move to the other seam side changes the edge and
    // corner by which the point is located.
    ChooseSeamSide(p, q);
    if (failed) return;
    if (ShareTriangle(p, q)) {
      AddSpan(spans, p, q);
      return;
    }
    const std::int32_t e = FindExitEdge(p, {q.u, q.v});
    if (e < 0) {
      failed = 1;
      return;
    }
    const ParamEdge& edge = mesh->edges[static_cast<std::size_t>(e)];
    const CSegment3d edge3(ToVector3d(VertexPoint(edge.lo)), ToVector3d(VertexPoint(edge.hi)));
    // The crossing is taken where the edge comes closest to the chord from p to q in space. The
    // same fraction s then gives both the parameters and the position, so the two describe one
    // point of the edge: s = 0.25 is a quarter of the way from lo to hi in each.
    const double s = edge3.ClosestToSegment(CSegment3d(ToVector3d(CVector3f{p.x, p.y, p.z}),
                                                       ToVector3d(CVector3f{q.x, q.y, q.z})))
                         .t;
    PlacedPoint d = p;
    const CVector2d uv = CSegment2d(mesh->VertexParam(edge.lo), mesh->VertexParam(edge.hi)).PointAt(s);
    d.u = uv.x, d.v = uv.y;
    const CVector3f f = ToVector3f(SegmentPointAt(edge3, s));
    d.x = f.x, d.y = f.y, d.z = f.z;
    // May snap d to a vertex, so the next step can start from a corner rather than from this edge.
    PlaceOnEdge(d, e);
    AddSpan(spans, p, d);
    p = d;
  }
  // The step limit ran out before q was reached. The spans added so far stay in the list, so the
  // caller must look at failed.
  failed = 1;
}

// Splits a segment whose ends lie close to opposite sides of a closed direction, where going over
// the seam is shorter than crossing the box, and walks the two parts separately.
void ParamBoundaryTracer::MakeSegmentSpans(const CTessToleranceCheck& locator, HeapVector<BoundarySpan>& spans,
                                           const PlacedPoint& a, const PlacedPoint& b) {
  bool found = false;
  PlacedPoint x;
  auto cut = [&](bool uSide) {
    const bool closed = uSide ? mesh->uClosed : mesh->vClosed;
    if (!closed) return;
    const double lo = uSide ? mesh->uMin : mesh->vMin, hi = uSide ? mesh->uMax : mesh->vMax;
    const double seam = uSide ? seamDistanceU : seamDistanceV;
    const double ac = uSide ? a.u : a.v, bc = uSide ? b.u : b.v;
    const double aa = uSide ? a.v : a.u, ba = uSide ? b.v : b.u;
    const double mid = (lo + hi) / 2;
    double da = 0, db = 0, at = 0, width = 0;
    if (ac < mid && mid < bc) {
      da = ac - lo, db = hi - bc, at = lo, width = bc - ac;
    } else if (bc < mid && mid < ac) {
      da = hi - ac, db = bc - lo, at = hi, width = ac - bc;
    } else {
      return;
    }
    // On u from 0 to 6 with seam distance 1, a at 0.2 and b at 5.4 give 0.2 + 0.6 = 0.8 against
    // 5.2, so the segment is cut. An end exactly on a side needs no cut, as ChooseSeamSide can
    // move it.
    if (!(da != 0 && db != 0 && da < seam && db < seam && da + db < width)) return;
    // The cut divides the segment in proportion to the distances from the seam: 0.2 and 0.6 give f
    // = 0.25, a quarter of the way from a. Equal coordinates across are copied, since blending
    // them could round them off the line they share.
    const double f = da / (da + db);
    const double across = aa == ba ? aa : aa * (1 - f) + ba * f;
    x = PlacedPoint();
    x.u = uSide ? at : across;
    x.v = uSide ? across : at;
    found = true;
  };
  cut(true);
  cut(false);  // a crossing in v replaces one in u
  if (!found) {
    WalkSegment(spans, a, b);
    return;
  }
  bool onEdge = false;
  locator.LocateParameter({x.u, x.v}, &x.triangle, &x.w1, &x.w2, &onEdge);
  x.onSide = onEdge ? 1 : 0;
  const CVector3f f = ToVector3f(surface->PointAt(x.u, x.v));
  x.x = f.x, x.y = f.y, x.z = f.z;
  // The point counts as inserted because its parameters are known even when the boundary came
  // without any, and they can settle ties between corners.
  CompleteLocation(x, true);
  if (failed) return;
  WalkSegment(spans, a, x);
  if (failed) return;
  // x still lies on a's side of the seam. ChooseSeamSide moves the walk's copy to b's side when
  // this part starts.
  WalkSegment(spans, x, b);
}

// Merges spans until nothing changes, then gives the remaining ones mesh vertices and appends them
// to out. Merged spans are marked deleted instead of erased, so indices and references stay valid
// during the passes.
void ParamBoundaryTracer::CreateBoundarySpans(HeapVector<BoundarySpan>& spans, HeapVector<BoundarySpan>& out) {
  const std::size_t n = spans.size();
  // Goes round the loop past deleted spans and answers i itself when no other is left, hence the
  // pi != i and ni != i tests. With n = 5, a step of -1 from 0 gives (0 + 5 + 4) % 5 = 4.
  auto neighbour = [&](std::size_t i, int step) {
    std::size_t k = i;
    for (std::size_t c = 0; c < n; ++c) {
      k = (k + n + static_cast<std::size_t>(step + static_cast<int>(n))) % n;
      if (!spans[k].deleted) return k;
    }
    return i;
  };
  // After a fold both ends can lie on the same edge. The span then follows that edge and gives up
  // its triangle, which lets a later pass join it to neighbours along the edge.
  auto settle = [](BoundarySpan& r) {
    if (!r.alongEdge && r.startOnSide && r.endOnSide && r.startEdge != -1 && r.startEdge == r.endEdge) {
      r.alongEdge = 1;
      r.edge = r.startEdge;
      r.triangle = -1;
    }
  };
  auto foldIntoPrev = [&](BoundarySpan& prev, BoundarySpan& s) {
    prev.endVertex = s.endVertex, prev.end = s.end;
    prev.endOnSide = s.endOnSide, prev.endEdge = s.endEdge, prev.endAtCorner = s.endAtCorner;
    if (prev.endAtCorner && prev.alongEdge) prev.endEdge = prev.edge;
    settle(prev);
    s.deleted = 1;
  };
  auto foldIntoNext = [&](BoundarySpan& next, BoundarySpan& s) {
    next.startVertex = s.startVertex, next.start = s.start;
    next.startOnSide = s.startOnSide, next.startEdge = s.startEdge, next.startAtCorner = s.startAtCorner;
    if (next.startAtCorner && next.alongEdge) next.startEdge = next.edge;
    settle(next);
    s.deleted = 1;
  };
  // One merge can make another possible, so the passes repeat. They come to an end because each
  // change deletes a span.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      PollStop();
      BoundarySpan& s = spans[i];
      if (s.deleted) continue;
      const std::size_t pi = neighbour(i, -1), ni = neighbour(i, 1);
      BoundarySpan& prev = spans[pi];
      BoundarySpan& next = spans[ni];
      // Pieces along one edge are joined whatever their length; the tolerance below concerns short
      // spans inside a triangle.
      if (pi != i && prev.alongEdge && s.alongEdge && prev.edge == s.edge) {
        foldIntoPrev(prev, s);
        changed = true;
        continue;
      }
      // Tested in parameters, not in space: at a degenerate side a span can have no length in
      // space and still move in u or v. Dropping this one opens no gap, as its ends coincide.
      if (s.start.u == s.end.u && s.start.v == s.end.v) {
        s.deleted = 1;
        changed = true;
        continue;
      }
      if (std::sqrt(Distance2(s.start.Point(), s.end.Point())) >= curveTolerance) continue;
      // A short span goes to the previous one in the same triangle if possible, else to the next.
      // If neither fits it stays, however short.
      if (pi != i && !prev.alongEdge && !s.alongEdge && prev.triangle == s.triangle) {
        foldIntoPrev(prev, s);
        changed = true;
      } else if (ni != i && !next.alongEdge && !s.alongEdge && next.triangle == s.triangle) {
        foldIntoNext(next, s);
        changed = true;
      }
    }
  }
  for (BoundarySpan& s : spans) {
    if (s.deleted) continue;
    BoundarySpan r;
    r.start = s.start, r.end = s.end;
    // Vertices are looked up after the merging, so points that were folded away add none to the
    // mesh. Ends already at a mesh vertex keep it.
    r.startVertex = s.startVertex != -1 ? s.startVertex : mesh->FindOrAddVertex(r.start, curveTolerance);
    r.endVertex = s.endVertex != -1 ? s.endVertex : mesh->FindOrAddVertex(r.end, curveTolerance);
    r.alongEdge = s.alongEdge, r.edge = s.edge, r.triangle = s.triangle;
    r.startOnSide = s.startOnSide, r.startEdge = s.startEdge, r.startAtCorner = s.startAtCorner;
    r.endOnSide = s.endOnSide, r.endEdge = s.endEdge, r.endAtCorner = s.endAtCorner;
    FixSpanEnds(r);
    out.push_back(std::move(r));
  }
}

// Turns spans into vertex pairs, moves pairs lying on the wrong seam side over to their
// neighbours, counts the seam crossings that remain and strings the pairs into chains. It can add
// vertices to the mesh.
void ParamBoundaryTracer::BuildChains(const HeapVector<BoundarySpan>& boundarySpans, HeapVector<WorkGridC>& chains,
                                      bool& oddSeamCrossings) {
  struct Record {
    std::int32_t a, b;
    bool interior;
  };
  oddSeamCrossings = false;
  auto vertex = [&](std::int32_t i) -> const ParamVertex& { return mesh->vertices[static_cast<std::size_t>(i)]; };
  auto onBox = [&](std::int32_t i) {
    const ParamVertex& v = vertex(i);
    return v.u == mesh->uMin || v.u == mesh->uMax || v.v == mesh->vMin || v.v == mesh->vMax;
  };
  HeapVector<Record> records;
  for (const BoundarySpan& s : boundarySpans)
    if (!s.deleted && s.useCount == 1 && s.startVertex != -1 && s.endVertex != -1)
      records.push_back({s.startVertex, s.endVertex, !onBox(s.startVertex) && !onBox(s.endVertex)});
  const std::size_t m = records.size();
  if (m == 0) return;
  // Spreads the interior mark to records linked without a gap, once forwards and once backwards. A
  // marked record is anchored to the inside of the box and is not moved by the repairs.
  auto spread = [&] {
    for (std::size_t r = 1; r < m; ++r)
      if (records[r - 1].interior && records[r - 1].b == records[r].a) records[r].interior = true;
    for (std::size_t r = m - 1; r-- > 0;)
      if (records[r + 1].interior && records[r].b == records[r + 1].a) records[r].interior = true;
  };
  // Moves both ends of a record across the seam to the side of G.
  auto repair = [&](Record& rec, std::int32_t g) {
    // A copy, since FindOrAddVertexExact below may add to the vertex list and a reference into it
    // would not survive that.
    const ParamVertex gv = vertex(g);
    auto move = [&](bool uSide) {
      const bool closed = uSide ? mesh->uClosed : mesh->vClosed;
      if (!closed) return;
      if (uSide ? mesh->OnDegenerateVSide(gv.v) : mesh->OnDegenerateUSide(gv.u)) return;
      const double lo = uSide ? mesh->uMin : mesh->vMin, hi = uSide ? mesh->uMax : mesh->vMax;
      const double gc = uSide ? gv.u : gv.v;
      auto c = [&](std::int32_t i) { return uSide ? vertex(i).u : vertex(i).v; };
      double to;
      // A record moves only when both its ends lie on the side opposite g. Moving one end alone
      // would stretch it across the whole box.
      if (gc == lo && c(rec.a) == hi && c(rec.b) == hi)
        to = lo;
      else if (gc == hi && c(rec.a) == lo && c(rec.b) == lo)
        to = hi;
      else
        return;
      for (std::int32_t* end : {&rec.a, &rec.b}) {
        ParamVertex moved = vertex(*end);
        (uSide ? moved.u : moved.v) = to;
        *end = mesh->FindOrAddVertexExact(moved, curveTolerance);
      }
    };
    move(true);
    move(false);
  };
  // Marks first, repairs after. The forward pass compares with a predecessor that may itself just
  // have moved, so a correction runs on down the list; the marks are then spread over the new
  // links before the backward pass.
  spread();
  for (std::size_t r = 1; r < m; ++r)
    if (!records[r].interior && records[r].a != records[r - 1].b) repair(records[r], records[r - 1].b);
  spread();
  for (std::size_t r = m - 1; r-- > 0;)
    if (!records[r].interior && records[r].b != records[r + 1].a) repair(records[r], records[r + 1].a);

  int crossings = 0;
  for (std::size_t r = 0; r < m; ++r) {
    // The first record is compared with the last, so the gap where the loop closes is counted too.
    // A loop once round in u, from 0 to 6, leaves one such gap and makes the count odd.
    const Record& previous = records[(r + m - 1) % m];
    if (records[r].a == previous.b) continue;
    const ParamVertex &a = vertex(records[r].a), &b = vertex(previous.b);
    auto opposite = [](double x, double y, double lo, double hi) { return (x == lo && y == hi) || (x == hi && y == lo); };
    if (mesh->uClosed && std::abs(a.v - b.v) < kSeamCrossingGap && opposite(a.u, b.u, mesh->uMin, mesh->uMax) &&
        !mesh->OnDegenerateVSide(a.v))
      ++crossings;
    else if (mesh->vClosed && std::abs(a.u - b.u) < kSeamCrossingGap && opposite(a.v, b.v, mesh->vMin, mesh->vMax) &&
             !mesh->OnDegenerateUSide(a.u))
      ++crossings;
  }
  bool pole = false;
  for (const Record& r : records)
    if ((mesh->uClosed && mesh->OnDegenerateVSide(vertex(r.a).v)) ||
        (mesh->vClosed && mesh->OnDegenerateUSide(vertex(r.a).u)))
      pole = true;
  // An odd count means the loop goes round a closed direction without coming back. A record
  // starting on a degenerate side rules this out, since the loop can close there.
  oddSeamCrossings = crossings % 2 == 1 && !pole;

  WorkGridC* chain = nullptr;
  for (std::size_t r = 0; r < m; ++r) {
    // A gap starts a new chain, and k linked records give k + 1 vertices. The last chain is not
    // joined to the first, and a closed loop repeats its first vertex at the end. The pointer is
    // set again after emplace_back, which may move the chains.
    if (r == 0 || records[r].a != records[r - 1].b) {
      chains.emplace_back();
      chain = &chains.back();
      chain->Append(static_cast<CGridVal>(records[r].a));
    }
    chain->Append(static_cast<CGridVal>(records[r].b));
  }
}

// Runs the whole trace: placing the points, walking them into spans, merging, building chains.
// PlaceBoundary must come first, because it sets the mesh, the tolerances and the locator used by
// the rest.
void ParamBoundaryTracer::TraceBoundary(ParamMesh& mesh_, EvaSurface& surface_, const CMsArrayView& polyline,
                                        const HeapVector<CVector2d>& parameters, double curveTolerance_,
                                        double tolerance, HeapVector<BoundarySpan>& boundarySpans,
                                        HeapVector<WorkGridC>& chains, bool& oddSeamCrossings, bool& runsAlongBox,
                                        bool& failedOut, CProgressScope& progress) {
  // Released however the trace ends, a stop included: the mesh may change before the next walk.
  struct Release {
    std::unique_ptr<ParamMeshAdjacency>& adjacency;
    std::unique_ptr<CTessToleranceCheck>& locator;
    ~Release() {
      adjacency.reset();
      locator.reset();
    }
  } release{adjacency_, locator_};
  HeapVector<PlacedPoint> placed;
  runsAlongBox = PlaceBoundary(mesh_, surface_, polyline, parameters, curveTolerance_, tolerance, progress, placed);
  HeapVector<BoundarySpan> spans;
  adjacency_ = std::make_unique<ParamMeshAdjacency>(*mesh);
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageMakeSpansStage, 0.9f);
    for (std::size_t i = 1; i < placed.size() && !failed; ++i) {
      MakeSegmentSpans(*locator_, spans, placed[i - 1], placed[i]);
      // Must run before the next segment, which starts at placed[i]. A segment of no length adds
      // no span, and the last one added earlier then serves.
      if (!spans.empty()) KeepSeamSide(spans.back(), placed, i);
    }
    stage.Finish();
  }
  // The first span ends inside a triangle, and the second starts at that same point, so the two
  // must name the same triangle.
  if (spans.size() >= 2 && spans[0].startOnSide && !spans[0].endOnSide && spans[0].triangle != spans[1].triangle)
    spans[0].triangle = spans[1].triangle;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageCreateBoundariesStage, 1.0f);
    if (!failed) CreateBoundarySpans(spans, boundarySpans);
    // Runs after a failure too, then on whatever the caller's list already held, so the chains
    // have meaning only when failedOut is false.
    BuildChains(boundarySpans, chains, oddSeamCrossings);
    stage.Finish();
  }
  failedOut = failed != 0;
}
