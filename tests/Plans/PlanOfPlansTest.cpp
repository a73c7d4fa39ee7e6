// Plans of plans: their members are their dependencies and their own keys, nesting included, cycles refused.

#include <gtest/gtest.h>

#include "MemoryArchive.h"
#include "Plans/PlanOfPlans.h"
#include "PlanTestSupport.h"

namespace {

using namespace plan_test;

class PlanOfPlansTest : public PlanDatabaseTest {
protected:
  CEntityKey Group(const std::vector<CEntityKey>& members) {
    const CEntityKey collection = Create(CPlanCollection::kTypeNumber);
    Edit<CEntityBase>(collection, [&](CEntityBase& entity) {
      for (CEntityKey key : members) dynamic_cast<CPlanCollection&>(entity).members.Add(key);
    });
    const CEntityKey plan = Create(CPlanOfPlans::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(CPlanOfPlans::kCollectionOfPlansIn, collection); });
    return plan;
  }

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
  WithPlan(group, [&](const CPlanBase& plan) { collection = plan.GetInputKey(CPlanOfPlans::kCollectionOfPlansIn); });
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
    EXPECT_EQ(p.FindParameter(CPlanOfPlans::kSuppressFail).defaultExpression, CString(u"false"));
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
