#pragma once
// Random star-shaped holes on flat, curved and closed surfaces, traced and refined: every refinement that does
// not fail embeds every span, keeps the mesh's turn and leaves inside the polygon's (u, v) area (within the
// curve tolerance over the loop). The sides are given in short pieces: the boundary runs under the model-space
// chord between two points, whose (u, v) image bends off a long straight side.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "GridMeshes.h"
#include "Geometry/Polylines/PointStore.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "Tessellation/Surfaces/TrimLoopRefiner.h"

namespace surface_testing {

using Store = Templ_MsArray<std::allocator<float>>;

// The spans of a closed (u, v) polygon traced over the mesh.
inline HeapVector<BoundarySpan> Trace(ParamMesh& mesh, EvaSurface& surface, const std::vector<CVector2d>& corners) {
  Store store;
  HeapVector<CVector2d> parameters;
  for (std::size_t i = 0; i <= corners.size(); ++i) {
    const CVector2d& c = corners[i % corners.size()];
    store.Append(ToVector3f(surface.PointAt(c.x, c.y)));
    parameters.push_back(c);
  }
  ParamBoundaryTracer tracer;
  HeapVector<BoundarySpan> spans;
  HeapVector<WorkGridC> chains;
  bool odd = false, along = false, failed = false;
  CProgressScope progress = CProgressScope::ConstructSilent();
  tracer.TraceBoundary(mesh, surface, store.View(), parameters, 0.001, 0.01, spans, chains, odd, along, failed,
                       progress);
  EXPECT_FALSE(failed);
  return spans;
}

struct Refined {
  ParamMesh target;
  TrimLoopRefiner refiner;
  bool failed = false;
  double insideArea = 0;
};

inline void Refine(ParamMesh& source, const std::vector<HeapVector<BoundarySpan>>& boundaries, Refined& r) {
  bool orientationOk = false, inverted = false;
  CProgressScope progress = CProgressScope::ConstructSilent();
  r.refiner.Refine(source, boundaries, 0.001, false, r.target, false, false, orientationOk, inverted, r.failed,
                   progress);
  for (const ParamTriangle& t : r.target.triangles) {
    if (t.region != ParamTriangle::kInside) continue;
    const CVector2d a = r.target.VertexParam(t.c0), b = r.target.VertexParam(t.c1), c = r.target.VertexParam(t.c2);
    r.insideArea += 0.5 * std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
}

inline double Shoelace(const std::vector<CVector2d>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const CVector2d& q = p[(i + 1) % p.size()];
    a += p[i].x * q.y - p[i].y * q.x;
  }
  return std::abs(a) / 2;
}


inline void CheckRandomStarLoops(unsigned kSeeds, int allowedFailures) {
  struct Case {
    const char* name;
    std::unique_ptr<ClosedFormSurface> surface;
    double areaShare;
  };
  Case cases[] = {{"plane", Plane(), 1e-4},
                  {"sphere patch", SpherePatch(), 2e-3},
                  {"cylinder quarter", CylinderQuarter(), 2e-3},
                  {"closed cylinder", UnitCylinder(), 2e-3}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParamMesh grid = TriangulatedGrid(*c.surface, 0.01, 16);
    int failures = 0;
    for (unsigned seed = 0; seed < kSeeds; ++seed) {
      std::mt19937 random(seed);
      std::uniform_real_distribution<double> unit(0.0, 1.0);
      const int n = 5 + static_cast<int>(unit(random) * 8);
      const CVector2d centre{0.3 + 0.4 * unit(random), 0.3 + 0.4 * unit(random)};
      std::vector<CVector2d> star;
      for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * (i + 0.8 * unit(random)) / n, r = 0.05 + 0.2 * unit(random);
        star.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
      }
      std::vector<CVector2d> pieces;
      for (std::size_t i = 0; i < star.size(); ++i)
        for (int k = 0; k < 40; ++k) pieces.push_back(star[i] + (star[(i + 1) % star.size()] - star[i]) * (k / 40.0));
      ParamMesh mesh = grid;
      Refined r;
      Refine(mesh, {Trace(mesh, *c.surface, pieces)}, r);
      if (r.failed) {
        ++failures;
        continue;
      }
      EXPECT_TRUE(r.refiner.AllSpansEmbedded()) << seed;
      EXPECT_NEAR(r.insideArea, Shoelace(star), Shoelace(star) * c.areaShare) << seed;
      // Points in line on a straight side may leave a flat triangle whose turn is rounding noise.
      int clockwise = 0;
      for (const ParamTriangle& t : r.target.triangles) {
        const CVector2d p = r.target.VertexParam(t.c0), q = r.target.VertexParam(t.c1), w = r.target.VertexParam(t.c2);
        clockwise += (q.x - p.x) * (w.y - p.y) - (q.y - p.y) * (w.x - p.x) < -1e-15;
      }
      EXPECT_EQ(clockwise, 0) << seed;
    }
    // A refinement that fails is repeated by the plan at half the tolerances; it stays rare.
    EXPECT_LE(failures, allowedFailures);
    std::printf("%s: %d of %u random star loops failed to refine\n", c.name, failures, kSeeds);
  }
}

}  // namespace surface_testing
