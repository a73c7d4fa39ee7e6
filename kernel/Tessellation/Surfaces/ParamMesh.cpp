/*
 * Keeps a triangulation of a surface's parameter box, where vertices carry both (u, v) and a 3D
 * point, and triangles and edges refer to each other by index. Vertices are merged on entry
 * through two hash indexes, then triangles are added with their edges or cut by splits, point
 * insertions and flips that rewrite both sides of the links together. Once boundary spans are
 * recorded on edges, SetRegions floods labels from the box sides, switching between inside and
 * outside at edges with an odd span count. Vertex positions, winding and edge slots are shared by
 * these steps, so a change to one record needs the matching change in its neighbours.
 */
#include "Tessellation/Surfaces/ParamMesh.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "Tessellation/Entities/TessToleranceCheck.h"

namespace {

// Squared distance in (u, v), so two parameters count as equal below 1e-9 apart.
constexpr double kParameterNearness2 = 1e-18;
// A 3D length: border edges shorter than this, such as those of a side collapsed to a point, do
// not start a flood.
constexpr double kMinimumSeedLength = 0.0002;

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
constexpr bool kCheckIndices = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
// The __has_feature calls stay nested inside the defined test, because a preprocessor without that
// operator could not parse them in one condition.
constexpr bool kCheckIndices = true;
#else
constexpr bool kCheckIndices = false;
#endif
#else
constexpr bool kCheckIndices = false;
#endif

}  // namespace

// Fills slot 0 first, then slot 1, so an edge has room for two triangles. Once both are present
// they are ordered by apex, which makes the result independent of the order of attachment: apex 9
// followed by apex 4 ends as apex0 = 4, apex1 = 9. The splits and flips later set slots without
// this ordering.
void ParamEdge::AttachTriangle(std::int32_t t, std::int32_t apex) {
  if (tri0 == -1) tri0 = t, apex0 = apex;
  else tri1 = t, apex1 = apex;
  if (apex0 != -1 && apex1 != -1 && apex1 < apex0) std::swap(tri0, tri1), std::swap(apex0, apex1);
}

// Swaps triangle and apex together so that t sits in slot 0. The splits call it before SetNear,
// which overwrites slot 0 and must leave the neighbour in slot 1 alone.
void ParamEdge::MakeFirst(std::int32_t t) {
  if (t == tri1) std::swap(tri0, tri1), std::swap(apex0, apex1);
}

// Turns the corners cyclically until a is c2, which keeps the winding. Edges and grid sides turn
// with them, so (5, 6, 7) with a = 5 becomes (6, 7, 5) and the old e12 becomes e01. If a is
// already c2, or is no corner, nothing changes.
void ParamTriangle::RotateToApex(std::int32_t a) {
  if (a == c0) {
    *this = [&] {
      // The new values are written to a copy, since assigning in place would overwrite c0 before
      // c2 could take it.
      ParamTriangle r = *this;
      r.c0 = c1, r.c1 = c2, r.c2 = c0;
      r.e01 = e12, r.e12 = e20, r.e20 = e01;
      r.s01 = s12, r.s12 = s20, r.s20 = s01;
      return r;
    }();
  } else if (a == c1) {
    *this = [&] {
      ParamTriangle r = *this;
      r.c0 = c2, r.c1 = c0, r.c2 = c1;
      r.e01 = e20, r.e12 = e01, r.e20 = e12;
      r.s01 = s20, r.s12 = s01, r.s20 = s12;
      return r;
    }();
  }
}

// Inside triangles are read in their corner order and outside ones in reverse, so the answer
// changes when a region is inverted. A triangle without a label has no directed side.
bool ParamTriangle::HasDirectedSide(std::int32_t a, std::int32_t b) const {
  if (region == kInside) return (a == c0 && b == c1) || (a == c1 && b == c2) || (a == c2 && b == c0);
  if (region == kOutside) return (a == c1 && b == c0) || (a == c2 && b == c1) || (a == c0 && b == c2);
  return false;
}

ParamMesh::ParamMesh()
    : vertices(ThreadHeapAllocator<ParamVertex>()),
      triangles(ThreadHeapAllocator<ParamTriangle>()),
      edges(ThreadHeapAllocator<ParamEdge>()),
      pointIndex_(ThreadHeapAllocator<std::pair<const PointKey, std::int32_t>>()),
      paramIndex_(ThreadHeapAllocator<std::pair<const ParamKey, std::int32_t>>()) {}

// Aborts on a bad index when kCheckIndices is set and compiles to nothing otherwise, so callers
// must pass valid indices in either case.
void ParamMesh::Check(bool valid) const {
  if constexpr (kCheckIndices) {
    if (!valid) {
      std::fputs("ParamMesh: an index outside the mesh\n", stderr);
      std::abort();
    }
  }
}

void ParamMesh::Clear() {
  vertices.clear();
  triangles.clear();
  edges.clear();
  // The indexes store vertex numbers and have to go together with the vertices; FindOrAddVertex
  // fills them again on demand.
  pointIndex_.clear();
  paramIndex_.clear();
  uMin = uMax = vMin = vMax = 0;
  uClosed = vClosed = false;
  uMinDegenerate = uMaxDegenerate = vMinDegenerate = vMaxDegenerate = false;
}

// Takes the indexes along, so lookups agree with the copied vertices at once. Triangles and edges
// stay as they are and still refer to vertex numbers.
void ParamMesh::CopyVertices(const ParamMesh& other) {
  vertices = other.vertices;
  pointIndex_ = other.pointIndex_;
  paramIndex_ = other.paramIndex_;
}

void ParamMesh::CopySettings(const ParamMesh& other) {
  uClosed = other.uClosed;
  vClosed = other.vClosed;
  uMinDegenerate = other.uMinDegenerate;
  uMaxDegenerate = other.uMaxDegenerate;
  vMinDegenerate = other.vMinDegenerate;
  vMaxDegenerate = other.vMaxDegenerate;
  uMin = other.uMin, uMax = other.uMax, vMin = other.vMin, vMax = other.vMax;
}

void ParamMesh::SetDegenerateSides(bool uMinSide, bool uMaxSide, bool vMinSide, bool vMaxSide) {
  uMinDegenerate = uMinSide;
  uMaxDegenerate = uMaxSide;
  vMinDegenerate = vMinSide;
  vMaxDegenerate = vMaxSide;
}

CVector2d ParamMesh::VertexParam(std::int32_t i) const {
  Check(i >= 0 && static_cast<std::size_t>(i) < vertices.size());
  return vertices[static_cast<std::size_t>(i)].Param();
}

CVector3d ParamMesh::VertexPoint(std::int32_t i) const {
  Check(i >= 0 && static_cast<std::size_t>(i) < vertices.size());
  return ToVector3d(vertices[static_cast<std::size_t>(i)].Point());
}

CVector2d ParamMesh::ClampToBox(double u, double v) const {
  // std::clamp requires low <= high, which the inner max ensures for a reversed range: with uMin =
  // 2 and uMax = 1, any ordinary u gives 2.
  return {std::clamp(u, uMin, std::max(uMin, uMax)), std::clamp(v, vMin, std::max(vMin, vMax))};
}

// The side tests compare exactly, so they suit values copied from the box or returned by
// ClampToBox; a computed u that misses uMin by rounding is not on the side.
bool ParamMesh::OnUSide(double u, double) const { return u == uMin || u == uMax; }
bool ParamMesh::OnVSide(double, double v) const { return v == vMin || v == vMax; }
bool ParamMesh::OnDegenerateUSide(double u) const {
  return (u == uMin && uMinDegenerate) || (u == uMax && uMaxDegenerate);
}
bool ParamMesh::OnDegenerateVSide(double v) const {
  return (v == vMin && vMinDegenerate) || (v == vMax && vMaxDegenerate);
}

double ParamMesh::SignedArea(std::int32_t a, std::int32_t b, std::int32_t c) const {
  return SignedParameterArea(VertexParam(a), VertexParam(b), VertexParam(c));
}

bool ParamMesh::IsCounterClockwise(const ParamTriangle& t) const { return SignedArea(t.c0, t.c1, t.c2) > 0; }

// Returns an existing vertex if the 3D point is identical and (u, v) nearly so, or if (u, v) is
// identical and the point lies within tolerance; otherwise appends. Points on a seam with equal
// positions but distant parameters therefore stay separate vertices. The argument may be changed,
// see below.
std::int32_t ParamMesh::FindOrAddVertex(ParamVertex& vertex, double tolerance) {
  // An index is filled from the vertices only while empty. Vertices pushed directly into the array
  // after that are not entered in it, so later additions should go through this method.
  if (pointIndex_.empty())
    for (std::size_t i = 0; i < vertices.size(); ++i)
      pointIndex_.emplace(PointKey{vertices[i].x, vertices[i].y, vertices[i].z}, static_cast<std::int32_t>(i));
  if (paramIndex_.empty())
    for (std::size_t i = 0; i < vertices.size(); ++i)
      paramIndex_.emplace(ParamKey{vertices[i].u, vertices[i].v}, static_cast<std::int32_t>(i));
  if (!vertices.empty()) {
    // Repeated requests for the vertex just added are answered without a hash lookup.
    const ParamVertex& last = vertices.back();
    if (last.x == vertex.x && last.y == vertex.y && last.z == vertex.z && last.u == vertex.u && last.v == vertex.v)
      return static_cast<std::int32_t>(vertices.size()) - 1;
  }
  const auto points = pointIndex_.equal_range(PointKey{vertex.x, vertex.y, vertex.z});
  for (auto it = points.first; it != points.second; ++it) {
    const ParamVertex& other = vertices[static_cast<std::size_t>(it->second)];
    if (other.u == vertex.u && other.v == vertex.v) return it->second;
    const double du = other.u - vertex.u, dv = other.v - vertex.v;
    if (du * du + dv * dv < kParameterNearness2) {
      // The caller's parameters are pulled onto the stored ones, so its copy matches the returned
      // vertex exactly.
      vertex.u = other.u;
      vertex.v = other.v;
      return it->second;
    }
  }
  const auto params = paramIndex_.equal_range(ParamKey{vertex.u, vertex.v});
  for (auto it = params.first; it != params.second; ++it) {
    const CVector3d d = VertexPoint(it->second) - ToVector3d(vertex.Point());
    // The comparison is strict, so a tolerance of zero merges nothing here; exact duplicates were
    // already found by the point lookup.
    if (d.Dot(d) < tolerance * tolerance) return it->second;
  }
  vertices.push_back(vertex);
  const auto index = static_cast<std::int32_t>(vertices.size()) - 1;
  pointIndex_.emplace(PointKey{vertex.x, vertex.y, vertex.z}, index);
  paramIndex_.emplace(ParamKey{vertex.u, vertex.v}, index);
  return index;
}

// Accepts the first vertex with the same (u, v) whatever its 3D point, where FindOrAddVertex would
// add a second one if the points are further apart than tolerance. The scan is linear in the
// number of vertices.
std::int32_t ParamMesh::FindOrAddVertexExact(ParamVertex& vertex, double tolerance) {
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (vertices[i].u == vertex.u && vertices[i].v == vertex.v) return static_cast<std::int32_t>(i);
  return FindOrAddVertex(vertex, tolerance);
}

std::int32_t ParamMesh::AddEdge(std::int32_t a, std::int32_t b) {
  edges.emplace_back(a, b);
  return static_cast<std::int32_t>(edges.size()) - 1;
}

// Each edge argument lies opposite the corner of the same letter, so edgeOppositeA joins b and c.
// The edges must already exist, as the new triangle is entered in them; -1 leaves a side without
// an edge.
void ParamMesh::AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t edgeOppositeA,
                            std::int32_t edgeOppositeB, std::int32_t edgeOppositeC) {
  triangles.emplace_back(a, b, c, edgeOppositeA, edgeOppositeB, edgeOppositeC);
  const auto t = static_cast<std::int32_t>(triangles.size()) - 1;
  const std::int32_t opposite[3][2] = {{edgeOppositeA, a}, {edgeOppositeB, b}, {edgeOppositeC, c}};
  for (const auto& [edge, apex] : opposite)
    if (edge != -1) {
      Check(static_cast<std::size_t>(edge) < edges.size());
      edges[static_cast<std::size_t>(edge)].AttachTriangle(t, apex);
    }
}

ParamTriangle ParamMesh::MakeTriangle(std::int32_t a, std::int32_t b, std::int32_t c) const {
  return ParamTriangle(a, b, c, -1, -1, -1);
}

namespace {

// A fresh triangle record (a, b, c) with the sides a-b, b-c, c-a.
// The triangle a, b, c with its sides' edges and the grid edges the sides lie on (-1 for none).
ParamTriangle Fresh(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t ab, std::int32_t bc,
                    std::int32_t ca, std::int32_t onAB = -1, std::int32_t onBC = -1, std::int32_t onCA = -1) {
  // The arguments here follow the sides, while the constructor wants the edge opposite each
  // corner: bc is opposite a, ca opposite b, ab opposite c.
  ParamTriangle t(a, b, c, bc, ca, ab);
  t.s01 = onAB, t.s12 = onBC, t.s20 = onCA;
  return t;
}

void SetPair(ParamEdge& e, std::int32_t tri0, std::int32_t apex0, std::int32_t tri1, std::int32_t apex1) {
  e.tri0 = tri0, e.apex0 = apex0, e.tri1 = tri1, e.apex1 = apex1;
}

void SetNear(ParamEdge& e, std::int32_t t, std::int32_t apex) { e.tri0 = t, e.apex0 = apex; }

}  // namespace

// Replaces the two triangles at an edge by four around p. With the edge X-Y and the apexes A and
// B, they are (Y, A, p), (A, X, p), (X, B, p) and (B, Y, p). Returns false for a border edge or an
// unsuitable p; a refusal may leave corners rotated and edge slots swapped, but the same triangles
// and links.
bool ParamMesh::SplitInteriorEdge(std::int32_t edge, std::int32_t p, std::int32_t out[4]) {
  Check(edge >= 0 && static_cast<std::size_t>(edge) < edges.size() && p >= 0 &&
        static_cast<std::size_t>(p) < vertices.size());
  ParamEdge& split = edges[static_cast<std::size_t>(edge)];
  const std::int32_t T0 = split.tri0, T1 = split.tri1, A = split.apex0, B = split.apex1;
  if (T0 == -1 || T1 == -1) return false;
  ParamTriangle& t0 = triangles[static_cast<std::size_t>(T0)];
  ParamTriangle& t1 = triangles[static_cast<std::size_t>(T1)];
  // After this, t0 is (X, Y, A) and t1 is (Y, X, B), so side 0-1 is the split edge in both and the
  // outer sides can be read from e12 and e20.
  t0.RotateToApex(A);
  t1.RotateToApex(B);
  const std::int32_t X = t0.c0, Y = t0.c1;
  const std::int32_t YA = t0.e12, AX = t0.e20, XB = t1.e12, BY = t1.e20;
  Check(YA >= 0 && AX >= 0 && XB >= 0 && BY >= 0);
  edges[static_cast<std::size_t>(YA)].MakeFirst(T0);
  edges[static_cast<std::size_t>(AX)].MakeFirst(T0);
  edges[static_cast<std::size_t>(XB)].MakeFirst(T1);
  edges[static_cast<std::size_t>(BY)].MakeFirst(T1);
  // If the triangle across an outer side already has p as its apex, the new triangle on that side
  // would have the same three corners.
  for (std::int32_t outer : {YA, AX, XB, BY})
    if (edges[static_cast<std::size_t>(outer)].apex1 == p) return false;
  // p need not lie exactly on the edge, but all four triangles must keep a positive area. Written
  // as a negated test, this also refuses NaN.
  if (!(SignedArea(Y, A, p) > 0) || !(SignedArea(A, X, p) > 0) || !(SignedArea(X, B, p) > 0) ||
      !(SignedArea(B, Y, p) > 0))
    return false;
  const auto T2 = static_cast<std::int32_t>(triangles.size()), T3 = T2 + 1;
  const std::int32_t Ap = edge, Xp = static_cast<std::int32_t>(edges.size()), Bp = Xp + 1, Yp = Xp + 2;
  // The outer sides stay where they were and both halves of the split edge on its line: they keep the grid
  // edges they lie on, which carry a blocked grid edge over to the refined mesh.
  const std::int32_t onSplit = t0.s01 != -1 ? t0.s01 : t1.s01;
  // The grid sides are copied out before the records of T0 and T1 are overwritten and before
  // push_back can move the array.
  const std::int32_t onYA = t0.s12, onAX = t0.s20, onXB = t1.s12, onBY = t1.s20;
  triangles[static_cast<std::size_t>(T0)] = Fresh(Y, A, p, YA, Ap, Yp, onYA, -1, onSplit);
  triangles[static_cast<std::size_t>(T1)] = Fresh(A, X, p, AX, Xp, Ap, onAX, onSplit, -1);
  triangles.push_back(Fresh(X, B, p, XB, Bp, Xp, onXB, -1, onSplit));
  triangles.push_back(Fresh(B, Y, p, BY, Yp, Bp, onBY, onSplit, -1));
  ParamEdge& ap = edges[static_cast<std::size_t>(Ap)];
  // The split edge's index is reused for A-p, a spoke, so an index held from before no longer
  // names any part of X-Y.
  ap.SetVertices(A, p);
  SetPair(ap, T0, Y, T1, X);
  ParamEdge xp(X, p), bp(B, p), yp(Y, p);
  SetPair(xp, T1, A, T2, B);
  SetPair(bp, T2, X, T3, Y);
  SetPair(yp, T3, B, T0, A);
  edges.push_back(xp);
  edges.push_back(bp);
  edges.push_back(yp);
  // Each outer side now borders a different triangle with p as apex; the neighbour in slot 1 is
  // untouched thanks to MakeFirst above.
  SetNear(edges[static_cast<std::size_t>(YA)], T0, p);
  SetNear(edges[static_cast<std::size_t>(AX)], T1, p);
  SetNear(edges[static_cast<std::size_t>(XB)], T2, p);
  SetNear(edges[static_cast<std::size_t>(BY)], T3, p);
  // The first two are the halves of the split edge, X-p and Y-p; the last two are the spokes to A
  // and B.
  if (out) out[0] = Xp, out[1] = Yp, out[2] = Ap, out[3] = Bp;
  return true;
}

// The one-sided form of SplitInteriorEdge: (X, Y, A) becomes (Y, A, p) and (A, X, p), and the
// halves X-p and Y-p each get one triangle. It needs the triangle in slot 0 and an empty slot 1.
// No area is tested, so p must be chosen so that both triangles keep their winding.
bool ParamMesh::SplitBorderEdge(std::int32_t edge, std::int32_t p) {
  Check(edge >= 0 && static_cast<std::size_t>(edge) < edges.size() && p >= 0 &&
        static_cast<std::size_t>(p) < vertices.size());
  ParamEdge& split = edges[static_cast<std::size_t>(edge)];
  if (split.tri0 == -1 || split.tri1 != -1) return false;
  const std::int32_t T0 = split.tri0, A = split.apex0;
  ParamTriangle& t0 = triangles[static_cast<std::size_t>(T0)];
  t0.RotateToApex(A);
  const std::int32_t X = t0.c0, Y = t0.c1, YA = t0.e12, AX = t0.e20;
  Check(YA >= 0 && AX >= 0);
  edges[static_cast<std::size_t>(YA)].MakeFirst(T0);
  edges[static_cast<std::size_t>(AX)].MakeFirst(T0);
  if (edges[static_cast<std::size_t>(YA)].apex1 == p || edges[static_cast<std::size_t>(AX)].apex1 == p) return false;
  const auto T1 = static_cast<std::int32_t>(triangles.size());
  const std::int32_t Ap = edge, Xp = static_cast<std::int32_t>(edges.size()), Yp = Xp + 1;
  triangles[static_cast<std::size_t>(T0)] = Fresh(Y, A, p, YA, Ap, Yp);
  triangles.push_back(Fresh(A, X, p, AX, Xp, Ap));
  ParamEdge& ap = edges[static_cast<std::size_t>(Ap)];
  ap.SetVertices(A, p);
  SetPair(ap, T0, Y, T1, X);
  ParamEdge xp(X, p), yp(Y, p);
  SetNear(xp, T1, A);
  SetNear(yp, T0, A);
  edges.push_back(xp);
  edges.push_back(yp);
  SetNear(edges[static_cast<std::size_t>(YA)], T0, p);
  SetNear(edges[static_cast<std::size_t>(AX)], T1, p);
  return true;
}

// Replaces t by (P0, P1, p), (p, P1, P2) and (P0, p, P2), with three new edges from the corners to
// p. p must be strictly inside: on a side one area is zero and the call returns false, so such a
// point belongs to the edge splits.
bool ParamMesh::InsertPointInTriangle(std::int32_t t, std::int32_t p) {
  Check(t >= 0 && static_cast<std::size_t>(t) < triangles.size() && p >= 0 &&
        static_cast<std::size_t>(p) < vertices.size());
  const ParamTriangle old = triangles[static_cast<std::size_t>(t)];
  const std::int32_t P0 = old.c0, P1 = old.c1, P2 = old.c2, E01 = old.e01, E12 = old.e12, E20 = old.e20;
  Check(E01 >= 0 && E12 >= 0 && E20 >= 0);
  for (std::int32_t e : {E01, E12, E20}) edges[static_cast<std::size_t>(e)].MakeFirst(t);
  for (std::int32_t e : {E01, E12, E20})
    if (edges[static_cast<std::size_t>(e)].apex1 == p) return false;
  if (!(SignedArea(P0, P1, p) > 0) || !(SignedArea(p, P1, P2) > 0) || !(SignedArea(P0, p, P2) > 0)) return false;
  const auto t1 = static_cast<std::int32_t>(triangles.size()), t2 = t1 + 1;
  const std::int32_t P0p = static_cast<std::int32_t>(edges.size()), P1p = P0p + 1, P2p = P0p + 2;
  triangles[static_cast<std::size_t>(t)] = Fresh(P0, P1, p, E01, P1p, P0p);
  triangles.push_back(Fresh(p, P1, P2, P1p, E12, P2p));
  triangles.push_back(Fresh(P0, p, P2, P0p, P2p, E20));
  ParamEdge p0(P0, p), p1(P1, p), p2(P2, p);
  SetPair(p0, t, P1, t2, P2);
  SetPair(p1, t, P0, t1, P2);
  SetPair(p2, t1, P1, t2, P0);
  edges.push_back(p0);
  edges.push_back(p1);
  edges.push_back(p2);
  SetNear(edges[static_cast<std::size_t>(E01)], t, p);
  SetNear(edges[static_cast<std::size_t>(E12)], t1, p);
  SetNear(edges[static_cast<std::size_t>(E20)], t2, p);
  return true;
}

// Replaces the diagonal X-Y of two adjacent triangles by A-B, keeping both triangle indices and
// the edge index. A border edge is left alone. Convexity of the quadrilateral is not tested, so
// the caller has to ensure that both new triangles keep their winding.
void ParamMesh::FlipEdge(std::int32_t edge) {
  Check(edge >= 0 && static_cast<std::size_t>(edge) < edges.size());
  ParamEdge& e = edges[static_cast<std::size_t>(edge)];
  if (e.apex0 == -1 || e.apex1 == -1) return;
  const std::int32_t T0 = e.tri0, T1 = e.tri1, A = e.apex0, B = e.apex1;
  ParamTriangle& t0 = triangles[static_cast<std::size_t>(T0)];
  ParamTriangle& t1 = triangles[static_cast<std::size_t>(T1)];
  t0.RotateToApex(A);
  t1.RotateToApex(B);
  const std::int32_t X = t0.c0, Y = t0.c1;
  const std::int32_t YA = t0.e12, AX = t0.e20, XB = t1.e12, BY = t1.e20;
  // The four outer sides keep the grid edges they lie on; the new diagonal lies on none.
  const std::int32_t onYA = t0.s12, onAX = t0.s20, onXB = t1.s12, onBY = t1.s20;
  triangles[static_cast<std::size_t>(T0)] = Fresh(B, A, X, edge, AX, XB, -1, onAX, onXB);
  triangles[static_cast<std::size_t>(T1)] = Fresh(A, B, Y, edge, BY, YA, -1, onBY, onYA);
  e.SetVertices(A, B);
  SetPair(e, T0, X, T1, Y);
  auto reattach = [&](std::int32_t outer, std::int32_t old, std::int32_t now, std::int32_t apex) {
    ParamEdge& o = edges[static_cast<std::size_t>(outer)];
    o.MakeFirst(old);
    SetNear(o, now, apex);
  };
  // Y-A moves from T0 to T1 and X-B from T1 to T0; B-Y and A-X stay with their triangle and only
  // get a new apex.
  reattach(YA, T0, T1, B);
  reattach(BY, T1, T1, A);
  reattach(AX, T0, T0, B);
  reattach(XB, T1, T0, A);
}

// This and the three splits below work on triangles alone: the results have no edges, and p is not
// tested. Both halves of the divided side keep its grid edge. The triangle across that side is not
// touched, so it needs its own split at p for the mesh to stay joined.
void ParamMesh::SplitTriangleSide01(std::int32_t t, std::int32_t p) {
  Check(t >= 0 && static_cast<std::size_t>(t) < triangles.size());
  const ParamTriangle o = triangles[static_cast<std::size_t>(t)];
  ParamTriangle a = MakeTriangle(p, o.c1, o.c2), b = MakeTriangle(o.c0, p, o.c2);
  a.s01 = o.s01, a.s12 = o.s12;
  b.s01 = o.s01, b.s20 = o.s20;
  triangles[static_cast<std::size_t>(t)] = a;
  triangles.push_back(b);
}

void ParamMesh::SplitTriangleSide12(std::int32_t t, std::int32_t p) {
  Check(t >= 0 && static_cast<std::size_t>(t) < triangles.size());
  const ParamTriangle o = triangles[static_cast<std::size_t>(t)];
  ParamTriangle a = MakeTriangle(o.c0, p, o.c2), b = MakeTriangle(o.c0, o.c1, p);
  a.s12 = o.s12, a.s20 = o.s20;
  b.s01 = o.s01, b.s12 = o.s12;
  triangles[static_cast<std::size_t>(t)] = a;
  triangles.push_back(b);
}

void ParamMesh::SplitTriangleSide20(std::int32_t t, std::int32_t p) {
  Check(t >= 0 && static_cast<std::size_t>(t) < triangles.size());
  const ParamTriangle o = triangles[static_cast<std::size_t>(t)];
  ParamTriangle a = MakeTriangle(o.c0, o.c1, p), b = MakeTriangle(p, o.c1, o.c2);
  a.s01 = o.s01, a.s20 = o.s20;
  b.s12 = o.s12, b.s20 = o.s20;
  triangles[static_cast<std::size_t>(t)] = a;
  triangles.push_back(b);
}

// Gives three triangles around p, each keeping one outer side and its grid edge; the sides that
// meet at p are given none.
void ParamMesh::SplitTriangleInside(std::int32_t t, std::int32_t p) {
  Check(t >= 0 && static_cast<std::size_t>(t) < triangles.size());
  const ParamTriangle o = triangles[static_cast<std::size_t>(t)];
  ParamTriangle a = MakeTriangle(o.c0, o.c1, p), b = MakeTriangle(p, o.c1, o.c2), c = MakeTriangle(o.c0, p, o.c2);
  a.s01 = o.s01;
  b.s12 = o.s12;
  c.s20 = o.s20;
  triangles[static_cast<std::size_t>(t)] = a;
  triangles.push_back(b);
  triangles.push_back(c);
}

// Parity decides: one span on the edge switches between inside and outside, while two, as when a
// boundary runs out and back, cancel.
bool ParamMesh::EdgeTogglesRegion(const ParamEdge& edge, const std::vector<std::int32_t>& spanCounts) const {
  if (edge.span == -1) return false;
  Check(edge.span >= 0 && static_cast<std::size_t>(edge.span) < spanCounts.size());
  return (spanCounts[static_cast<std::size_t>(edge.span)] & 1) != 0;
}

// Finds a border edge lying wholly on one box side whose triangle has no label yet, and returns
// the edge or -1. With alongU set the sides are u = uMin and u = uMax, otherwise those of v.
std::int32_t ParamMesh::FindRegionSeed(const std::vector<std::int32_t>& spanCounts, bool requireSpan,
                                       bool alongU) const {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const ParamEdge& e = edges[i];
    if (!e.IsBorder()) continue;
    const CVector2d a = VertexParam(e.lo), b = VertexParam(e.hi);
    const bool onSide = alongU ? ((a.x == uMin && b.x == uMin) || (a.x == uMax && b.x == uMax))
                               : ((a.y == vMin && b.y == vMin) || (a.y == vMax && b.y == vMax));
    if (!onSide) continue;
    const CVector3d d = VertexPoint(e.hi) - VertexPoint(e.lo);
    if (d.Dot(d) < kMinimumSeedLength * kMinimumSeedLength) continue;
    if (requireSpan && !(e.span != -1 && spanCounts[static_cast<std::size_t>(e.span)] > 0)) continue;
    const std::int32_t t = e.tri0 != -1 ? e.tri0 : e.tri1;
    if (t != -1 && triangles[static_cast<std::size_t>(t)].region == 0) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Spreads a label breadth-first over crossable edges, flipping it at edges that toggle. A triangle
// reached with the opposite label is reset to 0 and the flood stops with false, keeping the labels
// already given.
bool ParamMesh::FloodRegion(std::int32_t seed, bool inside, const std::vector<std::int32_t>& spanCounts) {
  std::deque<std::pair<std::int32_t, bool>> queue{{seed, inside}};
  std::size_t received = 1;
  // A labelled triangle passes its label to at most three neighbours, which bounds the queue
  // entries.
  const std::size_t limit = 3 * triangles.size();
  while (!queue.empty()) {
    const auto [t, in] = queue.front();
    queue.pop_front();
    ParamTriangle& tri = triangles[static_cast<std::size_t>(t)];
    const std::int32_t label = in ? ParamTriangle::kInside : ParamTriangle::kOutside;
    if (tri.region != 0) {
      if (tri.region != label) {
        tri.region = 0;
        return false;
      }
      continue;
    }
    tri.region = label;
    for (std::int32_t e : {tri.e01, tri.e12, tri.e20}) {
      if (e == -1) continue;
      const ParamEdge& edge = edges[static_cast<std::size_t>(e)];
      if (!edge.crossable) continue;
      const std::int32_t other = edge.tri0 == t ? edge.tri1 : edge.tri0;
      if (other == -1) continue;
      if (received >= limit) return true;
      queue.emplace_back(other, EdgeTogglesRegion(edge, spanCounts) ? !in : in);
      ++received;
    }
  }
  return true;
}

// Labels are not cleared first, so triangles should start at region 0. Returns false if the passes
// run out or a triangle of real thickness stays unlabelled; labels set by then remain.
bool ParamMesh::SetRegions(const std::vector<std::int32_t>& spanCounts, bool invert, double tolerance) {
  if (triangles.empty()) return true;
  // Floods that keep meeting conflicts could seed forever: one pass per triangle is more than enough.
  const std::size_t maxPasses = triangles.size() + 1;
  bool exhausted = true;
  for (std::size_t pass = 0; pass < maxPasses; ++pass) {
    std::int32_t seed = -1;
    // The first attempt that finds a seed wins. Sides of an open direction come first, as nothing
    // lies beyond them; on a closed direction, edges carrying a span are preferred to bare ones.
    const struct {
      bool when, requireSpan, alongU;
    } attempts[] = {{!uClosed, false, true}, {!vClosed, false, false}, {uClosed, true, true},
                    {vClosed, true, false},  {uClosed, false, true},   {vClosed, false, false}};
    for (const auto& attempt : attempts)
      if (attempt.when && seed == -1) seed = FindRegionSeed(spanCounts, attempt.requireSpan, attempt.alongU);
    if (seed == -1) {
      exhausted = false;
      break;
    }
    const ParamEdge& e = edges[static_cast<std::size_t>(seed)];
    // Beyond the border counts as outside, so a border edge with span count 1 has an inside
    // triangle and one with count 0 an outside triangle; invert reverses both.
    const bool inside = EdgeTogglesRegion(e, spanCounts) != invert;
    FloodRegion(e.tri0 != -1 ? e.tri0 : e.tri1, inside, spanCounts);
    if (std::all_of(triangles.begin(), triangles.end(), [](const ParamTriangle& t) { return t.region != 0; })) {
      exhausted = false;
      break;
    }
  }
  if (exhausted) return false;
  for (ParamTriangle& t : triangles) {
    if (t.region != 0) continue;
    // Unlabelled slivers thinner than tolerance are put outside; anything thicker makes the
    // labelling fail.
    if (TriangleMinAltitude(VertexPoint(t.c0), VertexPoint(t.c1), VertexPoint(t.c2)) >= tolerance) return false;
    t.region = ParamTriangle::kOutside;
  }
  return true;
}

// Triangles at region 0 keep that value.
void ParamMesh::InvertRegions() {
  for (ParamTriangle& t : triangles)
    if (t.region == ParamTriangle::kInside) t.region = ParamTriangle::kOutside;
    else if (t.region == ParamTriangle::kOutside) t.region = ParamTriangle::kInside;
}

// Measures each triangle against the surface, passing the points across its sides as well, and
// returns the largest deviation found.
double ParamMesh::MeasureDeviation(EvaSurface& surface, double tolerance, int* count) const {
  CTessToleranceCheck check(1, tolerance);
  for (const ParamTriangle& t : triangles) {
    // The apex across a side: the edge's other apex; none at a border.
    CVector3f far[3];
    const CVector3f* across[3] = {nullptr, nullptr, nullptr};
    const std::int32_t sides[3][2] = {{t.e12, t.c0}, {t.e20, t.c1}, {t.e01, t.c2}};
    for (int k = 0; k < 3; ++k) {
      const auto [e, own] = sides[k];
      if (e == -1) continue;
      const ParamEdge& edge = edges[static_cast<std::size_t>(e)];
      if (edge.apex0 == -1 || edge.apex1 == -1) continue;
      // Subtracting the own corner gives the other apex whichever slot it is in: apexes 4 and 9
      // with own corner 4 give 9.
      const std::int32_t apex = edge.apex0 + edge.apex1 - own;
      Check(apex >= 0 && static_cast<std::size_t>(apex) < vertices.size());
      far[k] = vertices[static_cast<std::size_t>(apex)].Point();
      across[k] = &far[k];
    }
    const ParamVertex &a = vertices[static_cast<std::size_t>(t.c0)], &b = vertices[static_cast<std::size_t>(t.c1)],
                      &c = vertices[static_cast<std::size_t>(t.c2)];
    check.MeasureTriangle(a.Param(), b.Param(), c.Param(), a.Point(), b.Point(), c.Point(), surface, across[0],
                          across[1], across[2]);
  }
  return check.MaxDeviation(count);
}
