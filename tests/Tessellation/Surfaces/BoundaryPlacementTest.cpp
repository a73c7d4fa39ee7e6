// The placement of trim boundaries on the grid mesh: given parameters replaced by the triangulation's, snaps
// onto vertices and edges, pole corner points, the loop closed, seam distances and spike repair, the start
// moved off a seam, and loops along the box.

#include <gtest/gtest.h>

#include <cmath>

#include "ClosedFormSurfaces.h"
#include "GridMeshes.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"

using namespace surface_testing;

namespace {

ParamMesh Grid(EvaSurface& surface, double tolerance = 0.01) { return TriangulatedGrid(surface, tolerance); }

struct Boundary {
  Templ_MsArray<std::allocator<float>> polyline;
  HeapVector<CVector2d> parameters;
  void Add(EvaSurface& s, double u, double v, bool withParameters = true) {
    polyline.Append(ToVector3f(s.PointAt(u, v)));
    if (withParameters) parameters.push_back({u, v});
  }
};

struct Placement {
  HeapVector<PlacedPoint> placed;
  bool runsAlongBox = false;
  ParamBoundaryTracer tracer;
};

Placement Place(ParamMesh& mesh, EvaSurface& surface, const Boundary& b, double curveTolerance = 0.001) {
  Placement p;
  CProgressScope progress = CProgressScope::ConstructSilent();
  p.runsAlongBox = p.tracer.PlaceBoundary(mesh, surface, b.polyline.View(), b.parameters, curveTolerance, 0.01,
                                          progress, p.placed);
  return p;
}

PlacedPoint At(double u, double v) {
  PlacedPoint p;
  p.u = u, p.v = v;
  return p;
}

}  // namespace

TEST(BoundaryPlacement, GivenParametersGiveWayToTheTriangulationsAndTheCountStays) {
  auto plane = Plane();
  ParamMesh mesh = Grid(*plane);
  Boundary b;
  for (auto [u, v] : {std::pair{0.3, 0.3}, {0.6, 0.3}, {0.6, 0.6}, {0.3, 0.6}, {0.3, 0.3}}) {
    b.polyline.Append(ToVector3f(plane->PointAt(u, v)));
    // The given parameters are off by 1e-3: the foot point's (u, v) replaces them.
    b.parameters.push_back({u + 1e-3, v});
  }
  Placement p = Place(mesh, *plane, b);
  EXPECT_FALSE(p.tracer.failed);
  ASSERT_EQ(p.placed.size(), 5u);
  EXPECT_NEAR(p.placed[1].u, 0.6, 1e-6);
  EXPECT_NEAR(p.placed[1].v, 0.3, 1e-6);
  EXPECT_EQ(p.placed[1].source, 1);
  EXPECT_FALSE(p.runsAlongBox);
}

TEST(BoundaryPlacement, PointsNearAVertexOrAnEdgeSnapOntoThem) {
  auto plane = Plane();  // 10 x 10 over the unit square; vertices 0 (0, 0), 1 (0, 1), 2 (1, 0), 3 (1, 1)
  ParamMesh mesh = Grid(*plane);
  Boundary b;
  b.polyline.Append({0.05f, 0.05f, 0.0f});
  b.polyline.Append({5.0f, 0.05f, 0.0f});
  b.polyline.Append({3.0f, 5.0f, 0.0f});
  Placement p = Place(mesh, *plane, b, 0.1);
  ASSERT_EQ(p.placed.size(), 4u);  // closed by a copy of the first point
  EXPECT_TRUE(p.placed[0].atCorner);
  EXPECT_EQ(p.placed[0].corner, 0);
  EXPECT_EQ(p.placed[0].u, 0.0);
  EXPECT_EQ(p.placed[0].v, 0.0);
  EXPECT_TRUE(p.placed[1].onSide);
  EXPECT_FALSE(p.placed[1].atCorner);
  ASSERT_GE(p.placed[1].edge, 0);
  EXPECT_TRUE(mesh.edges[p.placed[1].edge].Joins(0, 2));
  EXPECT_NEAR(p.placed[1].edgeParam, 0.5, 1e-6);
  EXPECT_NEAR(p.placed[1].u, 0.5, 1e-6);
  EXPECT_EQ(p.placed[1].v, 0.0);
  EXPECT_FALSE(p.placed[2].onSide);
  EXPECT_EQ(p.placed[2].edge, -1);
  EXPECT_NEAR(p.placed[2].u, 0.3, 1e-6);
  EXPECT_TRUE(p.placed[3].SameAs(p.placed[0]));
  EXPECT_EQ(p.placed[3].source, 0);
}

TEST(BoundaryPlacement, ClosedPolylinesGetNoExtraPoint) {
  auto plane = Plane();
  ParamMesh mesh = Grid(*plane);
  Boundary b;
  for (auto [u, v] : {std::pair{0.2, 0.2}, {0.7, 0.2}, {0.5, 0.7}, {0.2, 0.2}}) b.Add(*plane, u, v);
  EXPECT_EQ(Place(mesh, *plane, b).placed.size(), 4u);
}

TEST(BoundaryPlacement, AStepOntoAPoleInsertsACornerPointOnTheCollapsedSide) {
  // A quarter cone whose apex is the side v = 1.
  ClosedFormSurface cone(CInterval{0, kPi / 2}, CInterval{0, 1}, [](double u, double v) {
    return CVector3d(10 * (1 - v) * std::cos(u), 10 * (1 - v) * std::sin(u), 10 * v);
  });
  ParamMesh mesh = Grid(cone, 0.05);
  ASSERT_TRUE(mesh.vMaxDegenerate);
  Boundary b;
  b.Add(cone, 0.3, 0.5);
  b.Add(cone, 1.2, 1.0);
  b.Add(cone, 1.2, 0.3);
  Placement p = Place(mesh, cone, b);
  EXPECT_FALSE(p.tracer.failed);
  ASSERT_GE(p.placed.size(), 4u);
  EXPECT_EQ(p.placed[0].source, 0);
  EXPECT_EQ(p.placed[1].source, -1);
  EXPECT_EQ(p.placed[1].v, 1.0);
  EXPECT_EQ(p.placed[2].source, 1);
  EXPECT_EQ(p.placed[2].v, 1.0);
}

TEST(BoundaryPlacement, SeamDistancesFollowTheBoxSize) {
  EXPECT_EQ(ParamBoundaryTracer::SeamDistance(1.0), 0.5);
  EXPECT_EQ(ParamBoundaryTracer::SeamDistance(20.0), 2.0);
  EXPECT_EQ(ParamBoundaryTracer::SeamDistance(5.0), 1.0);
  EXPECT_EQ(ParamBoundaryTracer::SeamDistance(1.5), 1.0);
  EXPECT_EQ(ParamBoundaryTracer::SeamDistance(10.0), 1.0);
}

TEST(BoundaryPlacement, ASpikeAcrossTheSeamIsMovedBackWhenItsPointAgrees) {
  auto plane = Plane();
  ParamMesh mesh = Grid(*plane);
  Boundary b;
  for (auto [u, v] : {std::pair{0.1, 0.2}, {0.15, 0.5}, {0.2, 0.8}, {0.05, 0.6}, {0.1, 0.2}})
    b.Add(*plane, u, v, false);
  Placement p = Place(mesh, *plane, b);
  ASSERT_EQ(p.placed.size(), 5u);
  EXPECT_NEAR(p.placed[1].u, 0.15, 1e-6);
  CTessToleranceCheck locator(CVector2d{1, 1});
  for (const ParamTriangle& t : mesh.triangles)
    locator.AddTriangleWithParameters(mesh.vertices[t.c0].Point(), mesh.vertices[t.c1].Point(),
                                      mesh.vertices[t.c2].Point(), mesh.VertexParam(t.c0), mesh.VertexParam(t.c1),
                                      mesh.VertexParam(t.c2));
  // Thrown to the far side: its neighbours stay within 0.5 of each other.
  HeapVector<PlacedPoint> spiked = p.placed;
  spiked[1].u = 0.9;
  EXPECT_TRUE(p.tracer.ClassifySpike(spiked[0], spiked[1], spiked[2]).u);
  EXPECT_FALSE(p.tracer.ClassifySpike(spiked[0], spiked[1], spiked[2]).v);
  p.tracer.RepairSeamSpikes(locator, b.polyline.View(), spiked);
  EXPECT_NEAR(spiked[1].u, 0.15, 1e-6);
  // A polyline point farther than the tolerance from the triangulation keeps the spike.
  Boundary off = b;
  off.polyline.values[3 * 1 + 2] = 1.0f;
  HeapVector<PlacedPoint> kept = p.placed;
  kept[1].u = 0.9;
  p.tracer.RepairSeamSpikes(locator, off.polyline.View(), kept);
  EXPECT_EQ(kept[1].u, 0.9);
}

TEST(BoundaryPlacement, ALoopOfAClosedSurfaceStartingOnTheSeamStartsAtItsFirstPointOff) {
  ParamMesh mesh;
  mesh.uMax = mesh.vMax = 1;
  mesh.uClosed = true;
  ParamBoundaryTracer tracer;
  tracer.mesh = &mesh;
  HeapVector<PlacedPoint> placed;
  for (auto [u, v] : {std::pair{0.0, 0.2}, {0.0, 0.4}, {0.5, 0.6}, {0.7, 0.5}, {0.0, 0.2}}) placed.push_back(At(u, v));
  tracer.RotateLoopStart(placed);
  ASSERT_EQ(placed.size(), 6u);
  EXPECT_EQ(placed[0].u, 0.5);
  EXPECT_EQ(placed[1].u, 0.7);
  EXPECT_EQ(placed[2].v, 0.2);
  EXPECT_EQ(placed[5].u, 0.5);
  EXPECT_EQ(placed[5].v, 0.6);
  // Not closed in u: the same loop stays.
  mesh.uClosed = false;
  HeapVector<PlacedPoint> open;
  for (auto [u, v] : {std::pair{0.0, 0.2}, {0.5, 0.6}}) open.push_back(At(u, v));
  tracer.RotateLoopStart(open);
  EXPECT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].u, 0.0);
}

TEST(BoundaryPlacement, RunsAlongBoxOnlyWhenEverySegmentFollowsASide) {
  ParamMesh mesh;
  mesh.uMax = mesh.vMax = 1;
  ParamBoundaryTracer tracer;
  tracer.mesh = &mesh;
  HeapVector<PlacedPoint> box;
  EXPECT_TRUE(tracer.RunsAlongBox(box));
  for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) box.push_back(At(u, v));
  EXPECT_TRUE(tracer.RunsAlongBox(box));
  box[2].u = 0.999;
  EXPECT_FALSE(tracer.RunsAlongBox(box));
  // Closed in u: a segment from one u side to the other runs along the seam.
  HeapVector<PlacedPoint> seam;
  for (auto [u, v] : {std::pair{0.0, 0.3}, {1.0, 0.6}}) seam.push_back(At(u, v));
  EXPECT_FALSE(tracer.RunsAlongBox(seam));
  mesh.uClosed = true;
  EXPECT_TRUE(tracer.RunsAlongBox(seam));
}

TEST(BoundaryPlacement, PointsNoTriangleHoldsFailTheBoundaryInsteadOfIndexingTriangleMinusOne) {
  // This kernel's parameters query returns the nearest triangle, so a pole corner is left without one only
  // when the mesh has none; such points are never completed and the boundary fails.
  auto plane = Plane();
  ParamMesh mesh;
  mesh.uMax = mesh.vMax = 1;
  mesh.SetDegenerateSides(false, false, false, true);
  Boundary b;
  b.Add(*plane, 0.5, 0.2);
  b.Add(*plane, 1.0, 1.0);
  Placement p = Place(mesh, *plane, b);
  EXPECT_TRUE(p.tracer.failed);
  EXPECT_TRUE(p.placed.empty());
}
