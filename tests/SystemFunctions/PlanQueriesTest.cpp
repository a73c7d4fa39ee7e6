#include "SystemFunctionTestSupport.h"

#include "Database/DatabaseTestSupport.h"
#include "Database/CollectionRegistration.h"
#include "Database/EntityCollection.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "PlanFramework/PlanBase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kLinkedPlanType = 5141;

class CLinkedPlan : public CPlanBase {
public:
  explicit CLinkedPlan(std::int32_t type) : CPlanBase(type) {
    AddInput(ParameterId::ConstraintBoundaries, 0, 11);
    AddInput(ParameterId::SourcePlan, 1, 12);
    AddExistingOutput(ParameterId::Surfaces, 21);
  }
};

class PlanQueryTest : public SystemFunctionTest {
protected:
  void SetUp() override {
    RegisterEntityClass(kLinkedPlanType, [](std::int32_t t) -> CEntityBase* { return new CLinkedPlan(t); });
    SystemFunctionTest::SetUp();
    EXPECT_TRUE(database_->CreateEntity(kLinkedPlanType, plan_));
    ASSERT_TRUE(CompileOn("entity inputOf(entity p, int i) { return GetPlanInput(p, i); } "
                          "entity inputAt(entity p, int i) { return GetPlanInputByIndex(p, i); } "
                          "entity outputOf(entity p, int i) { return GetPlanOutput(p, i); } "
                          "entity outputAt(entity p, int i) { return GetPlanOutputByIndex(p, i); } "
                          "int type(entity p) { return PlanTypeNumber(p); }", database_.get())) << Log();
  }
  std::string Query(const char16_t* function, CEntityKey plan, int index) {
    CMacroList key(CMacroType::Entity, false), number(CMacroType::Int, false), result(CMacroType::Entity, false);
    key.AddEntity(plan.Value());
    number.AddInt(index);
    EXPECT_TRUE(Program().CallFunction(function, &result, {&key, &number})) << Log();
    return Render(result);
  }

  testing_support::TestDatabase database_;
  CEntityKey plan_;
};

TEST_F(PlanQueryTest, InputsAndOutputsByIdAndPosition) {
  struct Case {
    const char16_t* function;
    int index;
    const char* key;
  };
  const Case cases[] = {{u"inputOf", ToInt(ParameterId::SourcePlan), "12"},   {u"inputOf", 7000, "0"},      {u"inputAt", 0, "11"}, {u"inputAt", 1, "12"},
                        {u"inputAt", 2, "0"},             {u"inputAt", -1, "0"},      {u"outputOf", ToInt(ParameterId::Surfaces), "21"},
                        {u"outputOf", ToInt(ParameterId::ConstraintBoundaries), "0"},    {u"outputAt", 0, "21"},     {u"outputAt", 1, "0"}};
  for (const Case& c : cases) EXPECT_EQ(Query(c.function, plan_, c.index), c.key) << CString(c.function).ToUtf8() << c.index;
}

TEST_F(PlanQueryTest, NullPlanKeys) {
  EXPECT_EQ(Query(u"outputAt", CEntityKey(), 0), "0");
  CMacroList key(CMacroType::Entity, false), number(CMacroType::Int, false), result(CMacroType::Entity, false);
  key.AddEntity(0);
  number.AddInt(0);
  EXPECT_ANY_THROW(static_cast<void>(Program().CallFunction(u"outputOf", &result, {&key, &number})));
  EXPECT_ANY_THROW(static_cast<void>(Program().CallFunction(u"inputOf", &result, {&key, &number})));
}

TEST_F(PlanQueryTest, PlanTypeNumberNeedsAPlan) {
  CMacroList key(CMacroType::Entity, false), result(CMacroType::Int, false);
  key.AddEntity(plan_.Value());
  ASSERT_TRUE(Program().CallFunction(u"type", &result, {&key}));
  EXPECT_EQ(result.GetInt(0), kLinkedPlanType);
  CEntityKey other;
  ASSERT_TRUE(database_->CreateEntity(testing_support::kSampleType, other));
  CMacroList notPlan(CMacroType::Entity, false);
  notPlan.AddEntity(other.Value());
  EXPECT_ANY_THROW(static_cast<void>(Program().CallFunction(u"type", &result, {&notPlan})));
}

// A plan of plans answers for the first plan it collects; only load-toolpaths plans count.
TEST_F(PlanQueryTest, IsFromLoadToolpathsPlan) {
  constexpr std::int32_t kLoadToolpaths = 5214, kPlanOfPlans = 5175;
  RegisterCollectionClasses();
  for (std::int32_t type : {kLoadToolpaths, kPlanOfPlans})
    RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
  ASSERT_TRUE(CompileOn("bool fromLoad(entity p) { return IsFromLoadToolpathsPlan(p); }", database_.get())) << Log();
  const auto make = [&](std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(database_->CreateEntity(type, key));
    return key;
  };
  // A plan of plans collecting `members`.
  const auto collecting = [&](std::vector<CEntityKey> members) {
    const CEntityKey collection = make(CollectionType::Plan);
    {
      CEntityHolderW<CEntityCollection> c(database_.get(), collection, true);
      for (CEntityKey member : members) c->members.Add(member.Value());
    }
    const CEntityKey plan = make(kPlanOfPlans);
    CEntityHolderW<CPlanBase> p(database_.get(), plan, true);
    p->AddExistingOutput(ParameterId::Geometry, collection);
    return plan;
  };
  const CEntityKey load = make(kLoadToolpaths);
  struct Case {
    CEntityKey plan;
    bool expected;
  };
  const Case cases[] = {{CEntityKey(), false},          {load, true},
                        {plan_, false},                 {collecting({load, plan_}), true},
                        {collecting({plan_, load}), false}, {collecting({}), false}};
  for (const Case& c : cases) {
    CMacroList key(CMacroType::Entity, false), result(CMacroType::Bool, false);
    key.AddEntity(c.plan.Value());
    ASSERT_TRUE(Program().CallFunction(u"fromLoad", &result, {&key})) << c.plan.Value() << Log();
    EXPECT_EQ(result.GetBool(0), c.expected) << c.plan.Value();
  }
  // Without an output there is no collection to open.
  CMacroList key(CMacroType::Entity, false), result(CMacroType::Bool, false);
  key.AddEntity(make(kPlanOfPlans).Value());
  EXPECT_ANY_THROW(static_cast<void>(Program().CallFunction(u"fromLoad", &result, {&key})));
}

}  // namespace

TEST_F(PlanQueryTest, CollectionMembersAndExtents) {
  RegisterCollectionClasses();
  ASSERT_TRUE(CompileOn("entityList members(entity c) { return GetCollectionMembers(c); } "
                        "bool isEmpty(entity c) { return IsCollectionEmpty(c); } "
                        "pointList extents(entityList l) { return GetExtentsEx(l, 0, 0, 0); }", database_.get()))
      << Log();
  CEntityKey collection, tessellation;
  ASSERT_TRUE(database_->CreateEntity(CollectionType::Entity, collection));
  ASSERT_TRUE(database_->CreateEntity(CollectionType::Tess, tessellation));
  const auto call = [&](const char16_t* function, std::vector<CEntityKey> keys, int base) {
    CMacroList argument = EntityKeys(keys), result(base, false);
    EXPECT_TRUE(Program().CallFunction(function, &result, {&argument})) << Log();
    return result;
  };
  EXPECT_TRUE(call(u"isEmpty", {collection}, CMacroType::Bool).GetBool(0));
  {
    CEntityHolderW<CEntityCollection> c(database_.get(), collection, true);
    for (std::int32_t member : {7, 3, 5}) c->Add(member);
  }
  EXPECT_FALSE(call(u"isEmpty", {collection}, CMacroType::Bool).GetBool(0));
  const CMacroList members = call(u"members", {collection}, CMacroType::Entity);
  ASSERT_EQ(members.GetCount(), 3);
  EXPECT_EQ(members.GetEntity(0), 7);  // stored order
  EXPECT_EQ(members.GetEntity(2), 5);
  // Nothing to measure, whether no key or a tessellation without members, gives the origin twice.
  for (const std::vector<CEntityKey>& keys : {std::vector<CEntityKey>{}, std::vector<CEntityKey>{tessellation}}) {
    const CMacroList box = call(u"extents", keys, CMacroType::Point);
    ASSERT_EQ(box.GetCount(), 6);  // two points of three reals
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box.GetReal(i), 0.0);
  }
}
