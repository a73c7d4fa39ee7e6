// The parameter-space mesh: vertex lookup by point and parameters, edge and triangle splits that keep the
// adjacency consistent (or refuse and change nothing), flips, region floods from the box sides with their
// conflicts and bounds, and the deviation measure.

#include <gtest/gtest.h>

#include <cmath>

#include "ClosedFormSurfaces.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/ParamMesh.h"

using namespace surface_testing;

namespace {

ParamVertex Vertex(double u, double v, double z = 0) {
  ParamVertex p;
  p.u = u, p.v = v;
  p.x = static_cast<float>(u), p.y = static_cast<float>(v), p.z = static_cast<float>(z);
  return p;
}

// The unit square as triangles (0, 1, 2) and (0, 2, 3) with all five edges; the diagonal is edge 2.
struct Square {
  Square(double size = 1) {
    mesh.uMax = mesh.vMax = size;
    for (auto [u, v] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}}) mesh.vertices.push_back(Vertex(u, v));
    const std::int32_t e01 = mesh.AddEdge(0, 1), e12 = mesh.AddEdge(1, 2), e20 = mesh.AddEdge(2, 0),
                       e23 = mesh.AddEdge(2, 3), e30 = mesh.AddEdge(3, 0);
    mesh.AddTriangle(0, 1, 2, e12, e20, e01);
    mesh.AddTriangle(0, 2, 3, e23, e30, e20);
  }
  ParamMesh mesh;
};

double Area(const ParamMesh& m) {
  double a = 0;
  for (const ParamTriangle& t : m.triangles) a += SignedParameterArea(m.VertexParam(t.c0), m.VertexParam(t.c1), m.VertexParam(t.c2));
  return a;
}

// Every edge's triangles have it as a side with the recorded apex opposite; every triangle is counter-clockwise
// and names the edges of its sides.
void ExpectConsistent(const ParamMesh& m) {
  for (std::size_t t = 0; t < m.triangles.size(); ++t) {
    const ParamTriangle& tri = m.triangles[t];
    EXPECT_TRUE(m.IsCounterClockwise(tri)) << t;
    const std::int32_t sides[3][3] = {{tri.e01, tri.c0, tri.c1}, {tri.e12, tri.c1, tri.c2}, {tri.e20, tri.c2, tri.c0}};
    for (const auto& [e, a, b] : sides) {
      ASSERT_GE(e, 0);
      EXPECT_TRUE(m.edges[static_cast<std::size_t>(e)].Joins(a, b)) << "triangle " << t << " edge " << e;
    }
  }
  for (std::size_t i = 0; i < m.edges.size(); ++i) {
    const ParamEdge& e = m.edges[i];
    EXPECT_LT(e.lo, e.hi);
    for (auto [t, apex] : {std::pair{e.tri0, e.apex0}, {e.tri1, e.apex1}}) {
      if (t == -1) {
        EXPECT_EQ(apex, -1);
        continue;
      }
      const ParamTriangle& tri = m.triangles[static_cast<std::size_t>(t)];
      const std::int32_t corners[3] = {tri.c0, tri.c1, tri.c2};
      int onEdge = 0;
      bool apexFound = false;
      for (std::int32_t c : corners) {
        if (c == e.lo || c == e.hi) ++onEdge;
        if (c == apex) apexFound = true;
      }
      EXPECT_EQ(onEdge, 2) << "edge " << i;
      EXPECT_TRUE(apexFound) << "edge " << i;
      EXPECT_TRUE(tri.e01 == static_cast<std::int32_t>(i) || tri.e12 == static_cast<std::int32_t>(i) ||
                  tri.e20 == static_cast<std::int32_t>(i))
          << "edge " << i;
    }
  }
}

}  // namespace

TEST(ParamMesh, FindOrAddVertexMatchesByPointThenByParameters) {
  ParamMesh m;
  ParamVertex first = Vertex(0.5, 0.5);
  EXPECT_EQ(m.FindOrAddVertex(first, 0.01), 0);
  ParamVertex near = first;
  near.u += 1e-10;
  EXPECT_EQ(m.FindOrAddVertex(near, 0.01), 0);
  EXPECT_EQ(near.u, 0.5);
  struct Case {
    double dz;
    bool same;
  };
  // Same (u, v): the point must be strictly closer than the tolerance.
  for (const Case& c : {Case{0.25, false}, Case{0.125, true}}) {
    ParamMesh mesh;
    ParamVertex a = Vertex(0, 0), b = Vertex(0, 0, c.dz);
    mesh.FindOrAddVertex(a, 0.25);
    mesh.vertices.push_back(Vertex(9, 9));  // not the last vertex any more
    EXPECT_EQ(mesh.FindOrAddVertex(b, 0.25) == 0, c.same) << c.dz;
  }
  // Exact parameters are found by a walk in index order first.
  ParamVertex again = Vertex(0.5, 0.5, 7);
  EXPECT_EQ(m.FindOrAddVertexExact(again, 0.0), 0);
}

TEST(ParamMesh, SplitsKeepTheAdjacencyAndTheArea) {
  struct Case {
    const char* name;
    std::function<bool(ParamMesh&, std::int32_t)> split;
    CVector2d at;
    std::size_t triangles;
  };
  const Case cases[] = {
      {"interior edge", [](ParamMesh& m, std::int32_t p) { std::int32_t out[4]; return m.SplitInteriorEdge(2, p, out); }, {0.5, 0.5}, 4},
      {"border edge", [](ParamMesh& m, std::int32_t p) { return m.SplitBorderEdge(0, p); }, {0.5, 0.0}, 3},
      {"inside", [](ParamMesh& m, std::int32_t p) { return m.InsertPointInTriangle(0, p); }, {0.7, 0.2}, 4},
  };
  for (const Case& c : cases) {
    Square s;
    ParamVertex p = Vertex(c.at.x, c.at.y);
    const std::int32_t index = s.mesh.FindOrAddVertex(p, 0.0);
    ASSERT_TRUE(c.split(s.mesh, index)) << c.name;
    EXPECT_EQ(s.mesh.triangles.size(), c.triangles) << c.name;
    EXPECT_DOUBLE_EQ(Area(s.mesh), 1.0) << c.name;
    ExpectConsistent(s.mesh);
  }
  Square s;
  ParamVertex p = Vertex(0.5, 0.5);
  std::int32_t out[4];
  ASSERT_TRUE(s.mesh.SplitInteriorEdge(2, s.mesh.FindOrAddVertex(p, 0), out));
  EXPECT_EQ(out[2], 2);  // the split edge now runs from its first apex to the new vertex
  EXPECT_TRUE(s.mesh.edges[static_cast<std::size_t>(out[0])].Joins(0, 4) || s.mesh.edges[static_cast<std::size_t>(out[0])].Joins(2, 4));
}

TEST(ParamMesh, RefusedSplitsAndBorderFlipsChangeNothing) {
  Square s;
  ParamVertex p = Vertex(0.5, 0.0);
  const std::int32_t mid = s.mesh.FindOrAddVertex(p, 0);
  const std::size_t triangles = s.mesh.triangles.size(), edges = s.mesh.edges.size();
  std::int32_t out[4];
  EXPECT_FALSE(s.mesh.SplitInteriorEdge(0, mid, out));  // a border edge
  s.mesh.FlipEdge(0);
  EXPECT_EQ(s.mesh.edges[0].lo, 0);
  EXPECT_EQ(s.mesh.edges[0].hi, 1);
  // A split of the diagonal at a point that would fold a triangle over.
  ParamVertex outside = Vertex(1.5, -0.5);
  EXPECT_FALSE(s.mesh.SplitInteriorEdge(2, s.mesh.FindOrAddVertex(outside, 0), out));
  // A split at the vertex beyond an outer edge.
  EXPECT_FALSE(s.mesh.SplitInteriorEdge(2, 1, out));
  EXPECT_EQ(s.mesh.triangles.size(), triangles);
  EXPECT_EQ(s.mesh.edges.size(), edges);
  EXPECT_DOUBLE_EQ(Area(s.mesh), 1.0);
  ExpectConsistent(s.mesh);
}

TEST(ParamMesh, FlippingTheDiagonalJoinsTheOtherCorners) {
  Square s;
  s.mesh.FlipEdge(2);
  EXPECT_TRUE(s.mesh.edges[2].Joins(1, 3));
  EXPECT_DOUBLE_EQ(Area(s.mesh), 1.0);
  ExpectConsistent(s.mesh);
}

TEST(ParamMesh, SplitsWithoutEdgesCarryTheSideLabels) {
  ParamMesh m;
  for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {0.5, 0.0}, {0.2, 0.2}}) m.vertices.push_back(Vertex(u, v));
  ParamTriangle t = m.MakeTriangle(0, 1, 2);
  t.s01 = 10, t.s12 = 11, t.s20 = 12;
  m.triangles.push_back(t);
  m.SplitTriangleSide01(0, 3);
  ASSERT_EQ(m.triangles.size(), 2u);
  EXPECT_EQ(m.triangles[0].s01, 10);
  EXPECT_EQ(m.triangles[0].s12, 11);
  EXPECT_EQ(m.triangles[0].s20, -1);
  EXPECT_EQ(m.triangles[1].s20, 12);
  m.SplitTriangleInside(1, 4);
  EXPECT_EQ(m.triangles.size(), 4u);
  EXPECT_NEAR(Area(m), 0.5, 1e-15);
}

namespace {

// The label of the side running from a to b in some triangle; -2 when no triangle has that side.
std::int32_t SideLabel(const ParamMesh& m, std::int32_t a, std::int32_t b) {
  for (const ParamTriangle& t : m.triangles) {
    if (t.c0 == a && t.c1 == b) return t.s01;
    if (t.c1 == a && t.c2 == b) return t.s12;
    if (t.c2 == a && t.c0 == b) return t.s20;
  }
  return -2;
}

}  // namespace

// The grid edges under a refined mesh's sides (the labels) carry a blocked grid edge over to the refined mesh:
// sides that stay where they were keep them through flips and edge splits; new sides inside lie on none.
TEST(ParamMesh, FlipsAndEdgeSplitsKeepTheLabelsOfSidesThatStay) {
  auto labelled = [] {
    Square s;
    s.mesh.triangles[0].s01 = 100, s.mesh.triangles[0].s12 = 101, s.mesh.triangles[0].s20 = 102;
    s.mesh.triangles[1].s01 = 102, s.mesh.triangles[1].s12 = 103, s.mesh.triangles[1].s20 = 104;
    return s;
  };
  Square flipped = labelled();
  flipped.mesh.FlipEdge(2);
  EXPECT_EQ(SideLabel(flipped.mesh, 0, 1), 100);
  EXPECT_EQ(SideLabel(flipped.mesh, 1, 2), 101);
  EXPECT_EQ(SideLabel(flipped.mesh, 2, 3), 103);
  EXPECT_EQ(SideLabel(flipped.mesh, 3, 0), 104);
  EXPECT_EQ(SideLabel(flipped.mesh, 1, 3), -1);
  EXPECT_EQ(SideLabel(flipped.mesh, 3, 1), -1);

  Square split = labelled();
  ParamVertex centre = Vertex(0.5, 0.5);
  const std::int32_t p = split.mesh.FindOrAddVertex(centre, 0);
  std::int32_t out[4];
  ASSERT_TRUE(split.mesh.SplitInteriorEdge(2, p, out));
  ExpectConsistent(split.mesh);
  EXPECT_EQ(SideLabel(split.mesh, 0, 1), 100);
  EXPECT_EQ(SideLabel(split.mesh, 1, 2), 101);
  EXPECT_EQ(SideLabel(split.mesh, 2, 3), 103);
  EXPECT_EQ(SideLabel(split.mesh, 3, 0), 104);
  for (auto [a, b] : {std::pair{0, p}, {p, 0}, {2, p}, {p, 2}}) EXPECT_EQ(SideLabel(split.mesh, a, b), 102) << a << "-" << b;
  for (auto [a, b] : {std::pair{1, p}, {p, 1}, {3, p}, {p, 3}}) EXPECT_EQ(SideLabel(split.mesh, a, b), -1) << a << "-" << b;
}

TEST(ParamMesh, RegionsFloodFromTheBoxSides) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> spanCounts;
    std::int32_t diagonalSpan;
    bool invert;
    int lower, upper;  // expected regions of triangles 0 and 1
  };
  // A diagonal on a span used once separates inside from outside; used twice it separates nothing.
  const Case cases[] = {{"no span", {}, -1, false, 2, 2},
                        {"odd span", {1}, 0, false, 2, 1},
                        {"even span", {2}, 0, false, 2, 2},
                        {"inverted", {}, -1, true, 1, 1}};
  for (const Case& c : cases) {
    Square s;
    s.mesh.edges[2].span = c.diagonalSpan;
    EXPECT_TRUE(s.mesh.SetRegions(c.spanCounts, c.invert, 0.01)) << c.name;
    EXPECT_EQ(s.mesh.triangles[0].region, c.lower) << c.name;
    EXPECT_EQ(s.mesh.triangles[1].region, c.upper) << c.name;
  }
  ParamMesh empty;
  EXPECT_TRUE(empty.SetRegions({}, false, 0.01));
}

TEST(ParamMesh, TrianglesNoSeedReachesMustBeThin) {
  // The box lies away from the mesh: no border edge runs along a box side.
  for (double size : {1.0, 1e-4}) {
    Square s(size);
    s.mesh.uMin = s.mesh.vMin = -5;
    s.mesh.uMax = s.mesh.vMax = 5;
    const bool thin = size < 0.01;
    EXPECT_EQ(s.mesh.SetRegions({}, false, 0.01), thin) << size;
    if (thin) {
      EXPECT_EQ(s.mesh.triangles[0].region, 2);
    }
  }
  // Border edges at a pole, shorter than 0.0002 in space, never seed.
  Square pole;
  for (ParamVertex& v : pole.mesh.vertices) v.x = v.y = v.z = 0;
  EXPECT_TRUE(pole.mesh.SetRegions({}, false, 0.01));
  EXPECT_EQ(pole.mesh.triangles[0].region, 2);
}

TEST(ParamMesh, FloodsThatKeepConflictingEndAsInconsistentRegions) {
  // Four triangles round the centre, each on one box side; three of the four spokes toggle the region, so
  // the ring cannot be labelled and every pass resets a triangle a later pass seeds again.
  ParamMesh m;
  m.uMax = m.vMax = 1;
  for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}, {0.5, 0.5}}) m.vertices.push_back(Vertex(u, v));
  const std::int32_t ab = m.AddEdge(0, 1), bc = m.AddEdge(1, 2), cd = m.AddEdge(2, 3), da = m.AddEdge(3, 0);
  const std::int32_t pa = m.AddEdge(4, 0), pb = m.AddEdge(4, 1), pc = m.AddEdge(4, 2), pd = m.AddEdge(4, 3);
  m.AddTriangle(0, 1, 4, pb, pa, ab);
  m.AddTriangle(1, 2, 4, pc, pb, bc);
  m.AddTriangle(2, 3, 4, pd, pc, cd);
  m.AddTriangle(3, 0, 4, pa, pd, da);
  ExpectConsistent(m);
  for (std::int32_t e : {pb, pc, pd}) m.edges[static_cast<std::size_t>(e)].span = 0;
  EXPECT_FALSE(m.SetRegions({1}, false, 0.001));
  // With every spoke toggling the ring is consistent.
  m.edges[static_cast<std::size_t>(pa)].span = 0;
  for (ParamTriangle& t : m.triangles) t.region = 0;
  EXPECT_TRUE(m.SetRegions({1}, false, 0.001));
  // The seed is the first edge along a u side, B-C, which toggles nothing: its triangle is outside.
  EXPECT_EQ(m.triangles[1].region, 2);
  EXPECT_EQ(m.triangles[0].region, 1);
  EXPECT_EQ(m.triangles[2].region, 1);
  EXPECT_EQ(m.triangles[3].region, 2);
}

TEST(ParamMesh, InvertRegionsLeavesUnlabelledTriangles) {
  Square s;
  s.mesh.triangles[0].region = 1;
  s.mesh.InvertRegions();
  EXPECT_EQ(s.mesh.triangles[0].region, 2);
  EXPECT_EQ(s.mesh.triangles[1].region, 0);
  EXPECT_TRUE(s.mesh.triangles[0].HasDirectedSide(1, 0));
  EXPECT_FALSE(s.mesh.triangles[1].HasDirectedSide(0, 2));
}

TEST(ParamMesh, DeviationOfAFlatMeshIsZeroAndOfACylinderItsSagitta) {
  Square flat;
  auto plane = Plane(1);
  EXPECT_EQ(flat.mesh.MeasureDeviation(*plane, 0.01, nullptr), 0.0);
  const double theta = kPi / 8;
  auto cylinder = CylinderQuarter(10, 10);
  Square arc;
  for (ParamVertex& v : arc.mesh.vertices) {
    v.u *= theta;
    v.v *= 10;
    const CVector3d q = cylinder->Exact(v.u, v.v);
    v.x = static_cast<float>(q.x), v.y = static_cast<float>(q.y), v.z = static_cast<float>(q.z);
  }
  int count = 0;
  EXPECT_NEAR(arc.mesh.MeasureDeviation(*cylinder, 0.01, &count), 10 * (1 - std::cos(theta / 2)), 1e-4);
  EXPECT_GT(count, 0);
}
