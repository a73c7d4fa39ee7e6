// The orderer's set of frag pairs against std::set on the same inserts: keys that collide in the table's low
// bits, the all-ones key the table keeps apart, and growth through many doublings.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Machining/Ordering/FragOrderPairSet.h"

TEST(FragOrderPairSet, HoldsWhatASetHolds) {
  struct Case {
    std::string name;
    std::vector<std::uint64_t> keys;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"the all-ones key", {~std::uint64_t(0), 7, ~std::uint64_t(0)}},
      {"zero and repeats", {0, 0, 1, 1, 0}},
  };
  Case same{"pairs sharing their first key", {}};
  for (std::uint64_t b = 1; b < 3000; ++b) same.keys.push_back((std::uint64_t(5) << 32) | b);
  cases.push_back(same);
  Case random{"random pairs", {}};
  std::mt19937_64 generator(17);
  for (int i = 0; i < 20000; ++i) random.keys.push_back(((generator() % 4000) << 32) | (generator() % 4000));
  cases.push_back(random);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FragOrderPairSet set;
    std::set<std::uint64_t> reference;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(set.Contains(c.keys[i]), reference.count(c.keys[i]) == 1) << i;
      set.Insert(c.keys[i]);
      reference.insert(c.keys[i]);
      EXPECT_TRUE(set.Contains(c.keys[i]));
    }
    EXPECT_EQ(set.Size(), reference.size());
    // Keys never inserted stay out.
    for (std::uint64_t k = 0; k < 200; ++k) {
      const std::uint64_t probe = (k << 32) | (k + 4001);
      EXPECT_EQ(set.Contains(probe), reference.count(probe) == 1);
    }
  }
}
