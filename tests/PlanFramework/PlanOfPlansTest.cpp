// Plans of plans: their members are their dependencies and their own keys, nesting included, cycles refused.

#include <gtest/gtest.h>

#include "tests/Plans/MemoryArchive.h"
#include "PlanFramework/PlanOfPlans.h"
#include "tests/Plans/PlanTestSupport.h"

namespace {

using namespace plan_test;

class PlanOfPlansTest : public PlanDatabaseTest {
protected:
  template <class Action>
  void WithPlan(CEntityKey key, Action action) {
    CEntityHolderR<CPlanBase> plan(&db, key, true);
    action(*plan);
  }
};

TEST_F(PlanOfPlansTest, MembersAreDependenciesAndNestedOwnKeys) {
  const CEntityKey a = Create(kBarePlanType), b = Create(kBarePlanType), c = Create(kBarePlanType);
  const CEntityKey inner = Group({c, b});
  const CEntityKey outer = Group({a, inner});
  WithPlan(outer, [&](const CPlanBase& plan) {
    EntityList unsorted;
    plan.CollectInputs(unsorted);
    EXPECT_EQ(unsorted.Elements(), (std::vector<CEntityKey>{a, inner}));
    EntityList own;
    plan.AddOwnKey(own);
    EXPECT_EQ(own.Elements(), (std::vector<CEntityKey>{a, c, b}));
  });
  WithPlan(inner, [&](const CPlanBase& plan) {
    EntityList sorted(true);
    sorted.Add(c);
    plan.CollectInputs(sorted);
    EXPECT_EQ(sorted.Elements(), (std::vector<CEntityKey>{std::min(b, c), std::max(b, c)}));
  });
  const CEntityKey empty = Group({});
  WithPlan(empty, [&](const CPlanBase& plan) {
    EntityList none;
    plan.CollectInputs(none);
    EXPECT_TRUE(none.IsEmpty());
  });
}

TEST_F(PlanOfPlansTest, APlanOfPlansContainingItselfIsRefused) {
  const CEntityKey a = Create(kBarePlanType);
  const CEntityKey group = Group({a});
  CEntityKey collection;
  WithPlan(group, [&](const CPlanBase& plan) { collection = plan.GetInputKey(ParameterId::CollectionOfPlansIn); });
  Edit<CEntityBase>(collection, [&](CEntityBase& entity) { dynamic_cast<CPlanCollection&>(entity).members.Add(group); });
  WithPlan(group, [&](const CPlanBase& plan) {
    EntityList own;
    try {
      plan.AddOwnKey(own);
      ADD_FAILURE() << "no error";
    } catch (const CExceptionSourceLocation& error) {
      EXPECT_EQ(error.MessageId(), 8017);
    }
  });
}

// A record of class version 1 names a plain entity collection: reading it moves the members into a new plan
// collection that input and output both name, and leaves the old collection as it was.
TEST_F(PlanOfPlansTest, AVersionOneRecordMovesItsMembersIntoANewPlanCollection) {
  const CEntityKey a = Create(kBarePlanType), b = Create(kBarePlanType);
  const CEntityKey old = Create(CollectionType::Entity);
  Edit<CEntityBase>(old, [&](CEntityBase& entity) {
    dynamic_cast<CEntityCollection&>(entity).members.Add(b);
    dynamic_cast<CEntityCollection&>(entity).members.Add(a);
  });
  const CEntityKey plan = Create(CPlanOfPlans::kTypeNumber);
  Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::CollectionOfPlansIn, old); });
  // The output is declared too, so that the record carries one to be moved as well; the plan of plans' output
  // does not depend on the evaluator, a bare plan's serves.
  const CEntityKey helper = Create(kBarePlanType);
  EvaPlan helperEvaluator(&db, helper);
  Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helperEvaluator)); });
  MemoryEntityArchive written(&db);
  WithPlan(plan, [&](const CPlanBase& p) {
    ASSERT_TRUE(p.HasOutput(ParameterId::CollectionOfPlansOut));
    p.Write(written);
  });
  // The class version leads the record as a little-endian int32.
  ASSERT_GE(written.bytes.size(), 4u);
  ASSERT_EQ(std::vector<std::uint8_t>(written.bytes.begin(), written.bytes.begin() + 4),
            (std::vector<std::uint8_t>{2, 0, 0, 0}));
  std::vector<std::uint8_t> versionOne = written.bytes;
  versionOne[0] = 1;

  MemoryEntityArchive reader(versionOne, &db);
  CPlanOfPlans read;
  read.Read(reader);
  EXPECT_TRUE(reader.AtEnd());
  const CEntityKey moved = read.GetInputKey(ParameterId::CollectionOfPlansIn);
  ASSERT_FALSE(moved.IsNull());
  EXPECT_NE(moved, old);
  EXPECT_EQ(read.GetOutputKey(ParameterId::CollectionOfPlansOut), moved);
  EXPECT_EQ(db.GetEntityTypeNumber(moved), CPlanCollection::kTypeNumber);
  EXPECT_TRUE(db.IsEntityChanged(moved));
  {
    const CEntityHolderR<CPlanCollection> collection(&db, moved, true);
    EXPECT_EQ(collection->members.Elements(), (std::vector<CEntityKey>{b, a}));
  }
  const CEntityHolderR<CEntityCollection> unchanged(&db, old, true);
  EXPECT_EQ(unchanged->members.Elements(), (std::vector<CEntityKey>{b, a}));
}

TEST_F(PlanOfPlansTest, NullCollectionAndRecord) {
  const CEntityKey plan = Create(CPlanOfPlans::kTypeNumber);
  WithPlan(plan, [&](const CPlanBase& p) {
    EntityList keys;
    try {
      p.CollectInputs(keys);
      ADD_FAILURE() << "no error";
    } catch (const CExceptionSourceLocation& error) {
      EXPECT_EQ(error.MessageId(), 8018);
    }
    EXPECT_EQ(p.FindParameter(ParameterId::SuppressFail).defaultExpression, CString(u"false"));
    PlanMemoryArchive archive;
    p.Write(archive);
    archive.data[0] = 3;
    archive.StartReading();
    CPlanOfPlans read;
    EXPECT_THROW(read.Read(archive), CEntityArchiveException);
  });
  EvaPlanOfPlans evaluator(&db, plan);
  EXPECT_TRUE(evaluator.Run(nullptr));
}

}  // namespace
