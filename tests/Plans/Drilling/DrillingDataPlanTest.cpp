// The drilling data plan: its declarations, the data it keeps or adds from the point entities under its
// surfaces (once per position, through the surfaces plan's work plane) and the labels of the data it adds.

#include <gtest/gtest.h>

#include <optional>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Plans/PlanTestSupport.h"
#include "tests/support/MemoryEntityArchive.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// A point entity of the test's own, read through the drilling plan's point table.
constexpr std::int32_t kTestPointType = 7321;
class CTestPoint : public CEntityBase {
public:
  CTestPoint() : CEntityBase(kTestPointType) {}
  CVector3d p;
};

class DrillingDataPlanTest : public PlanDatabaseTest {
protected:
  DrillingDataPlanTest() {
    RegisterTessellationEntityClasses();
    RegisterDetectTopSurfacesPlan();
    RegisterTessellationPlans();
    RegisterEntityClass(kTestPointType, [](std::int32_t) -> CEntityBase* { return new CTestPoint(); });
    RegisterDrillingPointEntity(kTestPointType, [](const CEntityBase& e) -> std::optional<CVector3d> {
      return dynamic_cast<const CTestPoint&>(e).p;
    });
    RegisterEntityClass(kTransformedGeometryType, [](std::int32_t t) -> CEntityBase* {
      auto* plan = new CBarePlan(t);
      plan->AddInput(ParameterId::Geometry, PlanLinkKind::Dependency);
      plan->AddParameter(ParameterId::Workplane, CMacroType(CMacroType::Real, 0), QuantityKind::None, u"[r: ]", u"true",
                         u"true", 0);
      return plan;
    });
  }

  CEntityKey Point(double x, double y, double z) {
    CEntityKey key;
    {
      CEntityHolderW<CTestPoint> point(&db, key, kTestPointType);
      point->p = {x, y, z};
    }
    db.MarkEntityChanged(key);
    return key;
  }

  // Loader output -> detect top surfaces -> surface tessellation, the chain the plan reads its geometry along.
  CEntityKey SurfacesOver(const std::vector<CEntityKey>& geometry, const CString& workplane = u"[r: ]") {
    CEntityKey collection;
    {
      CEntityHolderW<CEntityCollection> c(&db, collection, CollectionType::Entity);
      for (const CEntityKey& key : geometry) c->Add(key);
    }
    const CEntityKey loader = Create(kBarePlanType);
    Edit(loader, [&](CPlanBase& p) { p.AddExistingOutput(ParameterId::Geometry, collection); });
    const CEntityKey top = Create(5155);
    Edit(top, [&](CPlanBase& p) { p.SetInputKey(ParameterId::Entities, loader); });
    const CEntityKey tessellation = Create(5156);
    Edit(tessellation, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Geometry, top);
      EXPECT_TRUE(p.SetDefaultExpression(ParameterId::Workplane, workplane));
    });
    return tessellation;
  }

  CEntityKey DataPlan(CEntityKey surfaces, bool load) {
    const CEntityKey plan = Create(CDrillingDataPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Surfaces, surfaces);
      EXPECT_TRUE(p.SetDefaultExpression(ParameterId::DrillingLoadPointData, load ? u"true" : u"false"));
      EXPECT_TRUE(p.SetDefaultExpression(ParameterId::PlanInstance, u"1"));
      EXPECT_TRUE(p.AddOutput(ParameterId::DrillingData, CollectionType::DrillingData, true));
    });
    return plan;
  }

  std::vector<CEntityKey> Data(CEntityKey plan) {
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKey(ParameterId::DrillingData);
    }
    const CEntityHolderR<CDrillingDataCollection> c(&db, output, true);
    return {c->members.begin(), c->members.end()};
  }
  CVector3f PositionOf(CEntityKey key) {
    return CTypedDtbObjectPtrR<CDrillingData>(&db, key, true)->GetPosition();
  }
  std::string LabelOf(CEntityKey key) {
    CEntityAttributesHolderR attributes(&db, key, true);
    return attributes->GetName().ToUtf8();
  }

  static constexpr std::int32_t kTransformedGeometryType = 5197;
};

TEST_F(DrillingDataPlanTest, DeclaresItsRotationsSizesAndOutput) {
  const CEntityKey plan = DataPlan(CEntityKey(), false);
  EvaPlan evaluator(&db, plan);
  double a = -1;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::DrillingToolARotation, a));
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(evaluator.FindParameter(ParameterId::DrillingToolBRotation).defaultExpression.ToUtf8(),
            "GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
            "DisplayGlobalRotation()), 1)");
  double depth = -1, diameter = -1;
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::DrillingDepth, depth));
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::DrillingDiameter, diameter));
  EXPECT_EQ(depth, 0.0);
  EXPECT_EQ(diameter, 0.0);
  EXPECT_TRUE(evaluator.Validate());
}

TEST_F(DrillingDataPlanTest, KeepsItsMembersWhenNotLoadingPoints) {
  const CEntityKey plan = DataPlan(SurfacesOver({Point(1, 2, 3)}), false);
  EvaDrillingDataPlan evaluator(&db, plan, nullptr);
  evaluator.AddDrillingData({7, 8, 9}, {0, 0, 1}, 5, 6, 6);
  ASSERT_TRUE(evaluator.Execute(nullptr));
  const auto data = Data(plan);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(PositionOf(data[0]), CVector3f(7, 8, 9));
}

TEST_F(DrillingDataPlanTest, LoadsEachPointPositionOnce) {
  // Two coincident points and one a micrometre and a half away.
  const CEntityKey plan = DataPlan(SurfacesOver({Point(10, 20, 0), Point(10, 20, 0), Point(10, 20.0000015, 0),
                                                 Point(30, 40, 5)}),
                                   true);
  for (int run = 0; run < 2; ++run) {
    EvaDrillingDataPlan evaluator(&db, plan, nullptr);
    ASSERT_TRUE(evaluator.Execute(nullptr));
  }
  const auto data = Data(plan);
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(PositionOf(data[2]), CVector3f(30, 40, 5));
  const CTypedDtbObjectPtrR<CDrillingData> first(&db, data[0], true);
  EXPECT_EQ(first->GetDirection(), CVector3f(0, 0, 0));
  EXPECT_EQ(first->GetDepth(), 0.0);
  EXPECT_EQ(first->GetBottomDiameter(), 0.0);
}

TEST_F(DrillingDataPlanTest, LabelsNumberTheDataOfThePlanInstance) {
  const CEntityKey plan = DataPlan(CEntityKey(), false);
  EvaDrillingDataPlan evaluator(&db, plan, nullptr);
  evaluator.AddDrillingData({1, 1, 1}, {}, 0, 0, 0);
  evaluator.AddDrillingData({2, 2, 2}, {}, 0, 0, 0);
  const CEntityKey third = evaluator.AddDrillingData({10, 20, 0}, {}, 0, 0, 0);
  EXPECT_EQ(LabelOf(third), "CP1-3 (10.000,  20.000,  0.000)");
  // A diameter without a depth still gives the long label.
  const CEntityKey sized = evaluator.AddDrillingData({10, 20, 0}, {0, 0, 1}, 0, 6, 6);
  EXPECT_EQ(LabelOf(sized), "CP1-4 (10.000,  20.000,  0.000) dia = 6.000, dep = 0.000");
}

TEST_F(DrillingDataPlanTest, PointsGoThroughTheSurfacesPlansWorkPlane) {
  struct Case {
    const char* name;
    const char16_t* tessellationPlane;  // the 5156 plan's own work plane
    bool transformedPlan;               // a transformed geometry plan between
    const char16_t* ownPlane;           // the transformed geometry plan's work plane
    CVector3f expected;
  };
  const Case cases[] = {
      {"no work plane", u"[r: ]", false, u"[r: ]", {1, 2, 3}},
      {"tessellation translates", u"[r: 1, 10, 0, 0, 0]", false, u"[r: ]", {11, 2, 3}},
      {"both, the geometry's first", u"[r: 1, 10, 0, 0, 0]", true, u"[r: 2, 2, 2, 2, 0]", {22, 4, 6}},
      {"the transformed plan's alone", u"[r: ]", true, u"[r: 2, 2, 2, 2, 0]", {2, 4, 6}},
  };
  for (const Case& c : cases) {
    CEntityKey surfaces = SurfacesOver({Point(1, 2, 3)}, c.tessellationPlane);
    if (c.transformedPlan) {
      const CEntityKey transformed = Create(kTransformedGeometryType);
      Edit(transformed, [&](CPlanBase& p) {
        p.SetInputKey(ParameterId::Geometry, surfaces);
        EXPECT_TRUE(p.SetDefaultExpression(ParameterId::Workplane, c.ownPlane));
      });
      surfaces = transformed;
    }
    const CEntityKey plan = DataPlan(surfaces, true);
    EvaDrillingDataPlan evaluator(&db, plan, nullptr);
    ASSERT_TRUE(evaluator.Execute(nullptr)) << c.name;
    const auto data = Data(plan);
    ASSERT_EQ(data.size(), 1u) << c.name;
    EXPECT_EQ(PositionOf(data[0]), c.expected) << c.name;
  }
}

TEST_F(DrillingDataPlanTest, RecordIsVersionOneOverThePlanBase) {
  const CEntityKey plan = DataPlan(CEntityKey(), false);
  MemoryEntityArchive archive;
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    p->Write(archive);
  }
  MemoryEntityArchive reader = archive.Reader();
  CDrillingDataPlan copy;
  copy.Read(reader);
  EXPECT_TRUE(copy.HasParameter(ParameterId::DrillingLoadPointData));
  archive.bytes[0] = 2;
  MemoryEntityArchive refused = archive.Reader();
  EXPECT_ANY_THROW(CDrillingDataPlan().Read(refused));
}

}  // namespace
