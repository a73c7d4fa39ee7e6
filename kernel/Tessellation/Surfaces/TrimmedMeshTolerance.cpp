/*
 * Measures the inside triangles of a finished parameter mesh against the surface and splits those
 * that are too far off. Passes over the edges and then the triangles alternate until a round
 * splits nothing. Two lists of flags remember what has been measured, and each split clears the
 * flags of the triangles it touched and of their edges. A bound on the vertex count ends the work
 * on surfaces that never come close enough.
 */
#include "Tessellation/Surfaces/TrimmedMeshTolerance.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Runtime/StopPoll.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/ParamMesh.h"

namespace {

constexpr std::size_t kExtraVertices = 10000;

// The index -1 stands for the missing side of a border edge and counts as not inside.
bool Inside(const ParamMesh& mesh, std::int32_t t) {
  return t != -1 && mesh.triangles[static_cast<std::size_t>(t)].region == ParamTriangle::kInside;
}

double Distance2(const ParamMesh& mesh, std::int32_t t, const CVector3d& p) {
  const ParamTriangle& tri = mesh.triangles[static_cast<std::size_t>(t)];
  auto at = [&](std::int32_t v) { return mesh.vertices[static_cast<std::size_t>(v)].Point(); };
  return PointTriangleDistance2(at(tri.c0), at(tri.c1), at(tri.c2), p);
}

}  // namespace

bool KeepInsideWithinTolerance(ParamMesh& mesh, EvaSurface& surface, double tolerance) {
  const double t2 = tolerance * tolerance;
  // The bound is fixed from the starting size: 1000 vertices may grow to 14000.
  const std::size_t limit = 4 * mesh.vertices.size() + kExtraVertices;
  std::vector<std::uint8_t> edgeDone, triangleDone;
  // A split changes the shape of the triangles beside it, so earlier measurements of them and
  // their edges no longer hold. The flag lists are lengthened here because a split adds entries.
  auto reopen = [&](std::int32_t t) {
    if (t == -1) return;
    triangleDone.resize(mesh.triangles.size(), 0);
    triangleDone[static_cast<std::size_t>(t)] = 0;
    const ParamTriangle& tri = mesh.triangles[static_cast<std::size_t>(t)];
    edgeDone.resize(mesh.edges.size(), 0);
    for (const std::int32_t e : {tri.e01, tri.e12, tri.e20})
      if (e != -1) edgeDone[static_cast<std::size_t>(e)] = 0;
  };
  // Takes the surface point the caller already has, which saves a second evaluation, and stores it
  // in single precision.
  auto addVertex = [&](const CVector2d& m, const CVector3d& p) {
    ParamVertex vertex;
    vertex.u = m.x, vertex.v = m.y;
    const CVector3f f = ToVector3f(p);
    vertex.x = f.x, vertex.y = f.y, vertex.z = f.z;
    return mesh.FindOrAddVertex(vertex, tolerance);
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t e = 0; e < mesh.edges.size(); ++e) {
      edgeDone.resize(mesh.edges.size(), 0);
      if (edgeDone[e]) continue;
      edgeDone[e] = 1;
      // A copy, because the splits below change the edge list while the old ends and sides are
      // still needed.
      const ParamEdge edge = mesh.edges[e];
      if (!Inside(mesh, edge.tri0) && !Inside(mesh, edge.tri1)) continue;
      PollStop();
      const CVector2d m = surface.MidParameter(mesh.VertexParam(edge.lo), mesh.VertexParam(edge.hi));
      const CVector3d p = surface.PointAt(m.x, m.y);
      double d = 0.0;
      // The larger distance counts, so both inside triangles at the edge must be within tolerance.
      // A side outside the region is not measured.
      for (const std::int32_t t : {edge.tri0, edge.tri1})
        if (Inside(mesh, t)) d = std::max(d, Distance2(mesh, t, p));
      if (!(d > t2)) continue;
      // The mesh keeps the splits made so far when the bound ends the work.
      if (mesh.vertices.size() >= limit) return false;
      const std::int32_t index = addVertex(m, p);
      const auto e32 = static_cast<std::int32_t>(e);
      const std::size_t before = mesh.triangles.size();
      if (edge.IsBorder()) {
        const std::int32_t side = edge.tri0 != -1 ? edge.tri0 : edge.tri1;
        const std::int32_t region = mesh.triangles[static_cast<std::size_t>(side)].region;
        // A refused split leaves the edge flagged as done, so it is not tried again until a
        // neighbouring split reopens it.
        if (!mesh.SplitBorderEdge(e32, index)) continue;
        mesh.triangles[static_cast<std::size_t>(side)].region = region;
        mesh.triangles[before].region = region;
        reopen(side);
        reopen(static_cast<std::int32_t>(before));
      } else {
        // The split keeps tri0's triangle and one new one on the first apex's side, tri1's and the other beyond.
        const std::int32_t first = mesh.triangles[static_cast<std::size_t>(edge.tri0)].region;
        const std::int32_t second = mesh.triangles[static_cast<std::size_t>(edge.tri1)].region;
        std::int32_t out[4];
        if (!mesh.SplitInteriorEdge(e32, index, out)) continue;
        mesh.triangles[static_cast<std::size_t>(edge.tri0)].region = first;
        mesh.triangles[static_cast<std::size_t>(edge.tri1)].region = first;
        mesh.triangles[before].region = second;
        mesh.triangles[before + 1].region = second;
        // The split edge's halves are X-p and Y-p; its own record became the new edge to the first apex.
        mesh.edges[static_cast<std::size_t>(out[2])].span = -1;
        mesh.edges[static_cast<std::size_t>(out[0])].span = edge.span;
        mesh.edges[static_cast<std::size_t>(out[1])].span = edge.span;
        for (const std::int32_t t : {edge.tri0, edge.tri1, static_cast<std::int32_t>(before),
                                     static_cast<std::int32_t>(before + 1)})
          reopen(t);
      }
      changed = true;
    }
    // The size is read anew at each step, so triangles added by a split are measured in this same
    // pass.
    for (std::size_t k = 0; k < mesh.triangles.size(); ++k) {
      triangleDone.resize(mesh.triangles.size(), 0);
      if (triangleDone[k]) continue;
      triangleDone[k] = 1;
      const auto k32 = static_cast<std::int32_t>(k);
      if (!Inside(mesh, k32)) continue;
      PollStop();
      // The copy keeps the corners and region as they were before the triangle is replaced.
      const ParamTriangle tri = mesh.triangles[k];
      const CVector2d m =
          surface.CentroidParameter(mesh.VertexParam(tri.c0), mesh.VertexParam(tri.c1), mesh.VertexParam(tri.c2));
      const CVector3d p = surface.PointAt(m.x, m.y);
      if (!(Distance2(mesh, k32, p) > t2)) continue;
      if (mesh.vertices.size() >= limit) return false;
      const std::size_t before = mesh.triangles.size();
      if (!mesh.InsertPointInTriangle(k32, addVertex(m, p))) continue;
      // The new triangles lie within the old one and so take its region. Without it they could
      // drop out of the inside tests.
      for (std::size_t n = before; n < mesh.triangles.size(); ++n) mesh.triangles[n].region = tri.region;
      mesh.triangles[k].region = tri.region;
      for (std::size_t n = before; n < mesh.triangles.size(); ++n) reopen(static_cast<std::int32_t>(n));
      reopen(k32);
      changed = true;
    }
  }
  return true;
}
