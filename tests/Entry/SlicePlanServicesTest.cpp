// The first machining plans working on real geometry once the kernel has registered its classes: the
// bounding box plan's rectangle boundary and the top-surface selection of a mesh read from an STL file.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Entry/KernelEntry.h"
#include "Formats/Mesh/STLFile.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaBoundariesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "tests/Formats/Mesh/STLBytes.h"
#include "tests/support/TempFolder.h"
#include "KernelDatabaseTest.h"
#include "Runtime/Ids.h"

namespace {

class SlicePlanServicesTest : public KernelDatabaseTest {
protected:
  template <class Change>
  void EditPlan(CEntityKey key, Change change) {
    CEntityBase* entity = db.AcquireEntity(key, AccessMode::Write, true);
    ASSERT_NE(entity, nullptr);
    change(*dynamic_cast<CPlanBase*>(entity));
    db.ReleaseEntity(key);
  }

  // A plan with its outputs made, as the macro's CreatePlan leaves it.
  CEntityKey CreatePlan(std::int32_t type) {
    const CEntityKey plan = Create(type);
    const CEntityKey helper = Create(CDetectTopSurfacesPlan::kTypeNumber);
    EvaPlan helperEvaluator(&db, helper);
    EditPlan(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helperEvaluator)); });
    return plan;
  }

};

struct CornerCase {
  const char16_t* xMin;
  const char16_t* xMax;
  const char16_t* yMin;
  const char16_t* yMax;
  float x0, x1, y0, y1;
};

TEST_F(SlicePlanServicesTest, BoundingBoxPlanStoresAClosedRectangleBoundary) {
  const CornerCase cases[] = {
      {u"0", u"100", u"0", u"50", 0, 100, 0, 50},
      {u"-12.5", u"7.25", u"3", u"4", -12.5f, 7.25f, 3, 4},
      // Edges the wrong way round still give the rectangle of the two corners.
      {u"10", u"0", u"5", u"-5", 0, 10, -5, 5},
  };
  for (const CornerCase& c : cases) {
    const CEntityKey plan = CreatePlan(CBoundingBoxPlan::kTypeNumber);
    EditPlan(plan, [&](CPlanBase& p) {
      for (const auto& [id, text] : std::vector<std::pair<ParameterId, CString>>{
               {ParameterId::XMin, c.xMin}, {ParameterId::XMax, c.xMax}, {ParameterId::YMin, c.yMin}, {ParameterId::YMax, c.yMax},
               {ParameterId::ToolARotation, u"0"}, {ParameterId::ToolBRotation, u"0"}, {ParameterId::ToolCRotation, u"0"}})
        EXPECT_TRUE(p.SetDefaultExpression(id, text));
    });
    ASSERT_TRUE(CreatePlanEvaluator(&db, plan)->Run(nullptr));

    CEntityKey boundaryKey;
    {
      CEntityHolderR<CPlanBase> p(&db, plan, true);
      CEntityHolderR<CTessBoundaryCollection> output(&db, p->GetOutputKey(ParameterId::Boundaries), true);
      ASSERT_EQ(output->members.GetCount(), 1);
      // The output holds the rectangle's one frag, a closed loop over the whole boundary.
      CEntityHolderR<CToolpathFrag> frag(&db, output->members.Elements().front(), true);
      EXPECT_TRUE(frag->closed);
      boundaryKey = frag->sourceKey;
    }
    ASSERT_EQ(db.GetEntityTypeNumber(boundaryKey), CTessBoundary::kTypeNumber);
    CTypedDtbObjectPtrR<CTessBoundary> boundary(&db, boundaryKey, true);
    ASSERT_EQ(boundary->polylines.size(), 1u);
    const GridC& polyline = boundary->polylines.front();
    EXPECT_TRUE(polyline.closed);
    std::vector<CVector3f> points;
    for (int k = 0; k < polyline.count; ++k) points.push_back(boundary->points.Get(GridVal::Index(polyline.GetVertex(k))));
    EXPECT_EQ(points, (std::vector<CVector3f>{{c.x0, c.y0, 0}, {c.x0, c.y1, 0}, {c.x1, c.y1, 0}, {c.x1, c.y0, 0},
                                              {c.x0, c.y0, 0}}));
  }
}

TEST_F(SlicePlanServicesTest, MeshIsATopSurfaceOnlyWhenReadFromAFile) {
  using namespace stl_testing;
  const auto path = folder.Write("part.stl", BinarySTL("part", {UnitFacet(), UnitFacet(2)}));
  CSTLFile file(CString::FromUtf8(path.string()));
  EntityList loaded;
  CProgressScope progress = CProgressScope::ConstructSilent();
  ASSERT_TRUE(file.Load(&db, loaded, progress));
  ASSERT_EQ(loaded.GetCount(), 1);
  const CEntityKey stl = loaded.Elements().front();
  ASSERT_EQ(db.GetEntityTypeNumber(stl), RawSurfaceType::StereoLithography);

  // Meshes that stand in for a CAD entity are not themselves top surfaces.
  const CEntityKey tessellated = Create(RawSurfaceType::Raw);
  {
    CTypedDtbObjectPtrW<CTessRawSurface> mesh(&db, tessellated, true);
    mesh->sourceKey = stl;
  }
  const CEntityKey triangulated = Create(TriangulatedSurfaceType::Plain);
  {
    CTypedDtbObjectPtrW<CTriangulatedSurface> surface(&db, triangulated, true);
    surface->sourceKey = stl;
  }
  const CEntityKey plan = CreatePlan(CDetectTopSurfacesPlan::kTypeNumber);
  EvaDetectTopSurfacesPlan evaluator(&db, plan, nullptr);
  const struct {
    CEntityKey key;
    bool selected;
  } cases[] = {{stl, true}, {tessellated, false}, {triangulated, false}};
  for (const auto& c : cases) {
    EntityList referenced, plain, bounded;
    evaluator.ClassifyEntity(c.key, referenced, plain, bounded, false, false, IntList(true));
    EXPECT_EQ(plain.GetCount(), c.selected ? 1 : 0);
    if (c.selected && plain.GetCount() == 1) {
      EXPECT_EQ(plain.Elements().front(), c.key);
    }
    EXPECT_EQ(bounded.GetCount(), 0);
    EXPECT_EQ(referenced.GetCount(), 0);
  }
}

}  // namespace

namespace {

// Kernel load gives collections their members' boxes: without them a bounding box plan would see the single
// point (0, 0, 0) wherever the model lies.
TEST_F(SlicePlanServicesTest, CollectionsKnowTheBoxesOfTheirTessellatedMembers) {
  CBox3f rectangle;
  rectangle.AddPoint(CVector3f(1, 2, 0));
  rectangle.AddPoint(CVector3f(4, 8, 0));
  const CEntityKey boundary = CreateBoundaryFromBox(&db, rectangle, false);
  const CEntityKey key = Create(CollectionType::Boundary);
  CEntityHolderW<CTessBoundaryCollection> collection(&db, key, true);
  collection->Add(boundary);
  const CBox3f own = collection->GetBoxInFrame(0, 0, 0);
  EXPECT_EQ(own.xmin, 1.0f);
  EXPECT_EQ(own.xmax, 4.0f);
  EXPECT_EQ(own.ymin, 2.0f);
  EXPECT_EQ(own.ymax, 8.0f);
}

}  // namespace
