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
#include "RandomStarLoops.h"
#include "Geometry/Polylines/PointStore.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "Tessellation/Surfaces/TrimLoopRefiner.h"

using namespace surface_testing;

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

// A boundary whose pieces do not join jumps somewhere: across the closed side (the same v at both ends of u)
// it may leave the floods inside out, anywhere else it tells nothing.
TEST(TrimLoopRefiner, BreaksAcrossAClosedSide) {
  ParamMesh mesh;
  mesh.uClosed = true, mesh.uMin = 0, mesh.uMax = 1, mesh.vMin = 0, mesh.vMax = 1;
  for (const CVector2d& uv : {CVector2d{0, 0.5}, CVector2d{1, 0.5}, CVector2d{0.5, 0.2}, CVector2d{0.5, 0.8}, CVector2d{1, 0.6}}) {
    ParamVertex v;
    v.u = uv.x, v.v = uv.y;
    mesh.vertices.push_back(v);
  }
  auto span = [](std::int32_t a, std::int32_t b) {
    BoundarySpan s;
    s.startVertex = a, s.endVertex = b;
    return s;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    bool closedU, crosses;
  };
  const Case cases[] = {{"joined", {{0, 2}, {2, 0}}, true, false},
                        {"across the seam", {{0, 2}, {2, 3}, {3, 1}}, true, true},
                        {"across the seam of an open surface", {{0, 2}, {2, 3}, {3, 1}}, false, false},
                        {"a jump elsewhere", {{0, 2}, {2, 3}, {3, 4}}, true, false},
                        {"a span without its vertex", {{0, 2}, {2, -1}}, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mesh.uClosed = c.closedU;
    HeapVector<BoundarySpan> boundary;
    for (const auto& [a, b] : c.spans) boundary.push_back(span(a, b));
    EXPECT_EQ(TrimLoopRefiner::BreakCrossesClosedSide(mesh, {boundary}), c.crosses);
  }
}

// Random star-shaped holes on flat, curved and closed surfaces (1,000 seeds in the slow suite).
TEST(TrimLoopRefiner, RandomStarLoopsEmbedOnEverySurface) { CheckRandomStarLoops(100, 1); }
