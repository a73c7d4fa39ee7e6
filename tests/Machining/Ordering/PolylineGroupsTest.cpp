// Polyline groups of area toolpaths and the ascending-vector operations they are built with; the nearby
// lists the orderer keeps per source toolpath.

#include <gtest/gtest.h>

#include "Machining/FragOrderTestSupport.h"
#include "Machining/Ordering/PolylineGroups.h"

using namespace frag_order_testing;

namespace {

using Keys = std::vector<CEntityKey>;
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST(SortedVectorOperations, MergeIntersectInsertAndErase) {
  EXPECT_FALSE(SortedIntersects({}, {}));
  EXPECT_FALSE(SortedIntersects({1, 3}, {2, 4}));
  EXPECT_TRUE(SortedIntersects({1, 3, 5}, {0, 5}));
  std::vector<int> dst = {1, 4, 9}, src = {0, 4, 4, 7, 12};
  SortedMergeInto(dst, src);
  EXPECT_EQ(dst, (std::vector<int>{0, 1, 4, 7, 9, 12}));
  EXPECT_TRUE(src.empty());
  // Equal elements within the source are all taken.
  std::vector<int> twice = {}, dup = {3, 3};
  SortedMergeInto(twice, dup);
  EXPECT_EQ(twice, (std::vector<int>{3, 3}));
  std::vector<int> v = {2, 5};
  SortedInsertUnique(v, 5);
  SortedInsertUnique(v, 3);
  SortedErase(v, 4);
  SortedErase(v, 2);
  EXPECT_EQ(v, (std::vector<int>{3, 5}));
}

// One frag per polyline, key 10 + index, open unless listed.
std::vector<PolylineGroupFrag> FragsOf(int n, std::vector<int> closed = {}) {
  std::vector<PolylineGroupFrag> frags;
  for (int i = 0; i < n; ++i)
    frags.push_back({CEntityKey(10 + i), i, std::find(closed.begin(), closed.end(), i) != closed.end()});
  return frags;
}

TEST(PolylineGroups, GroupsFollowSharedPartnersAndOpenPolylinesPullTheirParentIn) {
  struct Case {
    const char* name;
    int n;
    Pairs pairs;
    std::vector<int> closed;
    std::vector<Keys> expected;
  };
  const Case cases[] = {
      {"no partners, all closed: one group each", 2, {}, {0, 1}, {{10}, {11}}},
      // 0: {3}, 1: {4}, 2: {3, 4}: 2 joins 0; 1 stays a head; 3 and 4 have the parents 0 and 1. All closed, so
      // nothing is pulled in.
      {"the five-polyline example", 5, {{0, 3}, {1, 4}, {2, 3}, {2, 4}}, {0, 1, 2, 3, 4},
       {{10, 12, 13, 14}, {11, 14}, {13}, {14}}},
      // Open 3 pulls its parent group 0 into its own group 3.
      {"an open partner pulls its parent group", 5, {{0, 3}, {1, 4}, {2, 3}, {2, 4}}, {0, 1, 2, 4},
       {{11, 14}, {10, 12, 13, 14}, {14}}},
      // A pair (0, 0) on an open polyline: the group keeps its lists.
      {"a group pulled into itself keeps its members", 2, {{0, 0}, {0, 1}}, {1}, {{10, 11}, {11}}},
      {"indices out of range are skipped", 2, {{0, 7}, {-1, 1}}, {0, 1}, {{10}, {11}}},
  };
  for (const Case& c : cases) {
    auto frags = FragsOf(c.n, c.closed);
    frags.push_back({CEntityKey(99), 12, false});
    EXPECT_EQ(BuildPolylineGroups(c.n, c.pairs, frags), c.expected) << c.name;
  }
}

class NearbyCaches : public FragOrderTest {};

TEST_F(NearbyCaches, ListsStartWithTheFragThenItsNearPartnersSmallerFirst) {
  // Three frags of one toolpath: the first and the last lie 1 apart, the middle one far away.
  const EntityList f = AddPass({Line(0, 1, 0), Line(50, 51, 50), Line(0, 1, 1)}, 0);
  Options().linkORSameLevelUseApproach = true;
  Options().linkORAccurateClosestPair = true;
  Options().linkORSameLevelOverlap = 1.5;
  for (const bool plain : {true, false}) {
    const auto orderer = MakeOrderer(plain);
    ASSERT_TRUE(orderer->NearbyReady());
    const auto& lists = orderer->NearbyListsOf(toolpaths[0]);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].Elements(), (Keys{f[0], f[2]}));
    EXPECT_EQ(lists[1].Elements(), (Keys{f[1]}));
    EXPECT_EQ(lists[2].Elements(), (Keys{f[2], f[0]}));
    EntityList neighbours(false);
    orderer->SameLevelNeighbours(f[2], neighbours);
    EXPECT_EQ(neighbours.Elements(), (Keys{f[0]}));
  }
}

TEST_F(NearbyCaches, APairFoundNotCloseIsNeverTestedAgain) {
  const EntityList f = AddPass({Line(0, 1, 0), Line(0, 1, 5)}, 0);
  auto orderer = MakeOrderer();
  EXPECT_FALSE(orderer->AreClose(f[0], f[1], 2.0, false, true, false));
  const auto tests = orderer->Statistics().closenessTests;
  // Close at this distance, but the first answer stands.
  EXPECT_FALSE(orderer->AreClose(f[0], f[1], 10.0, false, true, true));
  EXPECT_EQ(orderer->Statistics().closenessTests, tests);
}

}  // namespace
