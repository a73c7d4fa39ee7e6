// The adjacency tree over toolpaths: its slot table, the before and after lists the pairs give, the walks
// through pass numbers without a toolpath, and rings of passes, which every walk must leave.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

class FragAdjacencyTree : public ToolpathTest {
protected:
  // One toolpath per pass number, in this order; the pairs in stored order.
  void Make(const std::vector<int>& passNumbers, const std::vector<std::pair<int, int>>& pairs) {
    toolpaths = EntityList(false);
    byIndex.clear();
    for (const int n : passNumbers) {
      CEntityKey key;
      {
        CEntityHolderW<CTessToolpath> toolpath(Db(), key, ToolpathType::Mill);
        toolpath->toolpathValue = n;
      }
      toolpaths.Add(key);
      byIndex.emplace(n, key);
    }
    CEntityKey adjacencyKey;
    {
      CEntityHolderW<CFragAdjacency> adjacency(Db(), adjacencyKey, CFragAdjacency::kTypeNumber);
      for (const auto& [a, b] : pairs) adjacency->AddPair(a, b);
    }
    tree.Assign(CreateTessEvaluator(Db(), adjacencyKey, CQuaternion(), 0));
    tree->Build(toolpaths);
  }

  CEntityKey T(int passNumber) const { return byIndex.find(passNumber)->second; }
  EntityList Ts(std::initializer_list<int> passNumbers) const {
    EntityList list(false);
    for (const int n : passNumbers) list.Add(T(n));
    return list;
  }

  EntityList toolpaths{false};
  std::multimap<int, CEntityKey> byIndex;
  EvaluatorHolder<EvaFragAdjacency> tree;
};

std::vector<CEntityKey> Keys(const EntityList& list) { return list.Elements(); }

}  // namespace

TEST_F(FragAdjacencyTree, SlotTableFillsGapsAndTellsDenseFromSparse) {
  struct Case {
    std::vector<int> numbers;
    int slotCount;
    bool dense;
  };
  const Case cases[] = {
      {{}, 0, true},
      {{2, 3, 4}, 5, true},     // empty slots only before the first toolpath
      {{4, 2, 3}, 5, true},     // list order does not matter
      {{0, 2}, 3, false},       // slot 1 is empty after a filled slot
      {{-1, 1}, 2, true},       // -1 takes part in nothing
      {{-1, -1}, 0, true},
      {{1, 1, 0}, 2, true},     // a number carried twice is one slot
  };
  for (const Case& c : cases) {
    Make(c.numbers, {});
    EXPECT_EQ(tree->SlotCount(), c.slotCount) << ::testing::PrintToString(c.numbers);
    EXPECT_EQ(tree->IsDense(), c.dense) << ::testing::PrintToString(c.numbers);
    for (int i = 0; i < c.slotCount; ++i) {
      const auto found = byIndex.find(i);
      EXPECT_EQ(tree->SlotToolpath(i), found == byIndex.end() ? CEntityKey() : found->second) << i;
    }
    EXPECT_TRUE(tree->SlotToolpath(-1).IsNull());
    EXPECT_TRUE(tree->SlotToolpath(c.slotCount).IsNull());
  }
}

TEST_F(FragAdjacencyTree, RepeatedPassNumberKeepsTheFirstToolpathOfTheList) {
  Make({1, 0, 1}, {{0, 1}});
  const CEntityKey first = toolpaths[0], second = toolpaths[2];
  EXPECT_EQ(tree->SlotToolpath(1), first);
  EXPECT_EQ(Keys(tree->AfterList(T(0))), std::vector<CEntityKey>{first});
  EXPECT_FALSE(tree->Contains(second));
}

TEST_F(FragAdjacencyTree, PairsFillBeforeAndAfterLists) {
  Make({0, 1, 2, 3, 4}, {{0, 1}, {0, 2}, {3, -1}, {7, 1}, {-1, 4}, {2, 1}, {0, 1}});
  EXPECT_EQ(Keys(tree->AfterList(T(0))), Keys(Ts({1, 2, 1})));  // a pair stored twice counts twice
  EXPECT_EQ(Keys(tree->BeforeList(T(1))), Keys(Ts({0, 2, 0})));
  EXPECT_EQ(Keys(tree->BeforeList(T(2))), Keys(Ts({0})));
  EXPECT_EQ(Keys(tree->AfterList(T(2))), Keys(Ts({1})));
  // Pairs with no pass on one side register the other with empty lists.
  for (const int n : {3, 4}) {
    EXPECT_TRUE(tree->Contains(T(n))) << n;
    EXPECT_TRUE(tree->BeforeList(T(n)).IsEmpty()) << n;
    EXPECT_TRUE(tree->AfterList(T(n)).IsEmpty()) << n;
  }
  EXPECT_TRUE(tree->AfterList(T(1)).IsEmpty());
}

TEST_F(FragAdjacencyTree, KeyNoPairNamesHasEmptyAnswers) {
  Make({0, 1, 2}, {{0, 1}});
  EXPECT_FALSE(tree->Contains(T(2)));
  EXPECT_TRUE(tree->BeforeList(T(2)).IsEmpty());
  EXPECT_TRUE(tree->AfterKeys(T(2)).IsEmpty());
  EXPECT_TRUE(tree->BeforeKeys(T(2)).IsEmpty());
  EXPECT_TRUE(tree->BeforeListUnion(Ts({2})).IsEmpty());
  EXPECT_TRUE(tree->BeforeClosureAvoids(T(2), Ts({0, 1})));
}

TEST_F(FragAdjacencyTree, WalksLookThroughPassNumbersWithoutToolpath) {
  // 1 and 3 carry no toolpath.
  Make({0, 2, 4}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  EXPECT_EQ(Keys(tree->AfterKeys(T(0))), Keys(Ts({2})));
  EXPECT_EQ(Keys(tree->AfterKeys(T(2))), Keys(Ts({4})));
  EXPECT_TRUE(tree->AfterKeys(T(4)).IsEmpty());
  EXPECT_EQ(Keys(tree->BeforeKeys(T(2))), Keys(Ts({0})));
  EXPECT_EQ(Keys(tree->BeforeKeys(T(4))), Keys(Ts({2})));
  EXPECT_TRUE(tree->BeforeKeys(T(0)).IsEmpty());
  EXPECT_EQ(Keys(tree->KeysWithoutAfter(Ts({4, 0, 2}))), Keys(Ts({4})));
  EXPECT_EQ(Keys(tree->AllAfterKeys(Ts({0}))), Keys(Ts({2, 4})));
}

TEST_F(FragAdjacencyTree, AfterWalkTakesTheFirstStoredPartner) {
  // 1 has no toolpath; its pairs lead to 3 first, then 2.
  Make({0, 2, 3}, {{0, 1}, {1, 3}, {1, 2}});
  EXPECT_EQ(Keys(tree->AfterKeys(T(0))), Keys(Ts({3})));
}

TEST_F(FragAdjacencyTree, BeforeWalkWidensLevelByLevelInStoredPairOrder) {
  // 5 is reached from 4 and 3 (both empty), which come from 2 and 1; the pairs into the second level are
  // stored 1 first.
  Make({1, 2, 5}, {{1, 3}, {2, 4}, {4, 5}, {3, 5}});
  EXPECT_EQ(Keys(tree->BeforeKeys(T(5))), Keys(Ts({1, 2})));
}

TEST_F(FragAdjacencyTree, AllAfterKeysInPassNumberOrderEachOnce) {
  Make({0, 1, 2}, {{0, 2}, {0, 1}, {1, 2}});
  EXPECT_EQ(Keys(tree->AllAfterKeys(Ts({0}))), Keys(Ts({1, 2})));
  EXPECT_EQ(Keys(tree->AllAfterKeys(Ts({1}))), Keys(Ts({2})));
  EXPECT_TRUE(tree->AllAfterKeys(Ts({2})).IsEmpty());
  // The starts appear only when one of them reaches the other.
  EXPECT_EQ(Keys(tree->AllAfterKeys(Ts({1, 0}))), Keys(Ts({1, 2})));
}

TEST_F(FragAdjacencyTree, KeysWithoutAfterKeepInputOrder) {
  Make({0, 1, 2, 3}, {{0, 1}, {2, -1}, {3, -1}});
  EXPECT_EQ(Keys(tree->KeysWithoutAfter(Ts({3, 1, 0, 2}))), Keys(Ts({3, 1, 2})));
}

TEST_F(FragAdjacencyTree, BeforeListUnionAppendsEachList) {
  Make({0, 1, 2, 3}, {{0, 2}, {1, 2}, {0, 3}});
  EXPECT_EQ(Keys(tree->BeforeListUnion(Ts({3, 2}))), Keys(Ts({0, 0, 1})));
}

TEST_F(FragAdjacencyTree, BeforeClosureAndAfterSet) {
  // A chain 0 -> 1 -> 2 -> 3 plus 4 -> 3.
  Make({0, 1, 2, 3, 4}, {{0, 1}, {1, 2}, {2, 3}, {4, 3}});
  struct Case {
    int key;
    std::vector<int> set;
    bool avoids;
    bool afterSet;
  };
  const Case cases[] = {
      {0, {1, 2, 3}, true, false},  // nothing before 0; its chain meets 1
      {3, {3}, true, false},        // the key itself is not tested
      {3, {0}, false, true},        // 0 lies three steps back; the chain from 3 is empty
      {2, {4}, true, false},        // 4 lies on another branch
      {2, {0}, false, true},        // the chain 2 -> 3 never meets 0
      {1, {3}, true, false},
  };
  for (const Case& c : cases) {
    EntityList set(false);
    for (const int n : c.set) set.Add(T(n));
    EXPECT_EQ(tree->BeforeClosureAvoids(T(c.key), set), c.avoids) << c.key;
    EXPECT_EQ(tree->IsAfterSet(T(c.key), set), c.afterSet) << c.key;
  }
}

TEST_F(FragAdjacencyTree, RasterGroupsChainBack) {
  // Each group paired before the group that precedes it.
  Make({0, 1, 2, 3}, {{1, 0}, {2, 1}, {3, 2}});
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Keys(tree->AfterList(T(k))), Keys(Ts({k - 1}))) << k;
  EXPECT_EQ(Keys(tree->KeysWithoutAfter(toolpaths)), Keys(Ts({0})));
}

TEST_F(FragAdjacencyTree, WalksEndOnRingsOfPasses) {
  // A radial ring: every pass paired before the next, the last before the first.
  Make({0, 1, 2, 3}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  EXPECT_EQ(Keys(tree->AllAfterKeys(Ts({0}))), Keys(Ts({0, 1, 2, 3})));
  EXPECT_TRUE(tree->BeforeClosureAvoids(T(0), EntityList(false)));
  EXPECT_FALSE(tree->BeforeClosureAvoids(T(0), Ts({0})));  // reached round the ring
  EXPECT_FALSE(tree->IsAfterSet(T(0), Ts({2})));
  EXPECT_FALSE(tree->IsAfterSet(T(0), EntityList(false)));

  // A ring through pass numbers without toolpaths.
  Make({0, 5}, {{0, 1}, {1, 2}, {2, 1}, {3, 2}, {2, 3}, {5, 4}, {4, 5}});
  EXPECT_TRUE(tree->AfterKeys(T(0)).IsEmpty());
  EXPECT_TRUE(tree->BeforeKeys(T(0)).IsEmpty());
  EXPECT_EQ(Keys(tree->AllAfterKeys(Ts({0}))), std::vector<CEntityKey>{});
  EXPECT_EQ(Keys(tree->AllAfterKeys(Ts({5}))), Keys(Ts({5})));
  EXPECT_EQ(Keys(tree->AfterKeys(T(5))), Keys(Ts({5})));  // the walk comes round to 5 itself
}

TEST_F(FragAdjacencyTree, ClearEmptiesAndBuildStartsAgain) {
  Make({0, 1}, {{0, 1}});
  tree->Clear();
  EXPECT_EQ(tree->SlotCount(), -1);
  EXPECT_FALSE(tree->IsDense());
  EXPECT_FALSE(tree->Contains(T(0)));
  tree->Build(toolpaths);
  EXPECT_EQ(tree->SlotCount(), 2);
  EXPECT_EQ(Keys(tree->AfterList(T(0))), Keys(Ts({1})));
  tree->Build(toolpaths);  // a second build replaces the first
  EXPECT_EQ(Keys(tree->AfterList(T(0))), Keys(Ts({1})));
}

TEST_F(FragAdjacencyTree, BuildRefusesKeysThatAreNoToolpath) {
  Make({0}, {});
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0)}}});
  const EntityList frags = CutIntoFrags(toolpath);
  EXPECT_THROW(tree->Build(frags), CException);
}

TEST_F(FragAdjacencyTree, CollectSourceToolpathsGivesDistinctSourcesAscending) {
  const CEntityKey a = MakeToolpath({{{V(0, 0), V(1, 0)}}, {{V(5, 0), V(6, 0)}}});
  const CEntityKey b = MakeToolpath({{{V(0, 1), V(1, 1)}}});
  EntityList frags(false);
  frags.Merge(CutIntoFrags(b));
  frags.Merge(CutIntoFrags(a));
  const EntityList sources = CollectSourceToolpaths(Db(), frags);
  EXPECT_TRUE(sources.IsSorted());
  EXPECT_EQ(Keys(sources), (std::vector<CEntityKey>{std::min(a, b), std::max(a, b)}));
}
