// The drawing collections: curves handed to a segment processor, boundaries by their tool data (animation,
// per-child culling, flat fragments).

#include <gtest/gtest.h>

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/DrawingCollections.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Evaluators/PolylineWalk.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"
#include "tests/Tessellation/TessEvaluatorTestSupport.h"

using testing_support::TestDatabase;

namespace {

// Builds small curves, plates and collections in a fresh database for each test. The registrations
// in SetUp come before any entity or evaluator is made.
class DrawingCollectionKindsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTessCurveEvaluators();
    RegisterTriangulatedSurfaceEvaluators();
    RegisterDrawingCollectionEvaluators();
  }
  // The fragment drawing is set through a free function and outlives a fixture. Clearing it lets a
  // later test start with none, which the refusal check of the unset-tool test relies on.
  void TearDown() override { SetFragmentDrawing(nullptr); }

  // Lays six points along the x axis, from x to x + 5, and makes one polyline from the given
  // words. Words index these points, so an index must stay below 6. The box is filled by hand to
  // match the points, since culling goes by it: x = 100 gives a box from 100 to 105.
  CEntityKey Curve(std::vector<CGridVal> words, float x = 0) {
    CEntityKey key;
    CEntityHolderW<CTessSimpleCurve> curve(db.get(), key, CTessSimpleCurve::kTypeNumber);
    for (int i = 0; i < 6; ++i) curve->points.Append({x + i, 0, 0});
    GridC line(0);
    for (CGridVal w : words) line.Append(w);
    curve->polylines.push_back(line);
    curve->box.AddPoint({x, 0, 0});
    curve->box.AddPoint({x + 5, 0, 0});
    return key;
  }

  CEntityKey Plate() {
    CEntityKey key;
    CEntityHolderW<CTriangulatedSurface> s(db.get(), key, TriangulatedSurfaceType::Plain);
    tess_testing::FillPlate(*s.get(), 2, 10);
    return key;
  }

  // Creates a collection of the given type, adds the members in order, then lets fill change it
  // while the holder still has write access. That access ends on return, so evaluators can open
  // the collection afterwards.
  template <class Collection>
  CEntityKey MakeCollection(std::int32_t type, std::initializer_list<CEntityKey> members,
                            void (*fill)(Collection&) = nullptr) {
    CEntityKey key;
    CEntityHolderW<Collection> c(db.get(), key, type);
    for (CEntityKey m : members) c->Add(m);
    if (fill) fill(*c.get());
    return key;
  }

  // Turns the recorded pieces into a short string: S for a straight piece, A for a clockwise arc,
  // a for any other arc, and + after a piece that continues the one before. "Aa+" is thus a
  // clockwise arc followed by a joined arc of the opposite sense.
  static std::string Pieces(const CRecordingSegmentProcessor& p) {
    std::string s;
    for (const auto& piece : p.pieces) {
      s += piece.arc ? (piece.clockwise ? 'A' : 'a') : 'S';
      if (piece.continues) s += '+';
    }
    return s;
  }

  TestDatabase db;
};

TEST_F(DrawingCollectionKindsTest, CurveCollectionSendsFirstPolylinesOfItsCurves) {
  using GridVal::Make;
  // An arc takes three vertices, its middle one carrying the arc kind, so five vertices give the
  // two arcs of "Aa+". In the first case the chord from 1 to 2 is dropped at the break, leaving
  // 0-1 and 2-3 as "SS" with no +. In the last case the arc 0-1-2 ends in a break and is dropped,
  // so only 2-3 is sent.
  struct Case {
    const char* what;
    std::vector<CGridVal> words;
    std::string sent;
  } cases[] = {
      {"a break between two strokes", {Make(0), Make(1), Make(2, 0, 4), Make(3)}, "SS"},
      {"a vertical arc is passed over but continued", {Make(0), Make(1, 6), Make(2), Make(3)}, "S+"},
      {"planar arcs keep their sense", {Make(0), Make(1, 4), Make(2), Make(3, 5), Make(4)}, "Aa+"},
      {"an arc into a break", {Make(0), Make(1, 4), Make(2, 0, 4), Make(3)}, "S"},
  };
  for (const Case& c : cases) {
    const CEntityKey key = MakeCollection<CTessCollection>(CollectionType::Tess, {Curve(c.words)});
    EvaluatorHolder<EvaTessBase> eva = tess_testing::DisplayEvaluator(db.get(), key, DrawType::Flat, DrawType::Flat);
    // The evaluator comes back as its base type, so the cast also checks that a collection of
    // curves was given the curve collection evaluator.
    auto* collection = dynamic_cast<EvaDrawCurveCollection*>(eva.get());
    ASSERT_NE(collection, nullptr);
    collection->UpdateChildren(true);
    CRecordingSegmentProcessor processor;
    collection->SpoolSegments(processor);
    EXPECT_EQ(Pieces(processor), c.sent) << c.what;
    for (const auto& piece : processor.pieces) EXPECT_EQ(piece.tag, 0);
  }
}

TEST_F(DrawingCollectionKindsTest, CurveCollectionPassesOverChildrenThatAreNoCurves) {
  const CEntityKey key = MakeCollection<CTessCollection>(CollectionType::Tess, {Plate(), Curve({0, 1})});
  EvaDrawCurveCollection eva(db.get(), key, DrawType::Flat, DrawType::Flat, 0);
  eva.UpdateChildren(true);
  // The plate still counts as a child. It is passed over only when segments are sent, so the
  // result is the single S of the curve.
  EXPECT_EQ(eva.GetChildCount(), 2);
  CRecordingSegmentProcessor processor;
  eva.SpoolSegments(processor);
  EXPECT_EQ(Pieces(processor), "S");
}

// Passed to MakeCollection as its fill step. The numbers 1, 2, 3 come back later as the rotation
// given to the draw context and the segment processor.
void UnsetTool(CTessBoundaryCollection& c) { c.toolData = CToolpathToolData::Unset(1, 2, 3); }

TEST_F(DrawingCollectionKindsTest, BoundaryCollectionDrawsNothingWhileAnimatingAndCullsChildrenAlone) {
  const CEntityKey key =
      MakeCollection<CTessBoundaryCollection>(CollectionType::Boundary, {Curve({0, 1}, 0), Curve({0, 1}, 100)});
  EvaluatorHolder<EvaTessBase> holder = tess_testing::DisplayEvaluator(db.get(), key, DrawType::Flat, DrawType::Flat);
  auto* eva = dynamic_cast<EvaDrawTessBoundaryCollection*>(holder.get());
  ASSERT_NE(eva, nullptr);
  EXPECT_TRUE(eva->HasToolData());
  EXPECT_FALSE(eva->RotationKnown());
  CRecordingDrawContext context;
  // The first curve's box ends at x = 5 and falls short of 50, while the second begins at 100, so
  // one line is drawn.
  context.visibleFromX = 50;
  EXPECT_EQ(eva->DrawChildren(context, 1.0f, true, 0, 2), 0);
  EXPECT_EQ(context.Count(CDrawRecord::Line), 1u);  // only the curve at x 100
  eva->SetAnimating(true);
  // A fresh context is needed here, because the first one already holds a line and could not show
  // that nothing was drawn.
  CRecordingDrawContext animating;
  EXPECT_EQ(eva->DrawChildren(animating, 1.0f, true, 0, 2), 0);
  EXPECT_TRUE(animating.records.empty());
}

// Stands in for the toolpath subsystem's fragment drawing.
struct FakeFragments : CFragmentDrawing {
  void DrawFlat(EvaTessBase&, CGLDrawContext&, float, bool) override { ++drawn; }
  void SpoolFlat(EvaTessBase&, CVertexSink&) override { ++spooled; }
  // Keeps the arguments for the test to compare. The starting values, false and -1, differ from
  // the expected true and 7.5, so a call that never came would be noticed.
  void WalkFragSegments(EvaTessBase&, CSegmentProcessor&, bool f, float h) override {
    flatten = f;
    height = h;
  }
  int drawn = 0, spooled = 0;
  bool flatten = false;
  float height = -1;
};

TEST_F(DrawingCollectionKindsTest, UnsetToolBoundariesAreFlatFragmentsAtTheCollectionHeight) {
  const CEntityKey key = MakeCollection<CTessBoundaryCollection>(CollectionType::Boundary, {Curve({0, 1})}, &UnsetTool);
  EvaDrawTessBoundaryCollection eva(db.get(), key, DrawType::Flat, DrawType::Flat, 0);
  EXPECT_FALSE(eva.HasToolData());
  EXPECT_TRUE(eva.RotationKnown());
  eva.SetZOffset(7.5f);
  CRecordingDrawContext context;
  // Without the toolpath subsystem nothing can draw fragments: refused, not drawn wrongly.
  EXPECT_THROW(eva.DrawChildren(context, 1.0f, true, 0, 2), CExceptionSourceLocation);

  auto fragments = std::make_shared<FakeFragments>();
  // The test keeps its own shared pointer to the fake so that it can read the counters after the
  // evaluator has used it.
  SetFragmentDrawing(fragments);
  CRecordingDrawContext again;
  eva.DrawChildren(again, 1.0f, true, 0, 2);
  EXPECT_EQ(fragments->drawn, 1);
  EXPECT_FLOAT_EQ(again.rotationA, 1.0f);
  CRecordingVertexSink sink;
  eva.SpoolAllChildren(sink);
  EXPECT_EQ(fragments->spooled, 1);
  EXPECT_EQ(sink.zOffset, 7.5f);
  CRecordingSegmentProcessor processor;
  eva.SpoolSegments(processor);
  EXPECT_TRUE(fragments->flatten);
  EXPECT_EQ(fragments->height, 7.5f);
  // The rotation is set to the tool's 1, 2, 3 and then back to zero, so segments sent to the same
  // processor afterwards are not turned by it.
  ASSERT_EQ(processor.rotations.size(), 2u);
  EXPECT_EQ(processor.rotations[0], (CVector3f{1, 2, 3}));
  EXPECT_EQ(processor.rotations[1], (CVector3f{0, 0, 0}));
}

}  // namespace
