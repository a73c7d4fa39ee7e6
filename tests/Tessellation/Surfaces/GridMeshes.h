#pragma once
// Grid triangulations for the trimming tests: a surface's parameter box triangulated by the untrimmed grid
// triangulator (trimming loops above 10 resample the grid to root-many values), and a cylinder closed in u
// over the unit box.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "ClosedFormSurfaces.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"

namespace surface_testing {

inline ParamMesh TriangulatedGrid(EvaSurface& surface, double tolerance, int trimLoops = 0) {
  ParamMesh mesh;
  bool approximate = false;
  CProgressScope progress = CProgressScope::ConstructSilent();
  UntrimmedGridTriangulator::Triangulate(surface, tolerance, {}, {1e9, 90.0}, false, {}, {}, mesh, approximate,
                                         trimLoops, false, progress);
  return mesh;
}

// The unit box gridded n x n by hand, two triangles a cell, with the cells inside the middle square [lo, hi]^2
// left out: a mesh with a hole, as a damaged triangulation can have.
inline ParamMesh PlaneWithAHole(EvaSurface& plane, int n, double lo, double hi) {
  ParamMesh mesh;
  mesh.uMin = mesh.vMin = 0, mesh.uMax = mesh.vMax = 1;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      ParamVertex v;
      v.u = double(i) / n, v.v = double(j) / n;
      const CVector3f p = ToVector3f(plane.PointAt(v.u, v.v));
      v.x = p.x, v.y = p.y, v.z = p.z;
      mesh.vertices.push_back(v);
    }
  std::map<std::pair<int, int>, std::int32_t> edges;
  const auto edge = [&](int a, int b) {
    const auto [it, added] = edges.try_emplace(std::minmax(a, b), -1);
    if (added) it->second = mesh.AddEdge(a, b);
    return it->second;
  };
  const auto vertex = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double u = (i + 0.5) / n, v = (j + 0.5) / n;
      if (lo < u && u < hi && lo < v && v < hi) continue;
      const int a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
      mesh.AddTriangle(a, b, c, edge(b, c), edge(c, a), edge(a, b));
      mesh.AddTriangle(a, c, d, edge(c, d), edge(d, a), edge(a, c));
    }
  return mesh;
}

// Radius 10, height 10, closed in u.
inline std::unique_ptr<ClosedFormSurface> UnitCylinder() {
  return std::make_unique<ClosedFormSurface>(CInterval{0, 1}, CInterval{0, 1}, [](double u, double v) {
    return CVector3d(10 * std::cos(2 * kPi * u), 10 * std::sin(2 * kPi * u), 10 * v);
  });
}

}  // namespace surface_testing
