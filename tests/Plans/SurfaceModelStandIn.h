#pragma once
// A surface model for plan tests: tessellated geometry reduced to its box, in the tessellation output of a
// plan that also answers the machining tolerance (a type of the test support's, with the source input its
// strategy text asks for).

#include <memory>

#include "Database/CollectionMemberServices.h"
#include "Database/TessCollection.h"
#include "PlanTestSupport.h"
#include "Runtime/Ids.h"

namespace plan_test {

constexpr std::int32_t kSurfaceType = 7311;
class CSurfaceStandIn : public CEntityBase {
public:
  CSurfaceStandIn() : CEntityBase(kSurfaceType) {}
  CBox3f box;
};

class CSurfaceBoxes : public CCollectionMemberServices {
public:
  bool GetTessellatedBox(const CEntityBase& member, CBox3f& box) const override {
    const auto* surface = dynamic_cast<const CSurfaceStandIn*>(&member);
    if (surface) box = surface->box;
    return surface != nullptr;
  }
};

constexpr std::int32_t kSurfacePlanType = kSelectType;
class CSurfacePlan : public CSourcedPlan {
public:
  CSurfacePlan() : CSourcedPlan(kSurfacePlanType) {
    AddRealParameter(ParameterId::Tolerance, QuantityKind::Length, 0.05);
  }
};

class SurfaceModelTest : public PlanDatabaseTest {
protected:
  SurfaceModelTest() {
    RegisterEntityClass(kSurfaceType, [](std::int32_t) -> CEntityBase* { return new CSurfaceStandIn(); });
    RegisterEntityClass(kSurfacePlanType, [](std::int32_t) -> CEntityBase* { return new CSurfacePlan(); });
    SetCollectionMemberServices(std::make_shared<CSurfaceBoxes>());
  }
  ~SurfaceModelTest() override { SetCollectionMemberServices(nullptr); }

  // A surfaces plan whose tessellation (a collection of the type) spans the box from `low` to `high`.
  CEntityKey SurfaceModel(CVector3f low, CVector3f high, std::int32_t collectionType = CollectionType::Tess) {
    CEntityKey surface = Create(kSurfaceType), tessellation = Create(collectionType), model = Create(kSurfacePlanType);
    Edit<CSurfaceStandIn>(surface, [&](CSurfaceStandIn& s) {
      s.box.AddPoint(low);
      s.box.AddPoint(high);
    });
    Edit<CTessCollection>(tessellation, [&](CTessCollection& c) { c.Add(surface); });
    Edit(model, [&](CPlanBase& plan) { plan.AddExistingOutput(ParameterId::Tessellations, tessellation); });
    return model;
  }
};

}  // namespace plan_test
