// The sweep's event queue gives entries in the order of a binary heap over (radius, push order): increasing radius,
// equal radii in the order they were pushed, however pushes and pops interleave, and however often its heap is
// split into buckets and the buckets poured back.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <queue>
#include <random>
#include <vector>

#include "Machining/Voronoi/VoronoiEventQueue.h"

namespace {

struct Reference {
  double radius;
  int64_t sequence;
  int* value;
  bool operator>(const Reference& o) const {
    return radius > o.radius || (radius == o.radius && sequence > o.sequence);
  }
};

struct Case {
  const char* name;
  int distinctRadii;  // radii drawn from this many values: few values give many ties
  int maxBurst;       // pushes before each pop: from 0 to this many
  int operations;
  size_t splitSize = VoronoiEventQueue<int>::kSplitSize;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VoronoiEventQueueOrder : public testing::TestWithParam<Case> {};

TEST_P(VoronoiEventQueueOrder, PopsAsTheBinaryHeapOfRadiusAndPushOrder) {
  const Case& c = GetParam();
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> radius(0, c.distinctRadii - 1);
  std::uniform_int_distribution<int> burst(0, c.maxBurst);
  std::vector<int> values(static_cast<size_t>(c.operations) * (c.maxBurst + 1));
  VoronoiEventQueue<int> queue(c.splitSize);
  queue.Reserve(16);  // grows while filled
  std::priority_queue<Reference, std::vector<Reference>, std::greater<Reference>> reference;
  int64_t sequence = 0;
  size_t used = 0;
  double last = 0.0;
  for (int op = 0; op < c.operations; ++op) {
    for (int k = burst(rng); k > 0; --k) {
      // Mostly at or beyond the last radius taken, as the sweep's vertices come; a few below it.
      const double r = last + (radius(rng) - c.distinctRadii / 8) * 0.25;
      int* value = &values[used++];
      queue.Push(r, value);
      reference.push({r, sequence++, value});
    }
    ASSERT_EQ(queue.Empty(), reference.empty());
    ASSERT_EQ(queue.Size(), reference.size());
    if (reference.empty()) continue;
    // The entries ahead are the reference's next ones in order, null past them.
    std::vector<Reference> taken;
    for (size_t k = 0; k <= VoronoiEventQueue<int>::kAhead; ++k) {
      int* const expected = k < VoronoiEventQueue<int>::kAhead && !reference.empty() ? reference.top().value : nullptr;
      EXPECT_EQ(queue.Ahead(k), expected) << "operation " << op << ", " << k << " ahead";
      if (!reference.empty()) taken.push_back(reference.top()), reference.pop();
    }
    for (const Reference& r : taken) reference.push(r);
    ASSERT_EQ(queue.Top(), reference.top().value) << "operation " << op;
    last = reference.top().radius;
    queue.Pop();
    reference.pop();
  }
  while (!reference.empty()) {
    ASSERT_EQ(queue.Top(), reference.top().value);
    queue.Pop();
    reference.pop();
  }
  EXPECT_TRUE(queue.Empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, VoronoiEventQueueOrder,
                         testing::Values(Case{"DistinctRadii", 1 << 30, 3, 20000},
                                         Case{"ManyTies", 3, 3, 20000},
                                         Case{"AllTied", 1, 3, 5000},
                                         Case{"DrainedOften", 16, 2, 20000},
                                         // A small heap: split and poured many times over.
                                         Case{"DistinctRadiiSplit", 1 << 30, 3, 20000, 32},
                                         Case{"GrowingSplit", 1 << 30, 8, 20000, 64},
                                         Case{"ManyTiesSplit", 3, 3, 20000, 32},
                                         Case{"AllTiedSplit", 1, 3, 5000, 32},
                                         Case{"DrainedOftenSplit", 16, 2, 20000, 32},
                                         // Far buckets many times the split size, cut as they are poured.
                                         Case{"LargeBurstsSplit", 1 << 30, 400, 3000, 32},
                                         Case{"LargeBurstsOfTiesSplit", 2, 400, 3000, 32}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
