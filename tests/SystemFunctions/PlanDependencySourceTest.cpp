// What the kernel's orderer learns about plans: which inputs, collection members and frame-window plans an
// entity depends on, and the instance numbers that order plans of one type.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/EntityCollection.h"
#include "Database/EntityOrderer.h"
#include "Plans/PlanTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "SystemFunctions/FrameWindowEntity.h"
#include "SystemFunctions/PlanDependencySource.h"

namespace {

using namespace plan_test;

// Plan types of different plan roles, a linking plan type outside the plan roles, and a plan role type that
// the test gives a class that is no plan.
constexpr std::int32_t kPassesType = 5143, kLinkingType = 5148, kBoundaryType = 5130, kGridLinkingType = 5147;
constexpr ParameterId kInputIds[] = {ParameterId::ArchiverBlockingPlans,
                                     ParameterId::Geometry,
                                     ParameterId::Entities,
                                     ParameterId::SourcePlan,
                                     ParameterId::ConstraintBoundaries,
                                     ParameterId::CollectionOfPlansIn,
                                     ParameterId::CollectionOfPlansOut,
                                     ParameterId::FileName};

// A plan with as many entity inputs as a test needs, filled in order.
class CInputsPlan : public CPlanBase {
public:
  explicit CInputsPlan(std::int32_t type) : CPlanBase(type) {
    for (ParameterId id : kInputIds) AddInput(id, PlanLinkKind::Dependency);
  }
};

std::vector<CEntityKey> Keys(const EntityList& list) { return {list.begin(), list.end()}; }

class PlanDependencySourceTest : public PlanDatabaseTest {
protected:
  PlanDependencySourceTest() {
    RegisterCollectionClasses();
    testing_support::RegisterSampleEntity();
    for (std::int32_t type : {kBarePlanType, kPassesType, kLinkingType, kBoundaryType, kGridLinkingType})
      RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CInputsPlan(t); });
    RegisterEntityClass(ToInt(MessageId::NotAPlanType),
                        [](std::int32_t t) -> CEntityBase* { return new testing_support::CKindEntity(t); });
  }

  CEntityKey MakePlan(std::int32_t type, std::initializer_list<CEntityKey> inputs, const CString& instance = u"0") {
    const CEntityKey key = Create(type);
    Edit(key, [&](CPlanBase& plan) {
      std::size_t at = 0;
      for (CEntityKey input : inputs) plan.SetInputKey(kInputIds[at++], input);
      plan.SetDefaultExpression(ParameterId::PlanInstance, instance);
    });
    return key;
  }

  CEntityKey MakeCollection(std::int32_t type, const EntityList& members) {
    const CEntityKey key = Create(type);
    CDtbObjectPtrW<CEntityCollection> collection(db.AcquireEntity(key, AccessMode::Write, true));
    collection->AddAll(members);
    return key;
  }

  CEntityKey MakeFrameWindow(const EntityList& plans) {
    const CEntityKey key = Create(CFrameWindowEntity::kTypeNumber);
    CDtbObjectPtrW<CFrameWindowEntity> window(db.AcquireEntity(key, AccessMode::Write, true));
    window->SetPlanLists(plans, EntityList());
    return key;
  }

  std::vector<CEntityKey> Ordered(const EntityList& keys) {
    std::vector<CEntityKey> out;
    CEntityOrderer(db).OrderByDependencies(keys, IntList(), out);
    return out;
  }

  CPlanDependencySource source;
};

TEST_F(PlanDependencySourceTest, DependenciesOfEachKindOfEntity) {
  const CEntityKey geometry = Create(testing_support::kSampleType);
  const CEntityKey passes = MakePlan(kPassesType, {});
  const CEntityKey gridLinking = MakePlan(kGridLinkingType, {passes});
  const CEntityKey entities = MakeCollection(CollectionType::Entity, EntityList(false, {passes}));
  const CEntityKey missing(9999);
  const CEntityKey plans = MakeCollection(CollectionType::Plan, EntityList(false, {geometry, passes, missing}));
  const CEntityKey linking =
      MakePlan(kLinkingType, {passes, geometry, plans, CEntityKey(), passes, gridLinking, entities, missing});
  const CEntityKey sortedWindow = MakeFrameWindow(EntityList(true, {passes, linking}));
  const CEntityKey unsortedWindow = MakeFrameWindow(EntityList(false, {linking, passes, linking}));

  struct Case {
    const char* name;
    CEntityKey key;
    std::vector<CEntityKey> dependencies;
    bool sorted;
  };
  const Case cases[] = {
      // Only plans and plan collections among the inputs, in input order with repeats.
      {"plan", linking, {passes, plans, passes}, false},
      {"plan without inputs", passes, {}, false},
      // A plan collection's members are all dependencies, whatever they are.
      {"plan collection", plans, {geometry, passes, missing}, false},
      {"sorted frame window", sortedWindow, {passes, linking}, true},
      {"unsorted frame window", unsortedWindow, {linking, passes, linking}, false},
      {"linking type outside the plan roles", gridLinking, {}, false},
      {"entity collection", entities, {}, false},
      {"geometry", geometry, {}, false},
      {"key not in the store", missing, {}, false},
      {"null key", CEntityKey(), {}, false},
  };
  for (const Case& c : cases) {
    const EntityList dependencies = source.GetDependencies(db, c.key);
    EXPECT_EQ(Keys(dependencies), c.dependencies) << c.name;
    EXPECT_EQ(dependencies.IsSorted(), c.sorted) << c.name;
  }
}

TEST_F(PlanDependencySourceTest, SequenceValues) {
  struct Case {
    const char* instance;
    int value;
  };
  // Literals with white space are read as they are; anything else is the evaluated parameter, and what gives
  // no integer counts as the parameter's default 0.
  const Case cases[] = {{"  7 ", 7}, {"\t-12\r\n", -12}, {"3+4", 7}, {"7 7", 0}, {"garbage", 0}, {"", 0}, {"2147483648", 0}};
  for (const Case& c : cases) {
    const CEntityKey plan = MakePlan(kBarePlanType, {}, CString::FromUtf8(c.instance));
    EXPECT_EQ(source.GetSequenceValue(db, plan), c.value) << '"' << c.instance << '"';
  }
  // Entities that are no plans, a linking type outside the plan roles among them, go by their key number.
  for (const CEntityKey key : {Create(testing_support::kSampleType), MakePlan(kGridLinkingType, {}, u"5"),
                               MakeCollection(CollectionType::Plan, EntityList()), CEntityKey(4321)})
    EXPECT_EQ(source.GetSequenceValue(db, key), key.Value());
}

TEST_F(PlanDependencySourceTest, PlanTypeWithAnotherClassIsTheTypedReferenceError) {
  const CEntityKey impostor = Create(ToInt(MessageId::NotAPlanType));
  for (const bool sequence : {false, true}) {
    try {
      if (sequence)
        source.GetSequenceValue(db, impostor);
      else
        source.GetDependencies(db, impostor);
      ADD_FAILURE() << "opened as a plan";
    } catch (const CExceptionSourceLocation& e) {
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::RecordNotOfTheExpectedType));
    }
  }
}

TEST_F(PlanDependencySourceTest, KernelOrdererPutsPlansAfterTheirInputsAndByInstance) {
  // Instances falling as the keys rise, so that key order alone would give the reverse.
  const CEntityKey first = MakePlan(kBarePlanType, {}, u" 9");
  const CEntityKey second = MakePlan(kBarePlanType, {}, u"3+4");
  const CEntityKey third = MakePlan(kBarePlanType, {}, u"garbage");
  const CEntityKey linking = MakePlan(kLinkingType, {first});
  const CEntityKey plans = MakeCollection(CollectionType::Plan, EntityList(false, {linking}));
  const CEntityKey boundary = MakePlan(kBoundaryType, {plans});
  const CEntityKey window = MakeFrameWindow(EntityList(false, {boundary, second}));
  const std::vector<CEntityKey> out = Ordered(EntityList(false, {third, window}));
  const auto position = [&](CEntityKey key) { return std::find(out.begin(), out.end(), key) - out.begin(); };
  ASSERT_EQ(out.size(), 7u);
  EXPECT_LT(position(third), position(second));
  EXPECT_LT(position(second), position(first));
  EXPECT_LT(position(first), position(linking));
  EXPECT_LT(position(linking), position(plans));
  EXPECT_LT(position(plans), position(boundary));
  EXPECT_LT(position(boundary), position(window));
  EXPECT_LT(position(second), position(window));
}

TEST_F(PlanDependencySourceTest, DependencyCycleEndsWithEveryKeyOnce) {
  // A plan that is its own input, and a ring through a plan input, a plan collection and a frame window.
  const CEntityKey selfish = Create(kPassesType);
  Edit(selfish, [&](CPlanBase& plan) { plan.SetInputKey(kInputIds[0], selfish); });
  const CEntityKey ringPlan = Create(kLinkingType);
  const CEntityKey window = MakeFrameWindow(EntityList(false, {ringPlan}));
  const CEntityKey collection = MakeCollection(CollectionType::Plan, EntityList(false, {window}));
  Edit(ringPlan, [&](CPlanBase& plan) { plan.SetInputKey(kInputIds[0], collection); });

  std::vector<CEntityKey> out = Ordered(EntityList(false, {selfish, ringPlan, window}));
  std::sort(out.begin(), out.end());
  std::vector<CEntityKey> expected{selfish, ringPlan, window, collection};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(out, expected);
}

}  // namespace
