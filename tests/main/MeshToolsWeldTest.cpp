#include "geometry/MeshTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

using TKey = std::tuple<float, float, float>;
using TTriangleKey = std::array<TKey, 3>;

// A triangle as a cycle, started at its smallest corner, so that the same face in the same turn compares equal.
TTriangleKey CycleKey(const TVector3f& a, const TVector3f& b, const TVector3f& c) {
  std::array<TKey, 3> k{TKey{a.X, a.Y, a.Z}, TKey{b.X, b.Y, b.Z}, TKey{c.X, c.Y, c.Z}};
  const auto first = std::min_element(k.begin(), k.end()) - k.begin();
  std::rotate(k.begin(), k.begin() + first, k.end());
  return k;
}

std::map<TTriangleKey, int> Faces(const TAffineVectorList& triangles) {
  std::map<TTriangleKey, int> faces;
  for (std::size_t k = 0; k + 2 < triangles.size(); k += 3)
    ++faces[CycleKey(triangles[k], triangles[k + 1], triangles[k + 2])];
  return faces;
}

// A closed box of 2 x 3 x 4 with outward faces, and a wavy sheet of n x n squares.
TFreeForm Box() {
  TFreeForm form;
  TMeshObject& m = form.MeshObjects.emplace_back();
  const TVector3f p[8] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {0, 0, 4}, {2, 0, 4}, {2, 3, 4}, {0, 3, 4}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (const auto& q : quads) {
    AddTriangle(m, p[q[0]], p[q[1]], p[q[2]]);
    AddTriangle(m, p[q[0]], p[q[2]], p[q[3]]);
  }
  return form;
}

TFreeForm Sheet(int n) {
  TFreeForm form;
  TMeshObject& m = form.MeshObjects.emplace_back();
  const auto at = [](int i, int j) { return TVector3f{float(i), float(j), float(std::sin(i * 0.7) * std::cos(j * 0.4))}; };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      AddTriangle(m, at(i, j), at(i + 1, j), at(i + 1, j + 1));
      AddTriangle(m, at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return form;
}

TEST(WeldLoadedMesh, KeepsEveryFaceAndItsTurnWithSharedVertices) {
  const struct {
    const char* name;
    TFreeForm form;
    std::size_t vertices;
  } cases[] = {{"box", Box(), 8}, {"sheet", Sheet(20), 21 * 21}};
  for (const auto& c : cases) {
    TFreeForm welded = c.form;
    WeldLoadedMesh(welded);
    ASSERT_EQ(welded.MeshObjects.size(), 1u) << c.name;
    const TMeshObject& mesh = welded.MeshObjects.front();
    EXPECT_TRUE(mesh.FaceGroupMode);
    EXPECT_EQ(mesh.Vertices.size(), c.vertices) << c.name;
    EXPECT_EQ(mesh.Normals.size(), c.vertices) << c.name;
    EXPECT_EQ(welded.TriangleCount(), c.form.TriangleCount()) << c.name;
    EXPECT_EQ(Faces(welded.Triangles()), Faces(c.form.Triangles())) << c.name;
    // Group 0 holds the triangles no strip took; the others are strips, numbered modulo 16.
    ASSERT_FALSE(mesh.FaceGroups.empty());
    EXPECT_EQ(mesh.FaceGroups[0].Mode, TFaceGroup::TMode::Triangles);
    EXPECT_EQ(mesh.FaceGroups[0].Indices.size() % 3, 0u);
    for (std::size_t g = 1; g < mesh.FaceGroups.size(); ++g) {
      EXPECT_EQ(mesh.FaceGroups[g].Mode, TFaceGroup::TMode::Strip);
      EXPECT_GE(mesh.FaceGroups[g].Indices.size(), 4u);
      EXPECT_EQ(mesh.FaceGroups[g].MaterialName, QString::number(g % 16));
    }
    // The measured box does not change.
    const TExtents before = GetMeshWorldExtents(c.form), after = GetMeshWorldExtents(welded);
    EXPECT_EQ(after.Min, before.Min) << c.name;
    EXPECT_EQ(after.Max, before.Max) << c.name;
  }
}

TEST(WeldLoadedMesh, StripsCarryMostOfASheet) {
  TFreeForm sheet = Sheet(30);
  WeldLoadedMesh(sheet);
  const TMeshObject& mesh = sheet.MeshObjects.front();
  // Strips along the rows take nearly every triangle: far fewer groups than triangles.
  EXPECT_LT(mesh.FaceGroups.size(), 200u);
  EXPECT_LT(mesh.FaceGroups[0].Indices.size() / 3, 200u);
}

TEST(WeldLoadedMesh, NormalsAreTheMeanOfTheFacesAround) {
  TFreeForm box = Box();
  WeldLoadedMesh(box);
  const TMeshObject& mesh = box.MeshObjects.front();
  for (std::size_t v = 0; v < mesh.Vertices.size(); ++v) {
    const TVector3f& p = mesh.Vertices[v];
    const TVector3f& n = mesh.Normals[v];
    EXPECT_NEAR(std::hypot(n.X, n.Y, n.Z), 1, 1e-6);
    // Every corner's normal points out of the box, into the corner's own octant.
    EXPECT_GT(n.X * (p.X - 1), 0);
    EXPECT_GT(n.Y * (p.Y - 1.5f), 0);
    EXPECT_GT(n.Z * (p.Z - 2), 0);
  }
}

TEST(WeldLoadedMesh, SignedZerosWeldAndCollapsedFacesGo) {
  TFreeForm form;
  TMeshObject& m = form.MeshObjects.emplace_back();
  AddTriangle(m, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddTriangle(m, {-0.0f, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  AddTriangle(m, {5, 5, 5}, {5, 5, 5}, {6, 5, 5});  // two equal corners: no face
  WeldLoadedMesh(form);
  EXPECT_EQ(form.MeshObjects.front().Vertices.size(), 4u);
  EXPECT_EQ(form.TriangleCount(), 2);
}

// The tools that read triangles work on a welded model as on the soup it came from.
TEST(WeldLoadedMesh, CutAndMirrorReadTheFaceGroups) {
  TFreeForm soup = Box(), welded = Box();
  WeldLoadedMesh(welded);
  TFreeForm soupCut, weldedCut;
  CutModelAtZ(true, true, false, 1.5f, soupCut, soup);
  CutModelAtZ(true, true, false, 1.5f, weldedCut, welded);
  // The walls below the cut are the same faces; the cap may be split otherwise, but covers the same area facing
  // the same way.
  const auto split = [](const TAffineVectorList& triangles, double& capArea) {
    TAffineVectorList walls;
    capArea = 0;
    for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
      const TVector3f &a = triangles[k], &b = triangles[k + 1], &c = triangles[k + 2];
      if (a.Z == 1.5f && b.Z == 1.5f && c.Z == 1.5f) {
        capArea += ((b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X)) / 2.0;
      } else {
        walls.insert(walls.end(), {a, b, c});
      }
    }
    return walls;
  };
  double soupCap = 0, weldedCap = 0;
  EXPECT_EQ(Faces(split(weldedCut.Triangles(), weldedCap)), Faces(split(soupCut.Triangles(), soupCap)));
  EXPECT_NEAR(weldedCap, soupCap, 1e-5);
  EXPECT_NEAR(std::fabs(soupCap), 6, 1e-5);
  MirrorModelZ(soup);
  MirrorModelZ(welded);
  EXPECT_EQ(Faces(welded.Triangles()), Faces(soup.Triangles()));
  // A first group that is a strip is not understood.
  welded.MeshObjects.front().FaceGroups.front().Mode = TFaceGroup::TMode::Strip;
  int reports = 0;
  GetMeshWorldExtents(welded, [&](const QString&) { ++reports; });
  EXPECT_EQ(reports, 1);
}

}  // namespace
