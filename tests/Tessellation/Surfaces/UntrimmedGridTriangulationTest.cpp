// The untrimmed rectangular-grid triangulation: flat patches as one cell on diagonal B, grids resampled for
// many trimming loops, the pull-in to a trimming range, cells split around their centre, closure and poles,
// the approximate grid at the size limit, and a refined sphere patch that covers its box counter-clockwise.

#include <gtest/gtest.h>

#include <cmath>

#include "ClosedFormSurfaces.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"

using namespace surface_testing;

namespace {

const GridCurvatureThresholds kNoCurvature{1e9, 90.0};

struct GridRun {
  ParamMesh mesh;
  bool approximate = true;
};

GridRun Triangulate(EvaSurface& surface, double tolerance, int loops = 0, bool restrict = false, CInterval u = {},
                CInterval v = {}) {
  GridRun run;
  CProgressScope progress = CProgressScope::ConstructSilent();
  UntrimmedGridTriangulator::Triangulate(surface, tolerance, {}, kNoCurvature, restrict, u, v, run.mesh,
                                         run.approximate, loops, false, progress);
  return run;
}

double ParameterArea(const ParamMesh& m) {
  double a = 0;
  for (const ParamTriangle& t : m.triangles)
    a += SignedParameterArea(m.VertexParam(t.c0), m.VertexParam(t.c1), m.VertexParam(t.c2));
  return a;
}

HeapVector<double> List(std::initializer_list<double> values) { return HeapVector<double>(values); }

}  // namespace

TEST(UntrimmedGridTriangulation, AFlatPatchIsOneCellSplitAlongDiagonalB) {
  auto plane = Plane();
  const GridRun run = Triangulate(*plane, 0.01);
  EXPECT_FALSE(run.approximate);
  ASSERT_EQ(run.mesh.vertices.size(), 4u);
  ASSERT_EQ(run.mesh.triangles.size(), 2u);
  ASSERT_EQ(run.mesh.edges.size(), 5u);
  // Vertex i * nv + j: c01 is 1, c10 is 2; the last edge made is the diagonal.
  EXPECT_TRUE(run.mesh.edges.back().Joins(1, 2));
  for (const ParamTriangle& t : run.mesh.triangles) {
    EXPECT_EQ(t.region, 0);
    EXPECT_EQ(t.s01, -1);
    EXPECT_TRUE(run.mesh.IsCounterClockwise(t));
  }
  EXPECT_EQ(run.mesh.uMin, 0.0);
  EXPECT_EQ(run.mesh.uMax, 1.0);
  EXPECT_FALSE(run.mesh.uClosed);
  EXPECT_FALSE(run.mesh.vClosed);
}

TEST(UntrimmedGridTriangulation, MoreThanTenTrimLoopsSpreadRootManyValues) {
  auto plane = Plane();
  // 10 loops: the two break values; 11 to 15: 3 values each way; 16: 4.
  EXPECT_EQ(Triangulate(*plane, 0.01, 10).mesh.vertices.size(), 4u);
  EXPECT_EQ(Triangulate(*plane, 0.01, 11).mesh.vertices.size(), 9u);
  EXPECT_EQ(Triangulate(*plane, 0.01, 15).mesh.vertices.size(), 9u);
  const GridRun sixteen = Triangulate(*plane, 0.01, 16);
  EXPECT_EQ(sixteen.mesh.vertices.size(), 16u);
  EXPECT_NEAR(sixteen.mesh.vertices[4].u, 1.0 / 3, 1e-15);
}

TEST(UntrimmedGridTriangulation, ResamplingGivesEachIntervalItsShare) {
  HeapVector<double> list = List({0, 1, 3});
  UntrimmedGridTriangulator::ResampleValues(list, 5);
  // Two intervals share four gaps: two values each, spaced from their starts.
  EXPECT_EQ(list, List({0, 0.5, 1, 2, 3}));
  HeapVector<double> many = List({0, 1, 2, 3, 4});
  UntrimmedGridTriangulator::ResampleValues(many, 3);
  // Intervals receive 0, 1, 0, 1 values: an empty interval contributes nothing.
  EXPECT_EQ(many, List({1, 3, 4}));
}

TEST(UntrimmedGridTriangulation, TheTrimRangeKeepsTheIntervalsItMeetsWithAMargin) {
  HeapVector<double> list;
  for (int k = 0; k <= 10; ++k) list.push_back(k);
  UntrimmedGridTriangulator::RestrictToTrimRange(list, {3.2, 4.6});
  EXPECT_EQ(list, List({3, 4, 5}));
  // Pulled in to the integral bounds, then to half the range's width beyond it.
  HeapVector<double> wide = List({0, 10});
  UntrimmedGridTriangulator::RestrictToTrimRange(wide, {3.2, 4.6});
  EXPECT_EQ(wide, List({3, 5}));
  HeapVector<double> unit = List({0, 1});
  UntrimmedGridTriangulator::RestrictToTrimRange(unit, {0.2, 0.4});
  EXPECT_NEAR(unit[0], 0.1, 1e-15);
  EXPECT_NEAR(unit[1], 0.5, 1e-15);
  // A range starting at an integral break value never moves the first value onto it.
  HeapVector<double> atBreak = List({0, 1, 2});
  UntrimmedGridTriangulator::RestrictToTrimRange(atBreak, {1, 1.5});
  EXPECT_EQ(atBreak, List({0.75, 1, 1.75}));
  // Through the triangulation: the box is the restricted grid.
  auto plane = Plane();
  const GridRun run = Triangulate(*plane, 0.01, 0, true, {0.2, 0.4}, {0.6, 0.8});
  EXPECT_NEAR(run.mesh.uMin, 0.1, 1e-15);
  EXPECT_NEAR(run.mesh.uMax, 0.5, 1e-15);
  EXPECT_NEAR(run.mesh.vMin, 0.5, 1e-15);
  EXPECT_NEAR(run.mesh.vMax, 0.9, 1e-15);
}

TEST(UntrimmedGridTriangulation, ACellWithBothDiagonalsDeviatingBecomesFourTrianglesAroundItsCentre) {
  auto plane = Plane();
  UntrimmedGridTriangulator grid(*plane, 0.01, kNoCurvature, {});
  HeapVector<CellCheck> checks(1);
  checks[0].devA = checks[0].devB = 1.0;
  grid.SetUpCells(List({0, 1}), List({0, 1}), checks, false);
  grid.TriangulateCells();
  ASSERT_EQ(grid.mesh.vertices.size(), 5u);
  ASSERT_EQ(grid.mesh.triangles.size(), 4u);
  EXPECT_EQ(grid.mesh.vertices[4].u, 0.5);
  EXPECT_EQ(grid.mesh.vertices[4].v, 0.5);
  for (const ParamTriangle& t : grid.mesh.triangles) {
    EXPECT_TRUE(grid.mesh.IsCounterClockwise(t));
    EXPECT_EQ(t.c1, 4);
  }
  EXPECT_DOUBLE_EQ(ParameterArea(grid.mesh), 1.0);
  // devA below devB: diagonal A; the approximate mode (no deviations): diagonal B.
  UntrimmedGridTriangulator a(*plane, 0.01, kNoCurvature, {});
  checks[0].devA = 0.001;
  a.SetUpCells(List({0, 1}), List({0, 1}), checks, false);
  a.TriangulateCells();
  EXPECT_TRUE(a.mesh.edges.back().Joins(0, 3));
  UntrimmedGridTriangulator b(*plane, 0.01, kNoCurvature, {});
  b.SetUpCells(List({0, 1}), List({0, 1}), checks, true);
  b.TriangulateCells();
  EXPECT_TRUE(b.mesh.edges.back().Joins(1, 2));
}

TEST(UntrimmedGridTriangulation, NeighbouringCellsShareTheirSides) {
  auto plane = Plane();
  UntrimmedGridTriangulator grid(*plane, 0.01, kNoCurvature, {});
  grid.SetUpCells(List({0, 0.5, 1}), List({0, 0.5, 1}), HeapVector<CellCheck>(4), false);
  ASSERT_EQ(grid.cells.size(), 4u);
  // 12 sides of a 2 x 2 grid.
  EXPECT_EQ(grid.mesh.edges.size(), 12u);
  EXPECT_EQ(grid.cells[1].e00_10, grid.cells[0].e01_11);
  EXPECT_EQ(grid.cells[2].e00_01, grid.cells[0].e10_11);
  grid.TriangulateCells();
  for (const ParamEdge& e : grid.mesh.edges) {
    const bool onBox = grid.mesh.OnUSide(grid.mesh.vertices[e.lo].u, 0) && grid.mesh.vertices[e.lo].u == grid.mesh.vertices[e.hi].u;
    const bool onBoxV = grid.mesh.OnVSide(0, grid.mesh.vertices[e.lo].v) && grid.mesh.vertices[e.lo].v == grid.mesh.vertices[e.hi].v;
    EXPECT_EQ(e.IsBorder(), onBox || onBoxV);
  }
}

TEST(UntrimmedGridTriangulation, ASphereWithAPoleIsClosedInUAndDegenerateAtVMax) {
  ClosedFormSurface sphere(CInterval{0, 2 * kPi}, CInterval{0, kPi / 2}, [](double u, double v) {
    return CVector3d(10 * std::cos(v) * std::cos(u), 10 * std::cos(v) * std::sin(u), 10 * std::sin(v));
  });
  UntrimmedGridTriangulator grid(sphere, 0.1, kNoCurvature, {});
  grid.mesh.uMax = 2 * kPi, grid.mesh.vMax = kPi / 2;
  grid.DetectClosureAndPoles(List({0, kPi, 2 * kPi}), List({0, kPi / 4, kPi / 2}));
  EXPECT_TRUE(grid.mesh.uClosed);
  EXPECT_FALSE(grid.mesh.vClosed);
  EXPECT_TRUE(grid.mesh.vMaxDegenerate);
  EXPECT_FALSE(grid.mesh.vMinDegenerate);
  EXPECT_FALSE(grid.mesh.uMinDegenerate);
  EXPECT_FALSE(grid.mesh.uMaxDegenerate);
}

TEST(UntrimmedGridTriangulation, SidesMeetingOnlyAtAPoleOrAlongCollapsedLinesAreNotClosed) {
  // A half cone: the u sides meet at the apex (v = 0) only.
  ClosedFormSurface cone(CInterval{0, kPi}, CInterval{0, 1},
                         [](double u, double v) { return CVector3d(v * std::cos(u), v * std::sin(u), v); });
  UntrimmedGridTriangulator a(cone, 0.1, kNoCurvature, {});
  a.DetectClosureAndPoles(List({0, kPi}), List({0, 1}));
  EXPECT_FALSE(a.mesh.uClosed);
  EXPECT_TRUE(a.mesh.vMinDegenerate);
  // Every iso-line along u is one point: the u sides meet everywhere, yet nothing closes.
  ClosedFormSurface line(CInterval{0, 1}, CInterval{0, 1}, [](double, double v) { return CVector3d(v, 0, 0); });
  UntrimmedGridTriangulator b(line, 0.1, kNoCurvature, {});
  b.DetectClosureAndPoles(List({0, 1}), List({0, 1}));
  EXPECT_FALSE(b.mesh.uClosed);
}

TEST(UntrimmedGridTriangulation, AtTheSizeLimitTheGridIsAThousandValuesEachWay) {
  auto sphere = SpherePatch();
  const GridRun run = Triangulate(*sphere, 1e-6);
  EXPECT_TRUE(run.approximate);
  EXPECT_EQ(run.mesh.vertices.size(), 1000u * 1000u);
  EXPECT_EQ(run.mesh.triangles.size(), 2u * 999u * 999u);
}

TEST(UntrimmedGridTriangulation, ARefinedSpherePatchCoversItsBoxWithinTheTolerance) {
  auto sphere = SpherePatch();
  const double tolerance = 0.01;
  const GridRun run = Triangulate(*sphere, tolerance);
  EXPECT_FALSE(run.approximate);
  EXPECT_GT(run.mesh.triangles.size(), 100u);
  for (const ParamTriangle& t : run.mesh.triangles) ASSERT_TRUE(run.mesh.IsCounterClockwise(t));
  EXPECT_NEAR(ParameterArea(run.mesh), (kPi / 2) * (kPi / 3), 1e-9);
  // Every edge midpoint and triangle centroid of the surface lies within the tolerance of its triangles.
  for (const ParamTriangle& t : run.mesh.triangles) {
    const CVector2d c = (run.mesh.VertexParam(t.c0) + run.mesh.VertexParam(t.c1) + run.mesh.VertexParam(t.c2)) / 3;
    const double d = PointTriangleDistance2(run.mesh.vertices[t.c0].Point(), run.mesh.vertices[t.c1].Point(),
                                            run.mesh.vertices[t.c2].Point(), sphere->Exact(c.x, c.y));
    EXPECT_LE(d, tolerance * tolerance * 1.0001);
  }
}
