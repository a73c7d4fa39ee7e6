// The raw surface evaluator: vertex view, boxes in the rotated frame, spooled vertices and drawn triangles.

#include <gtest/gtest.h>

#include <cmath>

#include "Database/DatabaseTestSupport.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "tests/Tessellation/TessEvaluatorTestSupport.h"

using testing_support::TestDatabase;

namespace {

// Stores a surface in a test database, makes an evaluator from its key and a rotation, and
// compares what comes out with points worked out by hand. Spooled vertices are caught by a sink
// and drawing by a recording context, so both can be checked as plain points and triples. Prepare
// runs before vertices are read, spooled or drawn. The rotation test also reads the strip boxes
// before that call, to show that they change in it.
struct SpoolRecorder : CVertexSink {
  void AddVertex(const CVector3f& p, const void* extra) override {
    // EXPECT does not return, so a vertex that arrives with extra data fails the test and is still
    // recorded, which keeps the counts meaningful.
    EXPECT_EQ(extra, nullptr);
    spooled.push_back(p);
  }
  std::vector<CVector3f> spooled;
};

std::vector<std::array<CVector3f, 3>> Triangles(const CRecordingDrawContext& context) {
  std::vector<std::array<CVector3f, 3>> triangles;
  for (const CDrawRecord& r : context.records)
    if (r.kind == CDrawRecord::Triangle) triangles.push_back({r.points[0], r.points[1], r.points[2]});
  return triangles;
}

class RawSurfaceEvaluatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterRawSurfaceClasses();
    RegisterRawSurfaceEvaluators();
  }

  // An empty word list leaves a surface without strips, whose points are taken three by three as a
  // soup.
  CEntityKey Surface(std::vector<CVector3f> points, std::vector<std::uint32_t> words) {
    CEntityKey key;
    CEntityHolderW<CTessRawSurface> surface(db.get(), key, RawSurfaceType::Raw);
    if (words.empty()) {
      surface->vertices = std::move(points);
      // The vertices were set directly, so the boxes have to be brought up to date here.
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

// Only d leaves the plane z = 0, so a box that wrongly takes it in differs from one over a, b and
// c.
const CVector3f a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 2};

TEST_F(RawSurfaceEvaluatorTest, SoupDrawsWholeTriplesAndSpoolsEveryVertex) {
  // Seven points make the triples (a, b, c) and (d, a, c); the last b completes none, so it is
  // spooled but not drawn.
  const CEntityKey key = Surface({a, b, c, d, a, c, b}, {});
  EvaTessRawSurface eva(db.get(), key, CQuaternion(), 0);
  eva.Prepare();
  SpoolRecorder sink;
  eva.SpoolVertices(sink);
  CRecordingDrawContext context;
  eva.DrawShaded(context, 1.0f);
  EXPECT_EQ(sink.spooled.size(), 7u);
  EXPECT_EQ(Triangles(context).size(), 2u);
  EXPECT_EQ(context.Count(CDrawRecord::End), 1u);
}

TEST_F(RawSurfaceEvaluatorTest, FanSpoolsItsThirdVertexFirstAndDrawsAsAFan) {
  const CEntityKey key = Surface({a, b, c, d}, {StripWord::Make(0, StripWord::kFan), 1, 2, 3});
  EvaTessRawSurface eva(db.get(), key, CQuaternion(), 0);
  eva.Prepare();
  SpoolRecorder sink;
  eva.SpoolVertices(sink);
  CRecordingDrawContext context;
  eva.DrawShaded(context, 1.0f);
  EXPECT_EQ(sink.spooled, (std::vector<CVector3f>{c, a, b, d}));
  const auto triangles = Triangles(context);
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(triangles[0], (std::array<CVector3f, 3>{a, b, c}));
  EXPECT_EQ(triangles[1], (std::array<CVector3f, 3>{a, c, d}));
  EXPECT_EQ(context.records[0].primitive, GLPrimitive::TriangleFan);
  EXPECT_EQ(context.Count(CDrawRecord::End), 1u);
}

TEST_F(RawSurfaceEvaluatorTest, IdentityViewsTheEntitysOwnVertices) {
  const CEntityKey key = Surface({a, b, c, d}, {StripWord::Make(0, StripWord::kTriangles), 1, 2});
  EvaTessRawSurface eva(db.get(), key, CQuaternion(), 0);
  eva.Prepare();
  // Comparing addresses, not values, shows that no rotated copy is made for the identity.
  EXPECT_EQ(eva.Vertices(), eva.Surface().vertices.data());
  EXPECT_EQ(eva.VertexCount(), 4u);
  ASSERT_EQ(eva.StripBoxes().size(), 1u);
  EXPECT_EQ(eva.StripBoxes()[0], eva.Surface().strips[0].box);
}

TEST_F(RawSurfaceEvaluatorTest, RotationTightensStripBoxesWhenPrepared) {
  // d lies outside the strip's only triangle; the turn is about all three axes.
  const CEntityKey key = Surface({a, b, c, d}, {StripWord::Make(0, StripWord::kTriangles), 1, 2});
  const CQuaternion turn(CRotationAngles(0.3, 0.2, 0.7));
  EvaTessRawSurface eva(db.get(), key, turn, 0);
  // Before Prepare the box is just the stored one turned, which can be larger than the turned
  // triangle needs.
  EXPECT_EQ(eva.StripBoxes()[0], turn.RotateBox(eva.Surface().strips[0].box));
  eva.Prepare();
  CBox3f expected;
  for (const CVector3f& p : {a, b, c}) expected.AddPoint(turn.Rotate(p));
  EXPECT_EQ(eva.StripBoxes()[0], expected);
  EXPECT_EQ(eva.AreaBox(), expected);
  ASSERT_EQ(eva.VertexCount(), 4u);
  // The view still holds d, rotated, at its own index, although no strip box covers it.
  EXPECT_EQ(eva.Vertices()[3], turn.Rotate(d));
}

TEST_F(RawSurfaceEvaluatorTest, BothFactoriesMakeItForBothRawTypes) {
  const CEntityKey key = Surface({a, b, c}, {StripWord::Make(0, StripWord::kTriangles), 1, 2});
  auto machining = tess_testing::MachiningEvaluator(db.get(), key, CQuaternion());
  EXPECT_NE(dynamic_cast<EvaTessRawSurface*>(machining.get()), nullptr);
  auto display = tess_testing::DisplayEvaluator(db.get(), key, DrawType::Smooth, DrawType::Smooth);
  // ASSERT, because display is dereferenced next; Smooth was asked for and Flat is what it
  // answers.
  ASSERT_NE(dynamic_cast<EvaTessRawSurface*>(display.get()), nullptr);
  EXPECT_EQ(display->GetDrawType(1.0f), DrawType::Flat);
}

}  // namespace
