// The pool the builder's list nodes come from: distinct aligned nodes that keep what is written to them, reuse
// of freed nodes, a bounded number of blocks kept once the last node is freed (the rest handed back lazily and
// reused), every block given back when the pool goes, and builders on several threads sharing the pools, their
// lists spliced between builders and freed on another thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathBuilderNodes.h"

namespace {

struct Node {
  double values[13];
};

TEST(BuilderNodePool, NodesAreDistinctAlignedAndReused) {
  CBuilderNodePool pool(sizeof(Node), alignof(Node));
  // More nodes than one block holds.
  const int count = static_cast<int>(CBuilderNodePool::kBlockBytes / sizeof(Node)) + 1000;
  std::vector<Node*> nodes;
  for (int i = 0; i < count; ++i) {
    Node* n = static_cast<Node*>(pool.Allocate());
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(n) % alignof(Node), 0u);
    std::fill(std::begin(n->values), std::end(n->values), double(i));
    nodes.push_back(n);
  }
  // Nothing written to one node reached another.
  for (int i = 0; i < count; ++i) ASSERT_EQ(nodes[i]->values[0] + nodes[i]->values[12], 2.0 * i) << i;
  EXPECT_EQ(std::set<Node*>(nodes.begin(), nodes.end()).size(), nodes.size());
  EXPECT_EQ(pool.GetStatistics().liveNodes, std::size_t(count));
  EXPECT_EQ(pool.GetStatistics().blocks, 2u);

  // A freed node is handed out again before any fresh one.
  Node* freed = nodes[17];
  pool.Free(freed);
  EXPECT_EQ(pool.Allocate(), freed);

  // Once idle the pool keeps its touched blocks and carves the next nodes from them.
  for (Node* n : nodes) pool.Free(n);
  EXPECT_EQ(pool.GetStatistics().liveNodes, 0u);
  EXPECT_EQ(pool.GetStatistics().blocks, 2u);
  std::vector<Node*> again;
  for (int i = 0; i < count; ++i) again.push_back(static_cast<Node*>(pool.Allocate()));
  EXPECT_EQ(pool.GetStatistics().blocks, 2u);
  EXPECT_EQ(std::set<Node*>(again.begin(), again.end()).size(), again.size());
  for (Node* n : again) pool.Free(n);
}

TEST(BuilderNodePool, AnIdlePoolKeepsABoundedNumberOfBlocks) {
  CBuilderNodePool pool(sizeof(Node), alignof(Node));
  const std::size_t perBlock = CBuilderNodePool::kBlockBytes / sizeof(Node) - 1;
  const std::size_t blocks = CBuilderNodePool::kKeptBlocks + 3;
  std::vector<void*> nodes;
  for (std::size_t i = 0; i < perBlock * blocks; ++i) nodes.push_back(pool.Allocate());
  EXPECT_GE(pool.GetStatistics().blocks, blocks);
  for (void* n : nodes) pool.Free(n);
  EXPECT_EQ(pool.GetStatistics().blocks, CBuilderNodePool::kKeptBlocks);
  // The blocks beyond those are handed back lazily and taken again, before any fresh block, by the next use;
  // the nodes carved from them are distinct and keep what is written to them.
  EXPECT_EQ(pool.GetStatistics().lazyBlocks, 3u);
  std::vector<Node*> again;
  for (std::size_t i = 0; i < perBlock * blocks; ++i) {
    Node* n = static_cast<Node*>(pool.Allocate());
    std::fill(std::begin(n->values), std::end(n->values), double(i));
    again.push_back(n);
  }
  EXPECT_EQ(pool.GetStatistics().blocks, blocks);
  EXPECT_EQ(pool.GetStatistics().lazyBlocks, 0u);
  EXPECT_EQ(std::set<Node*>(again.begin(), again.end()).size(), again.size());
  for (std::size_t i = 0; i < again.size(); ++i) ASSERT_EQ(again[i]->values[0] + again[i]->values[12], 2.0 * i) << i;
  for (Node* n : again) pool.Free(n);
  EXPECT_EQ(pool.GetStatistics().lazyBlocks, 3u);
}

// Whether the page holding p is mapped: mincore refuses an address outside every mapping.
bool Mapped(const void* p) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char resident = 0;
  return mincore(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) / page * page), 1, &resident) == 0;
}

TEST(BuilderNodePool, ADestroyedPoolGivesItsKeptAndLazyBlocksBack) {
  const std::size_t perBlock = CBuilderNodePool::kBlockBytes / sizeof(Node) - 1;
  const std::size_t blocks = CBuilderNodePool::kKeptBlocks + 3;
  std::vector<void*> firstOfBlock;
  {
    CBuilderNodePool pool(sizeof(Node), alignof(Node));
    std::vector<void*> nodes;
    for (std::size_t i = 0; i < perBlock * blocks; ++i) nodes.push_back(pool.Allocate());
    for (std::size_t b = 0; b < blocks; ++b) firstOfBlock.push_back(nodes[b * perBlock]);
    for (void* n : nodes) pool.Free(n);
    ASSERT_EQ(pool.GetStatistics().lazyBlocks, 3u);
    for (const void* n : firstOfBlock) ASSERT_TRUE(Mapped(n));
  }
  for (const void* n : firstOfBlock) EXPECT_FALSE(Mapped(n)) << n;
}

// Profiles of `points` lines, one per builder, built on their own threads.
std::vector<std::unique_ptr<ToolpathBuilder>> BuildOnThreads(int builders, int points) {
  std::vector<std::unique_ptr<ToolpathBuilder>> out(static_cast<std::size_t>(builders));
  std::vector<std::thread> threads;
  for (int b = 0; b < builders; ++b)
    threads.emplace_back([&out, b, points] {
      auto builder = std::make_unique<ToolpathBuilder>();
      ToolpathBuilderParameters thinning;
      thinning.thinningMode = b % 2;  // unthinned and thinned builders side by side
      thinning.thinCurveTolerance = 0.001;
      builder->Setup(thinning, 0, 0.0003);
      builder->AddPoint({0, 0, double(b)}, true, 13, false);
      for (int i = 1; i <= points; ++i) builder->AddLineTo({i * 0.01, (i % 7) * 0.01, double(b)}, true);
      builder->EndProfile();
      out[static_cast<std::size_t>(b)] = std::move(builder);
    });
  for (std::thread& t : threads) t.join();
  return out;
}

TEST(BuilderNodePool, BuildersOnSeveralThreadsShareThePools) {
  const auto live = [] { return CBuilderNodePool::SharedStatistics().liveNodes; };
  const std::size_t start = live();
  constexpr int kPoints = 20000;
  {
    auto builders = BuildOnThreads(4, kPoints);
    for (const auto& b : builders) {
      ASSERT_EQ(b->FirstSet().size(), 1u);
      std::size_t lines = 0;
      for (const BuilderEntry& e : b->FirstSet()[0]) lines += e.moves.size();
      EXPECT_EQ(lines, std::size_t(kPoints));
      // The last line ends where it was added.
      const BuilderEntry& last = *std::prev(b->FirstSet()[0].end(), 2);  // before the end marker
      EXPECT_EQ(last.moves.back().EndPoint(), (CVector3d{kPoints * 0.01, (kPoints % 7) * 0.01, last.head.EndPoint().z}));
    }
    EXPECT_GT(live(), start + std::size_t(kPoints));
    // Moves spliced from one builder's profile into another's are freed by the other.
    builders[2]->SpareMoves().splice(builders[2]->SpareMoves().end(), builders[1]->SpareMoves());
    builders[1]->FirstSet()[0].front().moves.ReleaseInto(builders[2]->SpareMoves());
    // Freed on this thread, in another order than built.
    std::reverse(builders.begin(), builders.end());
  }
  EXPECT_EQ(live(), start);
}

}  // namespace
