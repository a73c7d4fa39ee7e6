// Adding keys and lists to a plan's output collections, directly and through its evaluator.

#include <gtest/gtest.h>

#include <functional>

#include "Database/EntityCollection.h"
#include "PlanFramework/EvaPlan.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

using namespace plan_test;


// The message and source line of the location exception `action` raises; (0, 0) when it raises none.
std::pair<int, int> ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CExceptionSourceLocation& error) {
    return {error.MessageId(), error.Line()};
  }
  // No expected pair is (0, 0), so a case whose action raises nothing fails.
  return {0, 0};
}

class OutputCollectionTest : public PlanDatabaseTest {
protected:
  // A plan whose first output is an unsorted collection, its second a sorted one, and its third a plan (not a
  // collection).
  OutputCollectionTest() : plan(Create(kBarePlanType)), bare(Create(kBarePlanType)) {
    Edit(plan, [&](CPlanBase& p) {
      ASSERT_TRUE(p.AddOutput(ParameterId::MachiningPasses, CollectionType::Entity));
      ASSERT_TRUE(p.AddOutput(ParameterId::Boundaries, CollectionType::Entity));
      p.AddExistingOutput(ParameterId::Toolpath, bare);
    });
    // The outputs must exist before OutputKey can find this one. SortUnique runs while the
    // collection is still empty: what matters is that later additions then go in sorted and
    // without duplicates.
    Edit<CEntityCollection>(OutputKey(ParameterId::Boundaries), [](CEntityCollection& c) { c.SortUnique(); });
  }

  // The read handle on the plan closes on return, so it does not stand in the way of a later
  // writer.
  CEntityKey OutputKey(ParameterId id) {
    const CTypedDtbObjectPtrR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKey(id);
  }
  // Returns a copy, taken while the read handle is still open.
  std::vector<CEntityKey> Members(ParameterId id) {
    const CTypedDtbObjectPtrR<CEntityCollection> c(&db, OutputKey(id), true);
    return c->members.Elements();
  }
  // A read handle is enough, because the adding methods are const on the plan and change the
  // collection its output key names.
  template <class Change>
  void OnPlan(CEntityKey key, Change change) {
    const CTypedDtbObjectPtrR<CPlanBase> p(&db, key, true);
    change(*p);
  }

  CEntityKey plan, bare;
};

TEST_F(OutputCollectionTest, KeysGoInByTheCollectionsOrder) {
  struct Case {
    ParameterId output;
    std::vector<CEntityKey> expected;
  };
  // A sorted collection takes each key once, in order; a sequence keeps every key where it came.
  const Case cases[] = {{ParameterId::MachiningPasses, {7, 3, 7, 5}}, {ParameterId::Boundaries, {3, 5, 7}}};
  for (const Case& c : cases) {
    OnPlan(plan, [&](const CPlanBase& p) {
      for (std::int32_t key : {7, 3, 7, 5}) p.AddKeyToOutputCollection(c.output, CEntityKey(key));
    });
    EXPECT_EQ(Members(c.output), c.expected) << c.output;
  }
  // The list repeats 9 within itself and 3 from the collection; merged into 3, 5, 7 it adds just 1
  // and 9.
  OnPlan(plan, [](const CPlanBase& p) {
    p.AddListToOutputCollection(ParameterId::Boundaries, EntityList(false, {9, 3, 9, 1}));
  });
  EXPECT_EQ(Members(ParameterId::Boundaries), (std::vector<CEntityKey>{1, 3, 5, 7, 9}));
}

TEST_F(OutputCollectionTest, PrimaryOutputIsTheFirstAndTheEvaluatorForwards) {
  EvaPlan evaluator(&db, plan);
  evaluator.AddKeyToPrimaryOutput(CEntityKey(4));
  evaluator.AddListToPrimaryOutput(EntityList(false, {8, 4}));
  evaluator.AddKeyToOutputCollection(ParameterId::Boundaries, CEntityKey(6));
  evaluator.AddListToOutputCollection(ParameterId::Boundaries, EntityList(false, {2, 6}));
  // The key 4 comes first, then the list 8, 4 is appended as it stands, so 4 appears twice.
  // Boundaries drops the second 6 and puts 2 ahead of it.
  EXPECT_EQ(Members(ParameterId::MachiningPasses), (std::vector<CEntityKey>{4, 8, 4}));
  EXPECT_EQ(Members(ParameterId::Boundaries), (std::vector<CEntityKey>{2, 6}));
}

TEST_F(OutputCollectionTest, MissingOrWrongOutputsAreRefused) {
  // Message id and line, in the order ErrorOf returns them. A missing output and an output of the
  // wrong class differ in both numbers.
  constexpr std::pair<int, int> kNotObtained{8018, 85}, kNotACollection{8026, 100};
  struct Case {
    const char* what;
    std::function<void()> action;
    std::pair<int, int> error;
  };
  // Actions capture this list by reference and run in the loop below, so it must outlive the
  // table.
  const EntityList list(false, {1});
  const Case cases[] = {
      {"an output id the plan lacks",
       [&] {
         OnPlan(plan, [](const CPlanBase& p) { p.AddKeyToOutputCollection(ParameterId::Geometry, CEntityKey(1)); });
       },
       kNotObtained},
      {"a list for an output id the plan lacks",
       [&] { OnPlan(plan, [&](const CPlanBase& p) { p.AddListToOutputCollection(ParameterId::Geometry, list); }); },
       kNotObtained},
      {"an output that is no collection",
       [&] {
         // Toolpath has an output key, that of the bare plan, so the lookup succeeds and the
         // refusal comes when that entity is taken for a collection.
         OnPlan(plan, [](const CPlanBase& p) { p.AddKeyToOutputCollection(ParameterId::Toolpath, CEntityKey(1)); });
       },
       kNotACollection},
      {"a primary key for a plan with no output",
       [&] { OnPlan(bare, [](const CPlanBase& p) { p.AddKeyToPrimaryOutput(CEntityKey(1)); }); }, kNotObtained},
      {"a primary list for a plan with no output",
       [&] { OnPlan(bare, [&](const CPlanBase& p) { p.AddListToPrimaryOutput(list); }); }, kNotObtained},
      {"a plan outside any database", [] { CBarePlan().AddKeyToPrimaryOutput(CEntityKey(1)); }, kNotObtained},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.action), c.error) << c.what;
  // Nothing was added anywhere, and the refused collection was let go.
  EXPECT_TRUE(Members(ParameterId::MachiningPasses).empty());
  // The Toolpath case tried to open this entity; a read handle left behind by the exception would
  // keep the writer out.
  const CTypedDtbObjectPtrW<CPlanBase> writable(&db, bare, false);
  EXPECT_TRUE(writable);
}

}  // namespace
