// MeasureMaxDist in compiled macros: the farthest XY distance from a point to the moves of the entities a key
// stands for, over a collection type that the test gives a raw tool box; a type without one ends the macro.

#include <gtest/gtest.h>

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/EntityCollection.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/CutterQueries/ToolBoxEvaluators.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Tessellation/Evaluators/TessMemberServices.h"
#include "Tessellation/TessellationClasses.h"
#include "SystemFunctions/MachiningNatives.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Machining/ToolBoxFixtures.h"
#include "support/MacroHarness.h"
#include "Runtime/Ids.h"

namespace {

using toolbox_test::RawPaths;

// Compiles a one-function macro around MeasureMaxDist and runs it on entities created in a test
// database. The fixture registers the entity classes, a tool box factory for the rectangle type
// and the natives before it compiles. The tests reach the moves straight from that factory,
// through the output of a plan in a collection, or through the frags of a boundary collection. A
// null key and a type with no factory are covered too.
constexpr std::int32_t kRectangleType = 7105;
constexpr std::int32_t kPlanType = 5124;

// The toolpath of a rectangle 100 x 60 about (10, 20), owned by its tool box.
struct RectanglePaths {
  // The first point is repeated to close the loop; x runs from -40 to 60 and y from -10 to 50,
  // which puts the centre at (10, 20).
  RectanglePaths() { paths.AddChain({{-40, -10, 0}, {60, -10, 0}, {60, 50, 0}, {-40, 50, 0}, {-40, -10, 0}}); }
  RawPaths paths;
};
// RectanglePaths must stay the first base: bases are constructed in the order listed, and the
// ToolBoxSetRaw constructor is handed a view and cursors of paths, which has to be filled by then.
struct RectangleToolBox : RectanglePaths, ToolBoxSetRaw {
  RectangleToolBox() : ToolBoxSetRaw(paths.store.View(), paths.Cursors(), -1.0, true, false, true) {}
};

class MeasureMaxDistTest : public MacroTest {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterEntityClass(kRectangleType, [](std::int32_t t) -> CEntityBase* { return new testing_support::CKindEntity(t); });
    RegisterEntityClass(kPlanType, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
    // The factory ignores the database and the key, so every entity of this type measures as the
    // same rectangle.
    RegisterToolBoxEvaluator(kRectangleType, [](CEntityDatabase*, CEntityKey) -> std::unique_ptr<ToolBoxSet> {
      return std::make_unique<RectangleToolBox>();
    });
    InstallMachiningNatives();
    MacroTest::SetUp();
    program_.reset();
    ASSERT_TRUE(Compile("real far(entity k, real x, real y) { return MeasureMaxDist(k, x, y); }")) << Log();
    program_ = std::make_unique<CMacroProgram>(*environment_, database_.get(), 0);
  }
  // The factory is registered outside the fixture object, so it is replaced by null here to keep
  // the rectangle from reaching later tests.
  void TearDown() override {
    RegisterToolBoxEvaluator(kRectangleType, nullptr);
    MacroTest::TearDown();
  }
  CEntityKey Make(std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(database_->CreateEntity(type, key));
    return key;
  }
  double Far(CEntityKey key, double x, double y) {
    CMacroList k(CMacroType::Entity, false), mx(CMacroType::Real, false), my(CMacroType::Real, false);
    k.AddEntity(key.Value());
    mx.AddReal(x);
    my.AddReal(y);
    CMacroList result(CMacroType::Real, false);
    EXPECT_TRUE(Program().CallFunction(u"far", &result, {&k, &mx, &my})) << Log();
    return result.GetReal(0);
  }
  testing_support::TestDatabase database_;
};

TEST_F(MeasureMaxDistTest, HalfDiagonalFromTheRectanglesCentre) {
  const CEntityKey rectangle = Make(kRectangleType);
  // Each corner lies 50 away in x and 30 in y, so the result is sqrt(2500 + 900), about 58.31.
  // From a corner, the opposite one is 100 and 60 away, about 116.62.
  EXPECT_DOUBLE_EQ(Far(rectangle, 10, 20), std::hypot(50.0, 30.0));
  EXPECT_DOUBLE_EQ(Far(rectangle, -40, -10), std::hypot(100.0, 60.0));
  // A null key yields 0 and lets the macro finish, unlike an entity whose type has no factory.
  EXPECT_EQ(Far(CEntityKey(), 0, 0), 0.0);
}

TEST_F(MeasureMaxDistTest, PlanCollectionsStandForTheFirstOutputsOfTheirPlans) {
  const CEntityKey rectangle = Make(kRectangleType), plan = Make(kPlanType), plans = Make(CollectionType::Plan);
  {
    CEntityHolderW<CPlanBase> p(database_.get(), plan, true);
    p->AddExistingOutput(ParameterId::Surfaces, rectangle);
  }
  {
    // The collection holds the key of the plan, not of the rectangle, so the distance has to be
    // found through the plan's output.
    CEntityHolderW<CPlanCollection> c(database_.get(), plans, true);
    c->AddAll(EntityList(false, {plan}));
  }
  EXPECT_DOUBLE_EQ(Far(plans, 10, 20), std::hypot(50.0, 30.0));
}

// A boundary collection of one frag over the single move (3, 4) to (0, 0).
TEST_F(MeasureMaxDistTest, BoundaryCollectionIsMeasuredThroughItsFrags) {
  RegisterTessellationEntityClasses();
  RegisterToolpathClasses();
  InstallTessMemberServices();
  InstallToolpathMemberServices();
  MsArray store;
  store.Append(CVector3f(3, 4, 0));
  store.Append(CVector3f(0, 0, 0));
  GridC polyline(25);
  polyline.Append(GridVal::Make(0));
  polyline.Append(GridVal::Make(1));
  const CGridCView view = polyline.View();
  CEntityKey toolpathKey;
  EntityList frags(false);
  {
    // toolpathKey is still null here; creating the toolpath fills it, and the block below uses it
    // to reopen the toolpath for reading.
    CEntityHolderW<CTessToolpath> toolpath(database_.get(), toolpathKey, ToolpathType::Boundary);
    SetToolpathGeometry(*toolpath.get(), store.View(), &view, 1, CEntityKey());
  }
  {
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database_.get(), toolpathKey, true);
    CreateFrags(*toolpath.get(), frags, false, false);
  }
  const CEntityKey boundary = Make(CollectionType::Boundary);
  {
    CEntityHolderW<CTessBoundaryCollection> collection(database_.get(), boundary, true);
    collection->AddAll(frags);
  }
  // The start (3, 4) is sqrt(9 + 16) = 5 away and the end coincides with the query point, so the
  // start decides.
  EXPECT_DOUBLE_EQ(Far(boundary, 0, 0), 5.0);
}

TEST_F(MeasureMaxDistTest, TypeWithoutToolBoxEndsTheMacro) {
  const CEntityKey other = Make(testing_support::kSampleType);
  CMacroList k(CMacroType::Entity, false), mx(CMacroType::Real, false), my(CMacroType::Real, false);
  k.AddEntity(other.Value());
  mx.AddReal(0);
  my.AddReal(0);
  CMacroList result(CMacroType::Real, false);
  EXPECT_THROW(static_cast<void>(Program().CallFunction(u"far", &result, {&k, &mx, &my})), CMacroRuntimeException);
  EXPECT_TRUE(Logged("Cannot create an evaluator for unknown entity type 7001.")) << Log();
}

}  // namespace
