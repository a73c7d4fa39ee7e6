// Entities that macros make from their own values: collections, boundary collections in a rotary frame and
// frame windows, each made whole, marked changed and answered by its key.

#include "SystemFunctionTestSupport.h"

#include <cmath>
#include <numbers>

#include "Database/CollectionTestSupport.h"
#include "Database/TessBoundaryCollection.h"
#include "Geometry/RotaryAngles.h"
#include "PlanFramework/PlanBase.h"
#include "Geometry/GridVal.h"
#include "SystemFunctions/FrameWindowEntity.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/TessellationClasses.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

using namespace collection_testing;

// The macro texts below spell this number out as "5141", so both have to change together.
constexpr std::int32_t kPlanType = 5141;
// Macros pass angles in degrees, while the stored frames compared below are in radians.
constexpr double kDegree = std::numbers::pi / 180.0;

// Gives each test a database holding one plan and one points entity, and compiles one-line macros
// against it. Create goes through the macro language to make an entity, and Members reads back
// what was stored.
class CollectionsTest : public SystemFunctionTest, public CollectionTestBase {
protected:
  void SetUp() override {
    // The type has to be registered before Make asks the database for it; a bare CPlanBase is
    // enough, since these tests only need an entity that counts as a plan.
    RegisterEntityClass(kPlanType, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
    RegisterTessellationEntityClasses();
    SystemFunctionTest::SetUp();
    // The plan is made before the points, so its key sorts first; the frame window test relies on
    // that order.
    plan_ = Make(kPlanType);
    other_ = MakePoints(*database, {{0, 0, 0}});
  }

  // A failed creation is reported but does not stop the test; the caller then gets the key as
  // CreateEntity left it.
  CEntityKey Make(std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(database->CreateEntity(type, key));
    return key;
  }

  // Compiles "entity f(entityList k) { return BODY; }" and calls it with `keys`; the key it answers.
  CEntityKey Create(const std::string& body, const std::vector<CEntityKey>& keys) {
    EXPECT_TRUE(Recompile("entity f(entityList k) { return " + body + "; }", database.get())) << Log();
    CMacroList list = EntityKeys(keys), result(CMacroType::Entity, false);
    EXPECT_TRUE(Program().CallFunction(u"f", &result, {&list})) << body << "\n" << Log();
    EXPECT_EQ(result.GetCount(), 1) << body;
    // A result without exactly one value gives a default key, so a failed call is reported above
    // without reading an entry that is not there.
    return result.GetCount() == 1 ? CEntityKey(result.GetEntity(0)) : CEntityKey();
  }

  // The keys are copied out in stored order, so the answer stays usable after the typed pointer
  // has gone.
  std::vector<CEntityKey> Members(CEntityKey collection) {
    const CTypedDtbObjectPtrR<CEntityCollection> c(database.get(), collection, true);
    return {c->members.begin(), c->members.end()};
  }

  CEntityKey plan_, other_;
};

// Only the first key decides: a plan in second place still gives an Entity collection, and no
// members at all gives one too.
TEST_F(CollectionsTest, CollectionTypeFollowsTheFirstMember) {
  struct Case {
    std::vector<CEntityKey> members;
    std::int32_t type;
  };
  const Case cases[] = {
      {{}, CollectionType::Entity},
      {{other_}, CollectionType::Entity},
      {{other_, plan_}, CollectionType::Entity},
      // Later keys need not be plans; repeats and order are kept.
      {{plan_, other_, plan_}, CollectionType::Plan},
  };
  for (const Case& c : cases) {
    const CEntityKey key = Create("CreateCollection(k)", c.members);
    // The four cases hold 0, 1, 2 and 3 members, so the count in the message is enough to tell
    // which one failed.
    EXPECT_EQ(database->GetEntityTypeNumber(key), c.type) << c.members.size();
    EXPECT_EQ(Members(key), c.members);
  }
}

// The type given wins over what the members would suggest: points entities go into a boundary
// collection unchecked, and the repeated key is kept.
TEST_F(CollectionsTest, CollectionOfAGivenType) {
  const CEntityKey boundaries = Create("CreateCollectionEx(k, 5103)", {other_, other_});
  EXPECT_EQ(database->GetEntityTypeNumber(boundaries), CollectionType::Boundary);
  EXPECT_EQ(Members(boundaries), (std::vector<CEntityKey>{other_, other_}));
}

TEST_F(CollectionsTest, CollectionOfATypeThatIsNoCollectionFails) {
  struct Case {
    const char* type;
    int error;
  };
  // 8026: made but not a collection (it stays in the database); 8007: a retired type the factory no longer makes.
  const Case cases[] = {{"5141", 8026}, {"5050", 8007}};
  for (const Case& c : cases) {
    // The member list is empty, so the failure can only come from the type number.
    ASSERT_TRUE(Recompile(std::string("entity f() { return CreateCollectionEx([e: ], ") + c.type + "); }", database.get())) << Log();
    CMacroList result(CMacroType::Entity, false);
    EXPECT_EQ(ArchiveErrorOf([&] { static_cast<void>(Program().CallFunction(u"f", &result)); }), c.error) << c.type;
  }
  // Two plans are expected: the one from SetUp and the one the 5141 call made before failing with
  // 8026. The 5050 call adds none.
  EntityList plans;
  database->GetKeysOfType(plans, kPlanType);
  EXPECT_EQ(plans.GetCount(), 2);
}

// Checks that the angles reach the tool data in radians while the rest of that data keeps its
// unset values; 10 degrees, for example, is stored as about 0.1745.
TEST_F(CollectionsTest, BoundaryCollectionsCarryTheirFrameInRadians) {
  struct Case {
    const char* call;
    CRotationAngles frame;
  };
  const Case cases[] = {
      // A and B of a head: the third angle follows from them.
      {"Create2DBoundaryCollection(90, 0, k)", RotationAnglesFromHeadAngles(90 * kDegree, 0, 0)},
      {"Create2DBoundaryCollection(30, 45, k)", RotationAnglesFromHeadAngles(30 * kDegree, 45 * kDegree, 0)},
      {"Create2DBoundaryCollection(0, 0, k)", CRotationAngles(0, 0, 0)},
      // Three angles are stored as given.
      {"Create2DBoundaryCollectionEx(10, 20, 30, k)", CRotationAngles(10 * kDegree, 20 * kDegree, 30 * kDegree)},
  };
  for (const Case& c : cases) {
    const CEntityKey key = Create(c.call, {other_});
    const CTypedDtbObjectPtrR<CTessBoundaryCollection> collection(database.get(), key, true);
    EXPECT_EQ(collection->members.GetCount(), 1) << c.call;
    const CToolpathToolData& tool = collection->toolData;
    // The tool still counts as unset although its rotation angles may be filled in, so IsUnset
    // cannot be used to tell whether a frame was given.
    EXPECT_TRUE(tool.IsUnset()) << c.call;
    EXPECT_EQ(tool.cutterDiameter, -1.0) << c.call;
    EXPECT_EQ(tool.shankStep, kUnsetShankStep) << c.call;
    // The tolerance leaves room for rounding in the degree conversion and the trigonometry, which
    // exact equality would not.
    EXPECT_NEAR(tool.rotationA, c.frame.a, 1e-12) << c.call;
    EXPECT_NEAR(tool.rotationB, c.frame.b, 1e-12) << c.call;
    EXPECT_NEAR(tool.rotationC, c.frame.c, 1e-12) << c.call;
  }
}

TEST_F(CollectionsTest, FrameWindowHoldsThePlansTwice) {
  // CreateFrameWindow is given a set, so the macro first gathers the list into one.
  ASSERT_TRUE(Recompile("entity f(entityList k) { entitySet s; s += k; return CreateFrameWindow(s); }", database.get())) << Log();
  // The keys go in as points, then plan, and are expected back as plan, then points, which shows
  // that the window's lists are in key order and not in the order given.
  CMacroList keys = EntityKeys({other_, plan_}), result(CMacroType::Entity, false);
  ASSERT_TRUE(Program().CallFunction(u"f", &result, {&keys})) << Log();
  const CEntityKey key(result.GetEntity(0));
  EXPECT_EQ(database->GetEntityTypeNumber(key), CFrameWindowEntity::kTypeNumber);
  const CTypedDtbObjectPtrR<CFrameWindowEntity> window(database.get(), key, true);
  EXPECT_EQ(window->GetValue(), 2);
  // Both lists must hold the full set, so a change that fills only one of them fails here.
  for (const EntityList* plans : {&window->GetPlans(), &window->GetSecondPlans()}) {
    EXPECT_TRUE(plans->IsSorted());
    EXPECT_EQ(std::vector<CEntityKey>(plans->begin(), plans->end()), (std::vector<CEntityKey>{plan_, other_}));
  }
}

// In each call one single-value argument is an empty list: the type in the first, the second angle
// in the next and the third angle in the last. The empty key list is not what is refused, since a
// collection without members is allowed.
TEST_F(CollectionsTest, SingletsWithoutAValueAreRefused) {
  program_ = std::make_unique<CMacroProgram>(*environment_, database.get(), 0);
  CMacroList keys(CMacroType::Entity, false), none(CMacroType::Real, false), type(CMacroType::Int, false);
  CMacroList angle(CMacroType::Real, false);
  angle.AddReal(0);
  ExpectCallRefused(u"CreateCollectionEx", CMacroType::Entity, {&keys, &type});
  ExpectCallRefused(u"Create2DBoundaryCollection", CMacroType::Entity, {&angle, &none, &keys});
  ExpectCallRefused(u"Create2DBoundaryCollectionEx", CMacroType::Entity, {&angle, &angle, &none, &keys});
  EntityList made;
  // Looks for boundary collections left behind, as a refusal has to come before anything is
  // stored.
  database->GetKeysOfType(made, CollectionType::Boundary);
  EXPECT_EQ(made.GetCount(), 0);
}

// Cuts nothing for real: remembers the boundary it was given and answers two frags of its own.
class CBoundaryCutter : public CStandInServices {
public:
  bool MakesFragments() const override { return true; }
  // The method is const, so what it records goes into mutable members. Points and words are
  // replaced on each call, while made keeps growing.
  void CreateFragments(CEntityDatabase& database, CEntityKey key, bool, EntityList& fragments) const override {
    const CTypedDtbObjectPtrR<CTessBoundary> boundary(&database, key, true);
    points.clear();
    for (int i = 0; i < boundary->points.Count(); ++i) points.push_back(boundary->points.Get(i));
    CGridCCursor cursor(boundary->polylines.at(0).View());
    words.clear();
    for (int p = 0; p < cursor.Count(); ++p) words.push_back(cursor.GetVertex(p));
    closed = boundary->polylines.at(0).closed;
    perpendicular = boundary->IsPerpendicular();
    for (int i = 0; i < 2; ++i) {
      CEntityKey frag;
      // A failed ASSERT leaves only this method, not the test that led to it, so the test checks
      // the number of frags again.
      ASSERT_TRUE(database.CreateEntity(kFragmentType, frag));
      fragments.Append(frag);
      made.push_back(frag);
    }
  }
  mutable std::vector<CVector3f> points;
  mutable std::vector<CGridVal> words;
  mutable bool closed = false, perpendicular = false;
  mutable std::vector<CEntityKey> made;
};

TEST_F(CollectionsTest, BoundaryFromPointsIsAnsweredByItsFrags) {
  // The test keeps its own shared pointer, so it can read what the cutter recorded after the macro
  // has run.
  const auto cutter = std::make_shared<CBoundaryCutter>();
  SetCollectionMemberServices(cutter);
  // Kind 1 is stored as a plain vertex; a marker and a centre kind stay.
  const std::string grid = "[i: " + std::to_string(GridVal::Make(0, 1)) + ", " + std::to_string(GridVal::Make(1, 0, 2)) +
                           ", " + std::to_string(GridVal::Make(2, GridVal::kClockwiseCentre)) + ", 3, 0]";
  ASSERT_TRUE(Recompile("entityList f() { return Create2DBoundary([r: 0, 0, 10, 0, 10, 10, 0, 10], " + grid + ", false); }",
                        database.get()))
      << Log();
  CMacroList result(CMacroType::Entity, false);
  ASSERT_TRUE(Program().CallFunction(u"f", &result)) << Log();
  // This has to be an ASSERT, because the next lines read entries 0 and 1.
  ASSERT_EQ(result.GetCount(), 2);
  EXPECT_EQ(CEntityKey(result.GetEntity(0)), cutter->made.at(0));
  EXPECT_EQ(CEntityKey(result.GetEntity(1)), cutter->made.at(1));
  EXPECT_FALSE(cutter->perpendicular);
  // The last vertex repeats the first point: the polyline is closed over four stored points.
  EXPECT_TRUE(cutter->closed);
  // The eight reals are x and y pairs, giving four points with z at 0.
  EXPECT_EQ(cutter->points, (std::vector<CVector3f>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
  // All five grid words stay, including the closing one that names point 0 again, though only four
  // points are stored.
  ASSERT_EQ(cutter->words.size(), 5u);
  EXPECT_EQ(GridVal::Kind(cutter->words[0]), 0);
  EXPECT_EQ(GridVal::Marker(cutter->words[1]), 2);
  EXPECT_EQ(GridVal::Kind(cutter->words[2]), GridVal::kClockwiseCentre);
  // Puts the fixture's own services back, so that later work does not reach this cutter.
  SetCollectionMemberServices(services);
}

// Two points are given, so the valid indices are 0 and 1, and the third vertex names point 2.
TEST_F(CollectionsTest, BoundaryVertexThatNamesNoPointIsRefused) {
  SetCollectionMemberServices(std::make_shared<CBoundaryCutter>());
  ASSERT_TRUE(Recompile("entityList f() { return Create2DBoundary([r: 0, 0, 10, 0], [i: 0, 1, 2], true); }", database.get()))
      << Log();
  CMacroList result(CMacroType::Entity, false);
  EXPECT_THROW(static_cast<void>(Program().CallFunction(u"f", &result)), CMacroRuntimeException);
  EntityList made;
  // The exception alone is not enough: a refused call must also leave no boundary entity in the
  // database.
  database->GetKeysOfType(made, CTessBoundary::kTypeNumber);
  EXPECT_EQ(made.GetCount(), 0);
  SetCollectionMemberServices(services);
}

}  // namespace
