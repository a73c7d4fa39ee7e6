// The raw surface evaluator: vertex view, boxes in the rotated frame, spooled vertices and drawn triangles.

#include <gtest/gtest.h>

#include <cmath>

#include "Database/DatabaseTestSupport.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawSurfaceClasses.h"
#include "Tessellation/RawSurfaceEvaluator.h"

using testing_support::TestDatabase;

namespace {

struct Recorder : CTessVertexSink, CTessTriangleDrawContext {
  void AddVertex(const CVector3f& p, const void* extra) override {
    EXPECT_EQ(extra, nullptr);
    spooled.push_back(p);
  }
  void AddTriangle(Mode mode, const CVector3f& a, const CVector3f& b, const CVector3f& c) override {
    drawn.push_back({a, b, c});
    modes.push_back(mode);
  }
  void EndPrimitive() override { ++ends; }

  std::vector<CVector3f> spooled;
  std::vector<std::array<CVector3f, 3>> drawn;
  std::vector<Mode> modes;
  int ends = 0;
};

class RawSurfaceEvaluatorTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterRawSurfaceClasses(); }

  CEntityKey Surface(std::vector<CVector3f> points, std::vector<std::uint32_t> words) {
    CEntityKey key;
    CEntityHolderW<CTessRawSurface> surface(db.get(), key, RawSurfaceType::Raw);
    if (words.empty()) {
      surface->vertices = std::move(points);
      surface->UpdateBoxes();
    } else {
      CTessStrip strip;
      strip.words = std::move(words);
      surface->AssignMesh(points, strip);
    }
    return key;
  }

  TestDatabase db;
};

const CVector3f a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 2};

TEST_F(RawSurfaceEvaluatorTest, SoupDrawsWholeTriplesAndSpoolsEveryVertex) {
  EvaTessRawSurface eva(db.get(), Surface({a, b, c, d, a, c, b}, {}), CQuaternion());
  eva.Prepare();
  Recorder r;
  eva.SpoolVertices(r);
  eva.Draw(r);
  EXPECT_EQ(r.spooled.size(), 7u);
  EXPECT_EQ(r.drawn.size(), 2u);
  EXPECT_EQ(r.ends, 1);
}

TEST_F(RawSurfaceEvaluatorTest, FanSpoolsItsThirdVertexFirstAndDrawsAsAFan) {
  EvaTessRawSurface eva(db.get(), Surface({a, b, c, d}, {StripWord::Make(0, StripWord::kFan), 1, 2, 3}), CQuaternion());
  eva.Prepare();
  Recorder r;
  eva.SpoolVertices(r);
  eva.Draw(r);
  EXPECT_EQ(r.spooled, (std::vector<CVector3f>{c, a, b, d}));
  ASSERT_EQ(r.drawn.size(), 2u);
  EXPECT_EQ(r.drawn[0], (std::array<CVector3f, 3>{a, b, c}));
  EXPECT_EQ(r.drawn[1], (std::array<CVector3f, 3>{a, c, d}));
  EXPECT_EQ(r.modes[0], CTessTriangleDrawContext::Mode::TriangleFan);
  EXPECT_EQ(r.ends, 1);
}

TEST_F(RawSurfaceEvaluatorTest, IdentityViewsTheEntitysOwnVertices) {
  const CEntityKey key = Surface({a, b, c, d}, {StripWord::Make(0, StripWord::kTriangles), 1, 2});
  EvaTessRawSurface eva(db.get(), key, CQuaternion());
  eva.Prepare();
  EXPECT_EQ(eva.VertexView(), eva.Surface().vertices.data());
  EXPECT_EQ(eva.VertexCount(), 4u);
  ASSERT_EQ(eva.StripBoxes().size(), 1u);
  EXPECT_EQ(eva.StripBoxes()[0], eva.Surface().strips[0].box);
}

TEST_F(RawSurfaceEvaluatorTest, RotationTightensStripBoxesWhenPrepared) {
  // d lies outside the strip's only triangle; the turn is about all three axes.
  const CEntityKey key = Surface({a, b, c, d}, {StripWord::Make(0, StripWord::kTriangles), 1, 2});
  const CQuaternion turn(CRotationAngles(0.3, 0.2, 0.7));
  EvaTessRawSurface eva(db.get(), key, turn);
  EXPECT_EQ(eva.StripBoxes()[0], turn.RotateBox(eva.Surface().strips[0].box));
  eva.Prepare();
  CBox3f expected;
  for (const CVector3f& p : {a, b, c}) expected.AddPoint(turn.Rotate(p));
  EXPECT_EQ(eva.StripBoxes()[0], expected);
  EXPECT_EQ(eva.AreaBox(), expected);
  EXPECT_EQ(eva.VertexCount(), 4u);
  EXPECT_EQ(eva.VertexView()[3], turn.Rotate(d));
}

}  // namespace
