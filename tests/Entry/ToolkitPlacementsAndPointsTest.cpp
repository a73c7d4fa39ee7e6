// What the exchange toolkit's points and placements become once the kernel has registered its classes: the
// surface tessellation gives each 3D transformation operator read afresh a datum point of its frame, and the
// drilling data plan drills at each Cartesian point.

#include <gtest/gtest.h>

#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "Formats/GAXO/Entities/GAXOPlacements.h"
#include "KernelDatabaseTest.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Holes/DatumPoint.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kDatabaseLoaderPlan = 5153;
constexpr std::int32_t kStlMesh = 5034;

class ToolkitPlacementsAndPointsTest : public KernelDatabaseTest {
protected:
  template <class T = CPlanBase, class Change>
  void Edit(CEntityKey key, Change change) {
    CEntityBase* entity = db.AcquireEntity(key, AccessMode::Write, true);
    ASSERT_NE(entity, nullptr);
    change(*dynamic_cast<T*>(entity));
    db.ReleaseEntity(key);
  }
  // A plan of the type with its outputs made, as CreatePlan leaves it.
  CEntityKey PlanOf(std::int32_t type) {
    const CEntityKey plan = Create(type);
    const CEntityKey helper = Create(CDetectTopSurfacesPlan::kTypeNumber);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helperEvaluator)); });
    return plan;
  }
  CEntityKey Operator(const CVector3d& origin, const CVector3d& a1, const CVector3d& a2, const CVector3d& a3,
                      bool readAfresh, const char16_t* name = u"") {
    const CEntityKey key = Create(CGAXOCartesianTransformationOperator3D::kTypeNumber);
    Edit<CGAXOCartesianTransformationOperator3D>(key, [&](CGAXOCartesianTransformationOperator3D& op) {
      op.localOrigin = origin;
      op.axis1 = a1;
      op.axis2 = a2;
      op.axis3 = a3;
      op.scale = 4.0;
    });
    if (*name) {
      CEntityAttributesHolderW attributes(&db, key, true);
      if (attributes) attributes->SetName(name);
    }
    if (readAfresh) db.MarkEntityChanged(key);
    return key;
  }
  CEntityKey Point(double x, double y, double z, bool readAfresh = true) {
    const CEntityKey key = Create(CGAXOCartesianPoint::kTypeNumber);
    Edit<CGAXOCartesianPoint>(key, [&](CGAXOCartesianPoint& p) { p.Set(3, x, y, z); });
    if (readAfresh) db.MarkEntityChanged(key);
    return key;
  }
  // A loader stand-in publishing the geometry, the top-surface selection over it.
  CEntityKey TopSurfacesOver(const std::vector<CEntityKey>& geometry) {
    CEntityKey collection = Create(CollectionType::Entity);
    Edit<CEntityCollection>(collection, [&](CEntityCollection& c) {
      for (CEntityKey key : geometry) c.Add(key);
    });
    // A loader that has read the geometry.
    const CEntityKey loader = Create(kDatabaseLoaderPlan);
    Edit(loader, [&](CPlanBase& p) { p.AddExistingOutput(ParameterId::Geometry, collection); });
    const CEntityKey top = PlanOf(CDetectTopSurfacesPlan::kTypeNumber);
    Edit(top, [&](CPlanBase& p) { p.SetInputKey(ParameterId::Entities, loader); });
    return top;
  }
  CEntityKey Tessellation(CEntityKey geometryPlan) {
    const CEntityKey plan = PlanOf(CSurfaceTessellationPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::Geometry, geometryPlan); });
    return plan;
  }
  std::vector<CEntityKey> Members(CEntityKey plan, ParameterId output) {
    CEntityKey key;
    {
      const CTypedDtbObjectPtrR<CPlanBase> p(&db, plan, true);
      key = p->GetOutputKey(output);
    }
    const CTypedDtbObjectPtrR<CEntityCollection> c(&db, key, true);
    return c->members.Elements();
  }
  bool Run(CEntityKey plan) { return CreatePlanEvaluator(&db, plan)->Run(nullptr); }
};

TEST_F(ToolkitPlacementsAndPointsTest, OperatorsReadAfreshBecomeDatumPointsOfTheirFrame) {
  const CEntityKey fresh = Operator({10, 20, 30}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, true, u"Datum A");
  const CEntityKey archived = Operator({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false);
  // A model with something to tessellate: a mesh as read from a file.
  const CEntityKey mesh = Create(kStlMesh);
  const CEntityKey top = TopSurfacesOver({fresh, Point(5, 5, 5), archived, mesh});
  ASSERT_TRUE(Run(top));
  const CEntityKey plan = Tessellation(top);
  ASSERT_TRUE(Run(plan));
  const std::vector<CEntityKey> points = Members(plan, ParameterId::DatumPoints);
  ASSERT_EQ(points.size(), 1u);
  {
    const CTypedDtbObjectPtrR<CDatumPoint> datum(&db, points[0], true);
    EXPECT_EQ(datum->origin, CVector3f(10, 20, 30));
    EXPECT_EQ(datum->xAxis, CVector3f(0, 1, 0));
    EXPECT_EQ(datum->yAxis, CVector3f(-1, 0, 0));
    EXPECT_EQ(datum->zAxis, CVector3f(0, 0, 1));
    // The operator's scale is no part of the frame.
    EXPECT_EQ(datum->scale, 1.0);
  }
  EXPECT_EQ(CEntityAttributesHolderR(&db, points[0], true)->GetName().ToUtf8(), "Datum A");
  EXPECT_TRUE(db.IsEntityChanged(points[0]));
  // Neither an operator nor a point is anything the machining plans tessellate.
  EXPECT_EQ(Members(plan, ParameterId::Tessellations), std::vector<CEntityKey>{mesh});
}

TEST_F(ToolkitPlacementsAndPointsTest, DatumPointsOnlyBehindATopSurfaceSelection) {
  const CEntityKey op = Operator({10, 20, 30}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true);
  const CEntityKey top = TopSurfacesOver({op, Create(kStlMesh)});
  CEntityKey loader;
  {
    const CTypedDtbObjectPtrR<CPlanBase> p(&db, top, true);
    loader = p->GetInputKey(ParameterId::Entities);
  }
  // Straight on the loader's geometry: no datum point.
  const CEntityKey direct = Tessellation(loader);
  ASSERT_TRUE(Run(direct));
  EXPECT_EQ(Members(direct, ParameterId::Tessellations).size(), 1u);
  EXPECT_TRUE(Members(direct, ParameterId::DatumPoints).empty());
  // Behind the selection the same operator gives one.
  ASSERT_TRUE(Run(top));
  const CEntityKey selected = Tessellation(top);
  ASSERT_TRUE(Run(selected));
  EXPECT_EQ(Members(selected, ParameterId::DatumPoints).size(), 1u);
}

TEST_F(ToolkitPlacementsAndPointsTest, CartesianPointsBecomeDrillingData) {
  const CEntityKey surfaces = Tessellation(TopSurfacesOver({Point(10, 20, 0), Point(10, 20, 0), Point(3, 4, 5),
                                                            Point(7, 7, 7, false)}));
  const CEntityKey plan = PlanOf(CDrillingDataPlan::kTypeNumber);
  Edit(plan, [&](CPlanBase& p) {
    p.SetInputKey(ParameterId::Surfaces, surfaces);
    EXPECT_TRUE(p.SetDefaultExpression(ParameterId::DrillingLoadPointData, u"true"));
  });
  ASSERT_TRUE(Run(plan));
  const std::vector<CEntityKey> data = Members(plan, ParameterId::DrillingData);
  // Coincident points drill once; a point not read afresh is not drilled again.
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(CTypedDtbObjectPtrR<CDrillingData>(&db, data[0], true)->GetPosition(), CVector3f(10, 20, 0));
  EXPECT_EQ(CTypedDtbObjectPtrR<CDrillingData>(&db, data[1], true)->GetPosition(), CVector3f(3, 4, 5));
}

}  // namespace
