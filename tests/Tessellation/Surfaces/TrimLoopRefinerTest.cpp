// The refinement of a grid mesh against traced trim boundaries: spans along grid edges keep the grid's
// triangles, a piece two boundaries share counts twice and toggles nothing, a span that starts and ends at
// one vertex is dropped, and loops inside cells split their triangles with every span an edge and the
// regions labelled (the (u, v) area inside equals the loops' area).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "GridMeshes.h"
#include "Geometry/Polylines/PointStore.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "Tessellation/Surfaces/TrimLoopRefiner.h"

using namespace surface_testing;

namespace {

using Store = Templ_MsArray<std::allocator<float>>;

// The spans of a closed (u, v) polygon traced over the mesh.
HeapVector<BoundarySpan> Trace(ParamMesh& mesh, EvaSurface& surface, const std::vector<CVector2d>& corners) {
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

void Refine(ParamMesh& source, const std::vector<HeapVector<BoundarySpan>>& boundaries, Refined& r) {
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

double Shoelace(const std::vector<CVector2d>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const CVector2d& q = p[(i + 1) % p.size()];
    a += p[i].x * q.y - p[i].y * q.x;
  }
  return std::abs(a) / 2;
}

}  // namespace

TEST(TrimLoopRefiner, ABoundaryAlongGridEdgesKeepsTheGridTriangles) {
  auto plane = Plane();
  ParamMesh mesh = TriangulatedGrid(*plane, 0.01, 16);
  const std::size_t gridTriangles = mesh.triangles.size();
  const std::vector<CVector2d> square = {{1.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3}, {2.0 / 3, 2.0 / 3}, {1.0 / 3, 2.0 / 3}};
  Refined r;
  Refine(mesh, {Trace(mesh, *plane, square)}, r);
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(r.target.triangles.size(), gridTriangles);
  for (const BoundarySpan& s : r.refiner.spans) {
    if (s.useCount > 0) {
      EXPECT_NE(s.embeddedEdge, -1);
    }
  }
  EXPECT_NEAR(r.insideArea, Shoelace(square), 1e-9);
}

TEST(TrimLoopRefiner, SharedPiecesCountTwiceAndSingleVertexSpansAreDropped) {
  auto plane = Plane();
  ParamMesh mesh = TriangulatedGrid(*plane, 0.01, 16);
  const std::vector<CVector2d> left = {{0.2, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {0.2, 0.8}};
  const std::vector<CVector2d> right = {{0.5, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.5, 0.8}};
  HeapVector<BoundarySpan> a = Trace(mesh, *plane, left), b = Trace(mesh, *plane, right);
  // A span from a vertex to itself.
  HeapVector<BoundarySpan> lone;
  lone.push_back(a.front());
  lone.back().endVertex = lone.back().startVertex;
  Refined r;
  Refine(mesh, {a, b, lone}, r);
  ASSERT_FALSE(r.failed);
  int shared = 0, dropped = 0;
  for (const BoundarySpan& s : r.refiner.spans) {
    shared += s.useCount == 2;
    dropped += s.deleted && s.useCount == 0 && s.startVertex == s.endVertex;
  }
  EXPECT_GT(shared, 0);
  EXPECT_EQ(dropped, 1);
  // The shared side toggles nothing: inside is the union of the two rectangles.
  EXPECT_NEAR(r.insideArea, 0.6 * 0.6, 1e-6);
}

TEST(TrimLoopRefiner, LoopsInsideCellsSplitTheirTriangles) {
  struct Case {
    const char* name;
    std::vector<std::vector<CVector2d>> loops;
    double area;
  };
  std::vector<CVector2d> octagon;
  for (int i = 0; i < 8; ++i) octagon.push_back({0.5 + 0.1 * std::cos(i * kPi / 4), 0.5 + 0.1 * std::sin(i * kPi / 4)});
  const std::vector<CVector2d> strip = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.11}, {0.1, 0.11}};
  const std::vector<CVector2d> triangle = {{0.05, 0.05}, {0.15, 0.07}, {0.08, 0.12}};
  const Case cases[] = {
      {"a small octagon", {octagon}, Shoelace(octagon)},
      {"a triangle inside one cell", {triangle}, Shoelace(triangle)},
      {"a thin strip across the grid", {strip}, Shoelace(strip)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto plane = Plane();
    ParamMesh mesh = TriangulatedGrid(*plane, 0.01, 16);
    std::vector<HeapVector<BoundarySpan>> boundaries;
    for (const auto& loop : c.loops) boundaries.push_back(Trace(mesh, *plane, loop));
    Refined r;
    Refine(mesh, boundaries, r);
    ASSERT_FALSE(r.failed);
    EXPECT_TRUE(r.refiner.AllSpansEmbedded());
    EXPECT_NEAR(r.insideArea, c.area, c.area * 1e-5);
    // Every target triangle turns the mesh's way.
    for (const ParamTriangle& t : r.target.triangles) EXPECT_TRUE(r.target.IsCounterClockwise(t));
  }
}

// Random star-shaped holes on flat, curved and closed surfaces: the refinement embeds every span, keeps the
// mesh's turn and leaves inside the polygon's (u, v) area. The sides are given in short pieces: the boundary
// runs under the model-space chord between two points, whose (u, v) image bends off a long straight side.
TEST(TrimLoopRefiner, RandomStarLoopsEmbedOnEverySurface) {
  struct Case {
    const char* name;
    std::unique_ptr<ClosedFormSurface> surface;
    double areaShare;
  };
  Case cases[] = {{"plane", Plane(), 1e-5},
                  {"sphere patch", SpherePatch(), 2e-3},
                  {"cylinder quarter", CylinderQuarter(), 2e-3},
                  {"closed cylinder", UnitCylinder(), 2e-3}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParamMesh grid = TriangulatedGrid(*c.surface, 0.01, 16);
    int failures = 0;
    for (unsigned seed = 0; seed < 100; ++seed) {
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
    // A span whose crossings flips cannot undo fails the refinement (the plan retries such a surface at half
    // the tolerances); it stays rare.
    EXPECT_LE(failures, 1);
  }
}
