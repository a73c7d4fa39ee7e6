// The compaction plan: candidates that a retained root, a pending plan or one of the database's own roots
// reaches stay; the rest go, with their scheduler records. Each case checks against a walk of its own over
// the references (collection members, plan inputs and outputs, attributes).

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "Database/EntityStore.h"
#include "Plans/Utility/CompactMemoryPlan.h"
#include "Entry/PlanExecution.h"
#include "Plans/Utility/MetaPlan.h"
#include "UtilityPlanFixture.h"
#include "Runtime/Ids.h"

namespace {

using namespace utility_test;

constexpr std::int32_t kAttributesType = 2;

// A scheduler stand-in: the plans it calls pending and the records it was told to drop.
class FakeScheduler : public CCompactionScheduler {
public:
  EntityList PendingPlans(CEntityDatabase&) override { return pending; }
  void DropPlanRecords(CEntityDatabase&, const EntityList& plans, const std::function<void()>& work) override {
    dropped = plans.Elements();
    work();
  }
  EntityList pending{true};
  std::vector<CEntityKey> dropped;
};

class CompactMemoryPlanTest : public UtilityPlanTest {
protected:
  CompactMemoryPlanTest() {
    SetCompactionScheduler(fake);
  }
  ~CompactMemoryPlanTest() override { SetCompactionScheduler(nullptr); }

  CEntityKey CollectionOf(const std::vector<CEntityKey>& keys) {
    const CEntityKey collection = Create(CollectionType::Entity);
    CEntityHolderW<CEntityCollection> c(&db, collection, true);
    for (CEntityKey key : keys) c->Add(key);
    return collection;
  }

  bool Exists(CEntityKey key) { return db.Store().Contains(key); }

  // Compacts `candidates` keeping what `retained` reaches; true when the plan ran.
  bool Compact(const std::vector<CEntityKey>& candidates, const std::vector<CEntityKey>& retained) {
    deleteFrom = CollectionOf(candidates);
    retain = CollectionOf(retained);
    const CEntityKey plan = CreateLikeMacro(CCompactMemoryPlan::kTypeNumber,
                                            {{u"CompactMemoryDeleteFrom", deleteFrom}, {u"CompactMemoryRetain", retain}}, {});
    return Run(plan);
  }

  // Every key reached from `roots` by the test's own walk: collection members, plan inputs and outputs, the
  // attributes of every entity that is not itself an attributes entity.
  std::set<CEntityKey> Reached(const std::vector<CEntityKey>& roots) {
    std::set<CEntityKey> seen;
    std::vector<CEntityKey> stack = roots;
    while (!stack.empty()) {
      const CEntityKey key = stack.back();
      stack.pop_back();
      if (key.IsNull() || !Exists(key) || !seen.insert(key).second) continue;
      if (db.GetEntityTypeNumber(key) != kAttributesType) stack.push_back(db.GetAttributesKey(key));
      CEntityHolderR<CEntityBase> entity(&db, key, true);
      if (const auto* collection = dynamic_cast<const CEntityCollection*>(entity.get()))
        for (CEntityKey member : collection->members) stack.push_back(member);
      if (const auto* plan = dynamic_cast<const CPlanBase*>(entity.get())) {
        for (const CPlanLink& input : plan->Inputs()) stack.push_back(input.key);
        for (const CPlanLink& output : plan->Outputs()) stack.push_back(output.key);
      }
    }
    return seen;
  }

  std::shared_ptr<FakeScheduler> fake = std::make_shared<FakeScheduler>();
  CEntityKey deleteFrom, retain;
};

TEST_F(CompactMemoryPlanTest, ReferencedCandidatesStayAndTheUnreachedGo) {
  // root -> a -> {b, c}; b referenced twice; d and e unreached; f is no candidate.
  const CEntityKey b = Create(CollectionType::Entity), c = Create(CollectionType::Entity);
  const CEntityKey a = CollectionOf({b, c, b});
  const CEntityKey d = Create(CollectionType::Entity), e = CollectionOf({d}), f = Create(CollectionType::Entity);
  const CEntityKey root = CollectionOf({a});
  ASSERT_TRUE(Compact({e, a, b, c, d, d}, {root}));
  for (CEntityKey kept : {root, a, b, c, f}) EXPECT_TRUE(Exists(kept));
  for (CEntityKey gone : {d, e}) EXPECT_FALSE(Exists(gone));
  // Nothing reachable from the roots is gone, and every remaining candidate is reached.
  const std::set<CEntityKey> reached = Reached({root});
  for (CEntityKey key : {e, a, b, c, d}) EXPECT_EQ(Exists(key), reached.contains(key));
}

TEST_F(CompactMemoryPlanTest, AttributesOfAKeptEntityStay) {
  const CEntityKey kept = Create(CollectionType::Entity);
  const CEntityKey attributes = Create(kAttributesType);
  db.SetAttributesKey(kept, attributes);
  ASSERT_TRUE(Compact({attributes}, {kept}));
  EXPECT_TRUE(Exists(attributes));
}

TEST_F(CompactMemoryPlanTest, TheDatabasesOwnRootsStayEvenAsCandidates) {
  const CEntityKey colour = db.GetSelectionColourKey();
  const CEntityKey prototype = Create(plan_test::kBarePlanType);
  db.SetPlanPrototype(plan_test::kBarePlanType, prototype);
  const CEntityKey singleton = db.GetSingletonEntity(CCompactMemoryPlan::kTypeNumber);
  ASSERT_TRUE(Compact({colour, prototype, singleton}, {}));
  for (CEntityKey key : {colour, prototype, singleton}) EXPECT_TRUE(Exists(key));
}

TEST_F(CompactMemoryPlanTest, PendingPlansKeepWhatTheyReadAndFinishedOnesGoWithTheirRecords) {
  // The pending plan is no candidate, but the outputs of its input plan are: it reads them later.
  const CEntityKey input = Create(plan_test::kBarePlanType);
  Edit(input, [](CPlanBase& p) { EXPECT_TRUE(p.AddOutput(ParameterId::Geometry, CollectionType::Entity)); });
  const CEntityKey inputOutput = OutputOf(input, ParameterId::Geometry);
  const CEntityKey member = Create(CollectionType::Entity);
  {
    CEntityHolderW<CEntityCollection> c(&db, inputOutput, true);
    c->Add(member);
  }
  const auto editOf = [&] {
    return CreateLikeMacro(CMetaPlan::kTypeNumber, {{u"SourcePlan", input}}, {{u"OutputID", u"6806"}});
  };
  const CEntityKey pending = editOf(), pendingCandidate = editOf();
  const CEntityKey finished = Create(plan_test::kBarePlanType);
  fake->pending = EntityList(true, {pending, pendingCandidate});
  ASSERT_TRUE(Compact({inputOutput, member, input, pendingCandidate, finished}, {}));
  for (CEntityKey key : {input, inputOutput, member, pending, pendingCandidate}) EXPECT_TRUE(Exists(key));
  EXPECT_FALSE(Exists(finished));
  EXPECT_EQ(fake->dropped, std::vector<CEntityKey>{finished});
  ASSERT_TRUE(Run(pending));
  EXPECT_EQ(Members(OutputOf(pending, ParameterId::Geometry)), std::vector<CEntityKey>{member});
}

TEST_F(CompactMemoryPlanTest, AnEmptyCandidateListDeletesNothingButLogs) {
  const CEntityKey loose = Create(CollectionType::Entity);
  log.Clear();
  ASSERT_TRUE(Compact({}, {}));
  EXPECT_TRUE(Exists(loose));
  bool logged = false;
  for (const auto& line : log.Lines())
    logged |= line.text.ToUtf8().find("Total memory required by entities: ") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(CompactMemoryLogLine, MegabytesWithoutTrailingZeros) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {1048576, "Total memory required by entities: 1048576 bytes. 1 MB"},
      {1572864, "Total memory required by entities: 1572864 bytes. 1.5 MB"},
      {0, "Total memory required by entities: 0 bytes. 0 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompactMemoryLogLine(c.bytes).ToUtf8(), c.text);
}

}  // namespace

namespace {

using CompactionOnTheScheduler = utility_test::UtilityPlanTest;

// Through the kernel's scheduler: the plan runs on a worker; being pending itself, it must not count its own
// candidate input as a root.
TEST_F(CompactionOnTheScheduler, RunsOnAWorkerAndDeletesTheUnreached) {
  CPlanExecution& execution = CPlanExecution::AttachTo(db, 1);
  const CEntityKey loose = Create(CollectionType::Entity);
  const CEntityKey deleteFrom = Create(CollectionType::Entity);
  {
    CEntityHolderW<CEntityCollection> c(&db, deleteFrom, true);
    c->Add(loose);
  }
  const CEntityKey retain = Create(CollectionType::Entity);
  const CEntityKey plan = CreateLikeMacro(CCompactMemoryPlan::kTypeNumber,
                                          {{u"CompactMemoryDeleteFrom", deleteFrom}, {u"CompactMemoryRetain", retain}}, {});
  ASSERT_TRUE(db.SubmitPlan(plan));
  // The bound only ends a run that never finishes: under a sanitizer on a loaded machine the plan may take far
  // longer than its usual milliseconds, and the test judges the result, not the time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  const auto finished = [&] {
    std::lock_guard guard(execution.Scheduler().GetLock());
    const auto record = execution.Scheduler().FindRecord(plan);
    return record && IsFinalState(record->GetState());
  };
  while (!finished() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.severity & 0xFF, LogSeverity::Information) << line.text.ToUtf8();
  EXPECT_FALSE(db.Store().Contains(loose));
  std::lock_guard guard(execution.Scheduler().GetLock());
  ASSERT_NE(execution.Scheduler().FindRecord(plan), nullptr);
  EXPECT_EQ(execution.Scheduler().FindRecord(plan)->GetState(), PlanState::Completed);
}

}  // namespace
