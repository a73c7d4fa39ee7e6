#include "geometry/ImageRelief.h"

#include <gtest/gtest.h>

#include "support/ModelFixtures.h"

namespace {

TGreyPicture Picture(int w, int h, std::vector<std::uint8_t> grey) { return {w, h, std::move(grey)}; }

TEST(ImageRelief, ThreeByTwoPixelsGiveFourTriangles) {
  const TRelief relief = BuildReliefMesh(Picture(3, 2, {0, 0, 0, 255, 255, 255}), 2, 1);
  EXPECT_EQ(relief.Mesh.TriangleCount(), 4);
  EXPECT_EQ(relief.Mesh.Normals.size(), relief.Mesh.Vertices.size());
  const TExtents e = VertexExtents(relief.Mesh);
  EXPECT_EQ(e.Max.X - e.Min.X, 2);
  EXPECT_EQ(e.Max.Y - e.Min.Y, 1);
  // The black top row stands highest, at the largest Y.
  for (const TVector3f& v : relief.Mesh.Vertices) EXPECT_EQ(v.Z, v.Y == 1 ? 0.0f : -2.0f);
}

TEST(ImageRelief, GreysScaleToTheDepth) {
  const TRelief relief = BuildReliefMesh(Picture(2, 2, {50, 250, 150, 100}), 2, 1);
  EXPECT_EQ(relief.Range, 200);
  EXPECT_DOUBLE_EQ(relief.ZScale, 0.01);
  const TExtents e = VertexExtents(relief.Mesh);
  EXPECT_FLOAT_EQ(e.Max.Z, -0.5f);
  EXPECT_FLOAT_EQ(e.Min.Z, -2.5f);
  // At 50 % the mesh is twice as deep, so that it shows the entered depth once scaled.
  EXPECT_DOUBLE_EQ(BuildReliefMesh(Picture(2, 2, {50, 250, 150, 100}), 2, 0.5).ZScale, 0.02);
}

TEST(ImageRelief, OneGreyLevelGivesAFlatReliefAtTheDepth) {
  const TRelief relief = BuildReliefMesh(Picture(3, 3, std::vector<std::uint8_t>(9, 128)), 1.5, 1);
  EXPECT_EQ(relief.Range, 0);
  EXPECT_EQ(relief.Mesh.TriangleCount(), 8);
  for (const TVector3f& v : relief.Mesh.Vertices) ASSERT_EQ(v.Z, -1.5f);
  TModelPlacement p;
  p.SetBilletSize(50, 50, 3);
  p.ReliefDepth = 1.5;
  TFreeForm display;
  CreateRelief(Picture(3, 3, std::vector<std::uint8_t>(9, 128)), p, display);
  // Machined, the flat relief lies at the full depth below the billet top.
  const TFreeForm machining = p.MakeMachiningModel(display);
  for (const TVector3f& v : machining.MeshObjects[0].Vertices) ASSERT_FLOAT_EQ(v.Z, -1.5f);
}

TEST(ImageRelief, PicturesWithoutAreaGiveNoTriangles) {
  EXPECT_EQ(BuildReliefMesh(Picture(5, 1, std::vector<std::uint8_t>(5, 9)), 2, 1).Mesh.TriangleCount(), 0);
  EXPECT_EQ(BuildReliefMesh(Picture(1, 5, std::vector<std::uint8_t>(5, 9)), 2, 1).Mesh.TriangleCount(), 0);
  EXPECT_EQ(BuildReliefMesh(Picture(0, 0, {}), 2, 1).Mesh.TriangleCount(), 0);
  EXPECT_EQ(ImageGreyRange(Picture(0, 0, {})), -255);
}

TEST(ImageRelief, GreyIsTheLowestByteOfEachPixel) {
  QImage image(2, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(10, 20, 30));
  image.setPixel(1, 0, qRgb(200, 100, 7));
  const TGreyPicture picture = TGreyPicture::FromImage(image);
  EXPECT_EQ(picture.Width, 2);
  EXPECT_EQ(picture.At(0, 0), 30);
  EXPECT_EQ(picture.At(1, 0), 7);
}

TEST(ImageRelief, ReliefIsSizedAndPlacedLikeACutModel) {
  TModelPlacement p;
  p.SetBilletSize(100, 80, 3);
  ShowPicturePlane(p, 11, 6);
  EXPECT_EQ(p.CutModelSizeX, 11);
  EXPECT_FLOAT_EQ(static_cast<float>(p.CutModelSizeZ), 0.001f);
  EXPECT_EQ(p.OriginalCutSizeY, 6);
  EXPECT_EQ(p.ModelSizeZ, 0.0001);
  std::vector<std::uint8_t> grey(66);
  for (std::size_t k = 0; k < grey.size(); ++k) grey[k] = static_cast<std::uint8_t>(k * 3);
  p.ReliefDepth = 2;
  TFreeForm display;
  CreateRelief(Picture(11, 6, grey), p, display);
  EXPECT_NEAR(p.CutModelSizeX, 10, 1e-5);
  EXPECT_NEAR(p.CutModelSizeY, 5, 1e-5);
  EXPECT_EQ(p.CutModelSizeZ, 2);
  EXPECT_EQ(p.ModelPosX, 50);
  // In the billet frame the relief spans the depth under the billet top.
  const TExtents e = GetMeshWorldExtents(p.MakeMachiningModel(display));
  EXPECT_NEAR(e.Max.Z, 0, 1e-5);
  EXPECT_NEAR(e.Min.Z, -2, 1e-5);
  EXPECT_NEAR(e.Min.X, 50, 1e-5);
  EXPECT_NEAR(e.Max.X, 60, 1e-5);
}

}  // namespace
