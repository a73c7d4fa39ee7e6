// A radial passes plan's far radius defaults to MeasureMaxDist of its constraint boundaries from the focal
// point, which is the middle of their extents: over a rectangle, its half diagonal.

#include <gtest/gtest.h>

#include <cmath>

#include "Database/CollectionMemberServices.h"
#include "Database/TessCollection.h"
#include "Machining/CutterQueries/ToolBoxEvaluators.h"
#include "SystemFunctions/MachiningNatives.h"
#include "PlanFramework/EvaPlan.h"
#include "Plans/PlanTestSupport.h"
#include "Machining/ToolBoxFixtures.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;
using toolbox_test::RawPaths;

// Links a boundary, a tessellation collection, a selecting plan and a radial plan, then asks
// EvaPlan for radial parameters that the test never sets. The member services supply the box
// behind the focal point, while the tool box factory supplies the moves behind the far radius.
// Both describe the same rectangle, so a change to one has to be made in the other.
constexpr std::int32_t kBoundaryType = 7312;
constexpr std::int32_t kRadialPasses = 5143;

// A boundary reduced to its box; its moves are the rectangle 100 x 60 about (10, 20).
class CBoundaryStandIn : public CEntityBase {
public:
  CBoundaryStandIn() : CEntityBase(kBoundaryType) {}
};

class CBoundaryBoxes : public CCollectionMemberServices {
public:
  bool GetTessellatedBox(const CEntityBase& member, CBox3f& box) const override {
    if (!dynamic_cast<const CBoundaryStandIn*>(&member)) return false;
    // The middle of this box is ((-40 + 60) / 2, (-10 + 50) / 2) = (10, 20), the focal point the
    // test expects.
    box = CBox3f(CVector3f(-40, -10, 0), CVector3f(60, 50, 0));
    return true;
  }
};

struct RectanglePaths {
  RectanglePaths() { paths.AddChain({{-40, -10, 0}, {60, -10, 0}, {60, 50, 0}, {-40, 50, 0}, {-40, -10, 0}}); }
  RawPaths paths;
};
// The base order matters: paths has to be filled before ToolBoxSetRaw receives its view and
// cursors.
struct RectangleToolBox : RectanglePaths, ToolBoxSetRaw {
  RectangleToolBox() : ToolBoxSetRaw(paths.store.View(), paths.Cursors(), -1.0, true, false, true) {}
};

class RadialFarRadTest : public PlanDatabaseTest {
protected:
  RadialFarRadTest() {
    RegisterEntityClass(kBoundaryType, [](std::int32_t) -> CEntityBase* { return new CBoundaryStandIn(); });
    SetCollectionMemberServices(std::make_shared<CBoundaryBoxes>());
    // The factory belongs to the collection type, not to kBoundaryType, so the moves are obtained
    // for the tessellation collection as a whole.
    RegisterToolBoxEvaluator(CollectionType::Tess, [](CEntityDatabase*, CEntityKey) -> std::unique_ptr<ToolBoxSet> {
      return std::make_unique<RectangleToolBox>();
    });
    InstallMachiningNatives();
  }
  // Undoes both registrations made outside the fixture object, so that later tests do not get this
  // rectangle.
  ~RadialFarRadTest() override {
    RegisterToolBoxEvaluator(CollectionType::Tess, nullptr);
    SetCollectionMemberServices(nullptr);
  }
};

TEST_F(RadialFarRadTest, HalfDiagonalOfTheBoundaryRectangle) {
  const CEntityKey boundary = Create(kBoundaryType), tessellation = Create(CollectionType::Tess),
                   boundaries = Create(kSelectType), radial = Create(kRadialPasses);
  Edit<CTessCollection>(tessellation, [&](CTessCollection& c) { c.Add(boundary); });
  Edit(boundaries, [&](CPlanBase& plan) { plan.AddExistingOutput(ParameterId::Tessellations, tessellation); });
  Edit(radial, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::ConstraintBoundaries, boundaries); });
  EvaPlan evaluator(&db, radial);
  double x = 0, y = 0, far = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::RadialFocalPointX, x));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::RadialFocalPointY, y));
  EXPECT_DOUBLE_EQ(x, 10.0);
  EXPECT_DOUBLE_EQ(y, 20.0);
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::RadialFarRad, far));
  // The expected value is about 58.31; 1e-12 allows a little more rounding there than the four
  // units in the last place of EXPECT_DOUBLE_EQ, about 3e-14.
  EXPECT_NEAR(far, std::hypot(50.0, 30.0), 1e-12);
}

}  // namespace
