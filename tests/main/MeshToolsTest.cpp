#include "geometry/MeshTools.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/ModelFixtures.h"

namespace {

double AreaXY(const TAffineVectorList& t, std::size_t k) {
  return std::fabs((t[k + 1].X - t[k].X) * (t[k + 2].Y - t[k].Y) - (t[k + 2].X - t[k].X) * (t[k + 1].Y - t[k].Y)) / 2;
}

// Triangles of the form lying flat at `z`, and their total area.
double FlatArea(const TFreeForm& form, float z) {
  double area = 0;
  for (const TMeshObject& mesh : form.MeshObjects)
    for (std::size_t k = 0; k + 2 < mesh.Vertices.size(); k += 3)
      if (mesh.Vertices[k].Z == z && mesh.Vertices[k + 1].Z == z && mesh.Vertices[k + 2].Z == z)
        area += AreaXY(mesh.Vertices, k);
  return area;
}

TEST(MeshTools, MirroringTwiceRestoresEveryVertex) {
  TFreeForm form = CuboidForm({0, 0, 1}, {10, 20, 7.3f});
  form.MeshObjects[0].Vertices.push_back({3, 3, 3});  // a trailing incomplete triple is not mirrored
  const TFreeForm before = form;
  MirrorModelZ(form);
  EXPECT_EQ(form.MeshObjects[0].Vertices[0].Z, 7.3f);  // (0, 0, 1) mirrored about 4.15
  EXPECT_EQ(form.MeshObjects[0].Vertices.back().Z, 3);
  MirrorModelZ(form);
  for (std::size_t k = 0; k < before.MeshObjects[0].Vertices.size(); ++k)
    EXPECT_NEAR(form.MeshObjects[0].Vertices[k].Z, before.MeshObjects[0].Vertices[k].Z, 1e-6);
}

TEST(MeshTools, ExtentsAsPlacedAndUnsupportedMeshesReported) {
  TFreeForm form = CuboidForm({0, 0, 0}, {10, 20, 30});
  form.Position = {1, 2, 3};
  form.RollAngle = 90;
  TMeshObject unsupported;
  unsupported.Unsupported = true;
  form.MeshObjects.push_back(unsupported);
  std::vector<QString> messages;
  const TExtents e = GetMeshWorldExtents(form, [&](const QString& m) { messages.push_back(m); });
  EXPECT_EQ(e.Min, (TVector3f{-19, 2, 3}));
  EXPECT_EQ(e.Max, (TVector3f{1, 12, 33}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("Cannot understand this type of 3D mesh\nResave 3DS or STL file with "
                                        "Triangle Mesh structure"));
}

TEST(MeshTools, ClassifyAndSlice) {
  const TAffineVectorList v = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3},     // above
                               {0, 0, -1}, {1, 0, -2}, {0, 1, -3},  // below
                               {0, 0, -1}, {2, 0, 1}, {0, 2, 1},    // crossing
                               {0, 0, 0}, {1, 0, -1}, {0, 1, -1}};  // touching: crossing, not split
  TIndexList above, below, crossing;
  ClassifyTrianglesAtZ(v, above, below, 0, crossing);
  EXPECT_EQ(above, (TIndexList{0, 1, 2}));
  EXPECT_EQ(below, (TIndexList{3, 4, 5}));
  EXPECT_EQ(crossing, (TIndexList{6, 7, 8, 9, 10, 11}));
  TAffineVectorList abovePieces, segments, belowPieces;
  SliceTrianglesAtZ(crossing, v, abovePieces, 0, segments, belowPieces);
  // The lone low vertex gives one piece below and two above; the cut runs from (1, 0) to (0, 1).
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0], (TVector3f{1, 0, 0}));
  EXPECT_EQ(segments[1], (TVector3f{0, 1, 0}));
  EXPECT_EQ(belowPieces, (TAffineVectorList{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}));
  ASSERT_EQ(abovePieces.size(), 6u);
  EXPECT_EQ(abovePieces[1], (TVector3f{2, 0, 1}));
}

TEST(MeshTools, ContourOrientation) {
  TMultiPolygon p;
  p.Contours = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},   // clockwise
                {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}},   // counter-clockwise, closed: no closing term
                {{0, 0, 0}, {1, 0, 0}}};
  EXPECT_TRUE(IsContourClockwise(p, 0));
  EXPECT_FALSE(IsContourClockwise(p, 1));
  EXPECT_FALSE(IsContourClockwise(p, 2));
  OrientContours(p);
  EXPECT_FALSE(IsContourClockwise(p, 0));
  EXPECT_TRUE(IsContourClockwise(p, 1));
  RemoveDegenerateContours(p);
  EXPECT_EQ(p.Contours.size(), 2u);
}

TEST(MeshTools, SegmentsInAnyOrderAndDirectionChainIntoOneContourPerLoop) {
  // Two squares, their edges shuffled and some reversed.
  const TAffineVectorList segments = {{1, 0, 0}, {1, 1, 0},  {5, 5, 0}, {6, 5, 0}, {0, 1, 0}, {1, 1, 0},
                                      {6, 6, 0}, {6, 5, 0},  {0, 0, 0}, {1, 0, 0}, {5, 6, 0}, {5, 5, 0},
                                      {0, 1, 0}, {0, 0, 0},  {6, 6, 0}, {5, 6, 0}};
  TMultiPolygon p;
  ChainSegmentsToContours(segments, p);
  ASSERT_EQ(p.Contours.size(), 2u);
  EXPECT_EQ(p.Contours[0].size(), 5u);  // back to the first point
  EXPECT_EQ(p.Contours[0].front(), p.Contours[0].back());
  EXPECT_EQ(p.Contours[1].front(), p.Contours[1].back());
  TMultiPolygon odd;
  ChainSegmentsToContours({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, odd);
  EXPECT_TRUE(odd.Contours.empty());
}

TEST(MeshTools, CubeCutAt995WithCapAndBorder) {
  const TFreeForm cube = CuboidForm({0, 0, 0}, {10, 10, 10});
  for (const bool border : {false, true}) {
    TFreeForm cut;
    CutModelAtZ(true, true, border, 9.95f, cut, cube);
    const TExtents e = GetMeshWorldExtents(cut);
    EXPECT_EQ(e.Max.Z, 9.95f) << border;
    EXPECT_EQ(e.Min.Z, 0) << border;
    // The cap covers the square section, or the rectangle 1 larger on every side with the border.
    const double side = border ? 12 : 10;
    EXPECT_NEAR(FlatArea(cut, 9.95f), side * side, 1e-3) << border;
    if (border) {
      EXPECT_EQ(e.Min.X, -1);
      EXPECT_EQ(e.Max.Y, 11);
    }
    // The cap faces up when the part below is kept.
    const TMeshObject& cap = cut.MeshObjects.back();
    EXPECT_GT(cap.Normals[0].Z, 0.99f) << border;
  }
  TFreeForm above;
  CutModelAtZ(false, false, false, 9.95f, above, cube);
  const TExtents top = GetMeshWorldExtents(above);
  EXPECT_EQ(top.Min.Z, 9.95f);
  EXPECT_EQ(top.Max.Z, 10);
  EXPECT_NEAR(FlatArea(above, 10), 100, 1e-3);
  EXPECT_NEAR(FlatArea(above, 9.95f), 0, 1e-9);
}

TEST(MeshTools, InvertingTheLoadedModel) {
  // A stepped part: wide base 0..2, narrow top 2..8. Mirrored, its base is at the top; the cut 0.05 under the
  // top is closed by a plate reaching 1 past the model on every side.
  TFreeForm model = CuboidForm({-10, -10, -4}, {10, 10, -2});
  model.MeshObjects.push_back(Cuboid({-3, -3, -2}, {3, 3, 4}));
  MirrorModelZ(model);
  TFreeForm cut;
  CutModelAtZ(true, true, true, 4 - 0.05f, cut, model);
  const TExtents e = GetMeshWorldExtents(cut);
  EXPECT_NEAR(e.Max.Z, 3.95f, 1e-6);
  EXPECT_EQ(e.Min.X, -11);
  EXPECT_NEAR(FlatArea(cut, 3.95f), 22 * 22, 1e-2);
}

TEST(MeshTools, InvertModelCutsOnlyTheFirstTime) {
  TFreeForm model = CuboidForm({-10, -10, -3}, {10, 10, -1});
  model.MeshObjects.push_back(Cuboid({-3, -3, -1}, {3, 3, 3}));
  bool cropped = false;
  InvertLoadedModel(model, cropped, 6);
  EXPECT_TRUE(cropped);
  const TExtents first = GetMeshWorldExtents(model);
  EXPECT_NEAR(first.Max.Z, 2.95f, 1e-6);  // 0.05 under the former base, now the top
  EXPECT_EQ(first.Max.X, 11);
  const int triangles = model.TriangleCount();
  InvertLoadedModel(model, cropped, 6);  // mirrored back, not cut again
  EXPECT_EQ(model.TriangleCount(), triangles);
  const TExtents back = GetMeshWorldExtents(model);
  EXPECT_NEAR(back.Min.Z, -3, 1e-6);
  EXPECT_NEAR(back.Max.Z, 2.95f, 1e-5);
}

}  // namespace
