/*
 * Checks that the orderer puts entities after everything they depend on, with each entity output
 * once. Each test creates entities of chosen kinds, records dependencies and sequence values in a
 * source shared with the orderer, and compares the resulting key list. Besides plain chains and
 * diamonds, the cases cover cycles, excluded types, null keys and the tie-breaking among entities
 * that do not depend on each other.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityOrderer.h"

namespace {

using testing_support::kFirstKind;
using testing_support::TestDatabase;

// Dependencies and sequence values given by the test, as the plan framework would give them for plans.
struct GivenDependencies : CDependencySource {
  std::map<CEntityKey, std::vector<CEntityKey>> dependencies;
  std::map<CEntityKey, int> sequence;
  EntityList GetDependencies(CEntityDatabase&, CEntityKey key) const override {
    // The list is built unsorted so that dependencies reach the orderer in the order the test gave
    // them, which can show in the output. A key without an entry gives an empty list.
    EntityList list(false);
    if (const auto found = dependencies.find(key); found != dependencies.end())
      for (CEntityKey d : found->second) list.Append(d);
    return list;
  }
  int GetSequenceValue(CEntityDatabase& database, CEntityKey key) const override {
    const auto found = sequence.find(key);
    // A key the test gave no value falls back to the base source, whose sequence value is the
    // key's own value.
    return found != sequence.end() ? found->second : CDependencySource::GetSequenceValue(database, key);
  }
};

// Holds the database and the dependency source that the tests fill before calling Order. The
// source is shared with each orderer made, so later Depends calls affect later Order calls.
class EntityOrdererTest : public testing::Test {
protected:
  EntityOrdererTest() : source_(std::make_shared<GivenDependencies>()) {}

  // A new entity of test kind `kind` (0-19).
  CEntityKey Make(int kind) {
    CEntityKey key;
    EXPECT_TRUE(database_->CreateEntity(kFirstKind + kind, key));
    return key;
  }
  // Replaces the whole list recorded for the key; it does not add to it.
  void Depends(CEntityKey key, std::vector<CEntityKey> on) { source_->dependencies[key] = std::move(on); }

  // Runs a new orderer over the keys in the given order, so nothing carries over between calls
  // except the entities and what source_ holds. Excluded kinds are offsets like those of Make,
  // turned into type numbers here.
  std::vector<CEntityKey> Order(std::vector<CEntityKey> keys, std::vector<int> excludedKinds = {}) {
    EntityList list(false);
    for (CEntityKey key : keys) list.Append(key);
    IntList excluded(true);
    for (int kind : excludedKinds) excluded.Add(kFirstKind + kind);
    std::vector<CEntityKey> out;
    CEntityOrderer(*database_, source_).OrderByDependencies(list, excluded, out);
    return out;
  }

  TestDatabase database_;
  std::shared_ptr<GivenDependencies> source_;
};

TEST_F(EntityOrdererTest, EmptyInputAndRepeatedKeys) {
  EXPECT_TRUE(Order({}).empty());
  const CEntityKey a = Make(0);
  EXPECT_EQ(Order({a, a}), (std::vector<CEntityKey>{a}));
}

TEST_F(EntityOrdererTest, Chain) {
  const CEntityKey loader = Make(0), tessellation = Make(1), box = Make(2), passes = Make(3), linking = Make(4);
  Depends(linking, {passes});
  Depends(passes, {box});
  Depends(box, {tessellation});
  Depends(tessellation, {loader});
  // Only the end of the chain is passed in; the other four entities are found by following
  // dependencies.
  EXPECT_EQ(Order({linking}), (std::vector<CEntityKey>{loader, tessellation, box, passes, linking}));
}

TEST_F(EntityOrdererTest, DiamondGivesEachEntityOnce) {
  const CEntityKey a = Make(0), b = Make(1), c = Make(2), d = Make(3);
  Depends(d, {b, c});
  Depends(b, {a});
  Depends(c, {a});
  // b and c are both ready once a is out, and c, listed last by d, comes before b. This matches
  // the reversed order of unrelated input keys tested further down.
  EXPECT_EQ(Order({d}), (std::vector<CEntityKey>{a, c, b, d}));
}

// Wide diamonds stacked on each other: one node per entity, where copying a node per path would make 2^20.
TEST_F(EntityOrdererTest, StackedDiamondsStayLinear) {
  std::vector<CEntityKey> levels{Make(0)};
  for (int level = 1; level <= 20; ++level) {
    // The offsets 0, 7 and 13 give the three entities of a level different kinds, for example 1, 8
    // and 14 on level 1 and 0, 7 and 13 on level 20, so the same-type sequence rule does not act
    // within a level.
    const CEntityKey left = Make(level % 20), right = Make((level + 7) % 20), top = Make((level + 13) % 20);
    Depends(left, {levels.back()});
    Depends(right, {levels.back()});
    Depends(top, {left, right});
    levels.push_back(top);
  }
  const auto out = Order({levels.back()});
  // One starting entity plus 20 levels of three makes 61.
  EXPECT_EQ(out.size(), 61u);
  EXPECT_EQ(out.front(), levels.front());
  EXPECT_EQ(out.back(), levels.back());
}

TEST_F(EntityOrdererTest, CycleEndsTheWalkAndOutputsEachOnce) {
  const CEntityKey a = Make(0), b = Make(1), c = Make(2), outside = Make(3);
  Depends(a, {b});
  Depends(b, {c});
  Depends(c, {a, outside});
  const auto out = Order({a});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out.front(), outside);  // what the cycle depends on still comes first
  // Together with the size of 4, equal sets prove that no key is repeated. The order of a, b and c
  // among themselves is left open, since a cycle has no correct one.
  EXPECT_EQ(std::set<CEntityKey>(out.begin(), out.end()), (std::set<CEntityKey>{a, b, c, outside}));
  const CEntityKey self = Make(4);
  Depends(self, {self});
  EXPECT_EQ(Order({self}), (std::vector<CEntityKey>{self}));
}

TEST_F(EntityOrdererTest, SameTypeFollowsTheSequence) {
  // `second` is created first and also passed in first, so its name refers to the place its
  // sequence value should give it.
  const CEntityKey second = Make(5), first = Make(5);
  source_->sequence[second] = 2;
  source_->sequence[first] = 1;
  EXPECT_EQ(Order({second, first}), (std::vector<CEntityKey>{first, second}));
}

TEST_F(EntityOrdererTest, SequenceAgainstADependencyKeepsTheDependency) {
  const CEntityKey one = Make(5), two = Make(5);
  source_->sequence[one] = 1;
  source_->sequence[two] = 2;
  Depends(one, {two});
  // By sequence alone `one` would come first (1 before 2); the dependency on `two` outranks that.
  EXPECT_EQ(Order({one}), (std::vector<CEntityKey>{two, one}));
}

TEST_F(EntityOrdererTest, UnrelatedEntitiesComeOutInReverseInputOrder) {
  const CEntityKey a = Make(0), b = Make(1), c = Make(2);
  EXPECT_EQ(Order({a, b, c}), (std::vector<CEntityKey>{c, b, a}));
}

TEST_F(EntityOrdererTest, ExcludedTypesAreDroppedWithWhatOnlyTheyReach) {
  const CEntityKey loader = Make(0), tessellation = Make(1), box = Make(2), collection = Make(3);
  Depends(box, {tessellation});
  Depends(tessellation, {loader});
  // The walk stops at the excluded tessellation, so loader, reachable only through it, is missing
  // as well.
  EXPECT_EQ(Order({box}, {1}), (std::vector<CEntityKey>{box}));
  // Exclusion also applies to a key that was asked for directly.
  EXPECT_TRUE(Order({tessellation}, {1}).empty());
  // A member that is not in the store is still output.
  Depends(collection, {box, CEntityKey(9999)});
  const auto out = Order({collection}, {1});
  EXPECT_EQ(out.back(), collection);
  // The three are collection, box and key 9999; tessellation and loader are still kept out through
  // box.
  EXPECT_EQ(out.size(), 3u);
}

TEST_F(EntityOrdererTest, NullKeysAreLeftOut) {
  const CEntityKey a = Make(0), b = Make(1);
  Depends(b, {a});
  // The null key is skipped without ending the run: b and its dependency a are still output.
  EXPECT_EQ(Order({CEntityKey(), b}), (std::vector<CEntityKey>{a, b}));
}

TEST_F(EntityOrdererTest, TheBaseSourceKnowsNoDependencies) {
  const CEntityKey a = Make(0);
  // The output starts with a key in it to show that OrderFromKey appends to the vector and does
  // not clear it.
  std::vector<CEntityKey> out{CEntityKey(77)};
  CEntityOrderer(*database_, std::make_shared<CDependencySource>()).OrderFromKey(a, IntList(true), out);
  EXPECT_EQ(out, (std::vector<CEntityKey>{77, a}));
  // An orderer made without a source still answers: the sequence value is the key's value, and a
  // null key has no dependencies.
  EXPECT_EQ(CEntityOrderer(*database_).GetSequenceValue(a), a.Value());
  EXPECT_TRUE(CEntityOrderer(*database_).GetDependencies(CEntityKey()).IsEmpty());
}

}  // namespace
