// The display evaluator of surface collections: its rotation from the collection, tool-offset drawing, and the
// surfaces' edges and triangles handed to a segment processor through the surface feeding walk; both factories'
// evaluators of surface collections.

#include <gtest/gtest.h>

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/TessCollection.h"
#include "Machining/BoxSets/EvaDrawSurfaceCollection.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"
#include "tests/Tessellation/TessEvaluatorTestSupport.h"

using testing_support::TestDatabase;

namespace {

// Drives the display evaluator of surface collections against a test database and reads the
// results back through recording objects. The fixture registers the classes and evaluators first,
// then makes plates and collections that refer to each other by entity key. A test builds an
// evaluator on a collection's key, gets its children through UpdateChildren or Draw, and inspects
// what reaches a draw context or segment processor. The last test asks the machining and display
// factories for an evaluator of the same key and compares the classes they return.
class DrawSurfaceCollectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    RegisterSurfaceCollectionEvaluators();
  }

  CEntityKey Plate() {
    CEntityKey key;
    CEntityHolderW<CTriangulatedSurface> s(db.get(), key, TriangulatedSurfaceType::Plain);
    tess_testing::FillPlate(*s.get(), 2, 10);
    return key;
  }

  // Members go in before fill runs, so fill sees the complete collection; a null fill is skipped.
  // The plain function pointer takes only lambdas without captures.
  template <class Collection>
  CEntityKey MakeCollection(std::int32_t type, std::initializer_list<CEntityKey> members,
                            void (*fill)(Collection&) = nullptr) {
    CEntityKey key;
    CEntityHolderW<Collection> c(db.get(), key, type);
    for (CEntityKey m : members) c->Add(m);
    if (fill) fill(*c.get());
    return key;
  }

  TestDatabase db;
};

// Refuses every area beyond x = 50.
class LeftOnlyProcessor : public CRecordingSegmentProcessor {
public:
  // Looks at the low x side alone, so a box from 40 to 60 would still pass.
  bool AcceptBox(const CBox3f& box) override { return box.xmin < 50; }
};

}  // namespace

TEST_F(DrawSurfaceCollectionTest, SurfaceCollectionTakesItsRotationOnceItHasMembers) {
  const CEntityKey key = MakeCollection<CTessSurfaceCollection>(CollectionType::Surface, {}, +[](CTessSurfaceCollection& c) {
    c.rotationA = 10;
    c.rotationB = 20;
    c.rotationC = 30;
  });
  // Built while the collection is still empty, which is why the rotation is not known yet.
  EvaDrawSurfaceCollection eva(db.get(), key, DrawType::Flat, DrawType::Flat, 0);
  EXPECT_FALSE(eva.RotationKnown());
  {
    CTypedDtbObjectPtrW<CTessSurfaceCollection> c(db.get(), key, true);
    c->Add(Plate());
  }
  CRecordingDrawContext context;
  // No UpdateChildren precedes this, so Draw itself has to pick up the new member and the
  // rotation.
  eva.Draw(context, 1.0f, true);
  EXPECT_TRUE(eva.RotationKnown());
  EXPECT_EQ(eva.GetChildCount(), 1);
  EXPECT_GT(context.Count(CDrawRecord::Triangle), 0u);
  // The entity is given back once the rotation is known: a writer gets it at once.
  CTypedDtbObjectPtrW<CTessSurfaceCollection> writer(db.get(), key, false);
  EXPECT_TRUE(writer);
}

TEST_F(DrawSurfaceCollectionTest, SurfaceCollectionToolOffsetDrawingNeedsAPlan) {
  const CEntityKey key = MakeCollection<CTessSurfaceCollection>(CollectionType::Surface, {Plate()});
  EvaDrawSurfaceCollection eva(db.get(), key, DrawType::Flat, DrawType::Flat, 0);
  eva.UpdateChildren(true);
  // Caught by hand rather than with EXPECT_THROW because the message id is checked as well as the
  // type.
  try {
    eva.SetDrawTypes(DrawType::Quadrics, DrawType::HiddenLine);
    ADD_FAILURE() << "tool-offset drawing without a plan";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::RecordNotOfExpectedType));
  }
  // The draw types were changed first, the transparent one to tool-offset drawing too.
  EXPECT_EQ(eva.GetDrawType(0.5f), DrawType::Quadrics);
  eva.quadricPlanKey = Plate();  // any entity stands for the plan
  // The failed call left Quadrics in place, so going through Flat makes the next call a real
  // change of draw type, this time with a plan set.
  eva.SetDrawTypes(DrawType::Flat, DrawType::Flat);
  eva.SetDrawTypes(DrawType::Quadrics, DrawType::Wireframe);
  auto* child = dynamic_cast<EvaTessArea*>(eva.Child(0));
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->QuadricsReady());
  // Wireframe was passed as the transparent type, yet the child answers Quadrics at 0.5 as well.
  EXPECT_EQ(child->GetDrawType(0.5f), DrawType::Quadrics);
  CRecordingSegmentProcessor processor;
  eva.SpoolSegments(processor);
  EXPECT_FALSE(processor.wireframeOnly);
  EXPECT_FALSE(processor.triangles.empty());
}

TEST_F(DrawSurfaceCollectionTest, SpoolSegmentsSendsEdgesAndTrianglesUnlessWireframe) {
  const CEntityKey far = [&] {
    CEntityKey key;
    CEntityHolderW<CTriangulatedSurface> s(db.get(), key, TriangulatedSurfaceType::Plain);
    tess_testing::FillPlate(*s.get(), 1, 5);
    for (CVector3f& p : s->points) p.x += 100;
    // The points were moved directly, so the boxes must follow; with stale ones near the origin
    // the processor would accept this plate.
    s->RecomputeBoxes();
    return key;
  }();
  const CEntityKey key = MakeCollection<CTessSurfaceCollection>(CollectionType::Surface, {Plate(), far});
  struct Case {
    int drawType;
    bool withEdgeTable;
    // Totals for the near plate alone. Two strips give 2 x (6 + 3) = 18 segments and 2 x 4 = 8
    // triangles. The strips share a line of two edges that is sent twice; the edge table holds
    // each edge once, hence 18 - 2 = 16.
    std::size_t segments, triangles;
  };
  // Without an edge table a 2 x 2 plate strip by strip: per strip of six vertices six outline edges and three
  // diagonals, and four triangles. With one: its 16 edges and 8 facets.
  const Case cases[] = {
      {DrawType::Flat, false, 18, 8},
      {DrawType::Wireframe, false, 18, 0},
      {DrawType::HiddenLine, false, 18, 0},
      {DrawType::Flat, true, 16, 8},
      {DrawType::Wireframe, true, 16, 0},
  };
  for (const Case& c : cases) {
    EvaDrawSurfaceCollection eva(db.get(), key, c.drawType, c.drawType, 0);
    eva.UpdateChildren(true);
    // Both plates become children; the far one is turned away only during the walk, by its box.
    ASSERT_EQ(eva.GetChildCount(), 2);
    auto* plate = dynamic_cast<EvaTessArea*>(eva.Child(0));
    ASSERT_NE(plate, nullptr);
    if (c.withEdgeTable) {
      plate->Prepare();
      plate->BuildEdgeTable();
    }
    LeftOnlyProcessor processor;
    eva.SpoolSegments(processor);
    EXPECT_EQ(processor.wireframeOnly, c.drawType != DrawType::Flat);
    EXPECT_EQ(processor.pieces.size(), c.segments) << c.drawType << " " << c.withEdgeTable;
    EXPECT_EQ(processor.triangles.size(), c.triangles) << c.drawType << " " << c.withEdgeTable;
    // Corners of the far plate would lie near x = 100, so this bound shows that none of its
    // triangles got through.
    for (const auto& t : processor.triangles)
      for (const CVector3f& p : t.corners) EXPECT_LE(p.x, 10.0f);
  }
}

TEST_F(DrawSurfaceCollectionTest, SurfaceCollectionsGetTheBoxSetForMachiningAndTheDrawingClassForDisplay) {
  const CEntityKey key = MakeCollection<CTessSurfaceCollection>(CollectionType::Surface, {Plate()});
  auto machining = tess_testing::MachiningEvaluator(db.get(), key, CQuaternion());
  auto* set = dynamic_cast<EvaBoxSet*>(machining.get());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(dynamic_cast<EvaDrawSurfaceCollection*>(machining.get()), nullptr);
  // The area is already counted although no boxes have been built.
  EXPECT_EQ(set->AreaCount(), 1);
  EXPECT_FALSE(set->Built());
  EXPECT_EQ(set->QueryStamp(), 1);
  auto display = tess_testing::DisplayEvaluator(db.get(), key, DrawType::Flat, DrawType::Flat);
  EXPECT_NE(dynamic_cast<EvaDrawSurfaceCollection*>(display.get()), nullptr);
}
