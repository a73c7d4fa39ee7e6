// The blocks of the Voronoi stores: a diagram built on blocks another diagram has used is the diagram built on
// fresh ones, on several threads at once; the thread cache keeps touched blocks up to its bound and gives them
// back to the system when its thread ends; largest blocks beyond the bound are released and taken again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Machining/Voronoi/VoronoiBlockCache.h"
#include "Machining/Voronoi/VoronoiDiagram.h"
#include "Machining/VoronoiDiagramDump.h"
#include "Machining/VoronoiFixtures.h"

using namespace voronoi_test;

namespace {

std::vector<Pocket> Shapes() {
  std::vector<Pocket> shapes;
  for (int seed : {3, 6, 11, 17}) shapes.push_back(StarWithHoles(seed));
  shapes.push_back(NoisyStar(600));
  shapes.push_back(NoisyStar(12000));
  return shapes;
}

// The diagram and its regions at a third of the deepest clearance.
std::string BuildAndDump(const Pocket& pocket) {
  VoronoiDiagram diagram(1e6, 1e-4, 1e-4);
  if (!diagram.BuildWithPerturbation(pocket.store, pocket.Views(), 0.0003)) return "failed";
  double deepest = 0.0;
  for (const VoronoiVertex& v : diagram.vertices)
    if (v.kind != VoronoiKind::kRemoved) deepest = std::max(deepest, v.radius);
  diagram.CountRegions(deepest / 3.0);
  return DiagramDump(diagram).Text();
}

TEST(VoronoiStoreBlocks, ReusedBlocksGiveTheDiagramOfFreshOnesOnSeveralThreads) {
  const std::vector<Pocket> shapes = Shapes();
  // Each reference on a thread of its own, whose stores start on blocks straight from the system.
  std::vector<std::string> fresh(shapes.size());
  for (size_t s = 0; s < shapes.size(); ++s) {
    std::thread([&, s] {
      ASSERT_EQ(VoronoiBlockCache::ThreadStatistics().keptBlocks, 0u);
      fresh[s] = BuildAndDump(shapes[s]);
    }).join();
    ASSERT_NE(fresh[s], "failed") << s;
  }
  // Each worker goes through the shapes in its own order, twice, on the blocks the shape before left behind.
  constexpr int kWorkers = 4;
  std::vector<std::vector<std::string>> mismatches(kWorkers);
  std::vector<size_t> keptAfterFirst(kWorkers), keptAfterSecond(kWorkers);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      std::vector<size_t> order(shapes.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), std::mt19937(w + 1));
      for (int round = 0; round < 2; ++round) {
        for (size_t s : order)
          if (BuildAndDump(shapes[s]) != fresh[s])
            mismatches[w].push_back("round " + std::to_string(round) + " shape " + std::to_string(s));
        (round == 0 ? keptAfterFirst : keptAfterSecond)[w] = VoronoiBlockCache::ThreadStatistics().keptBlocks;
      }
    });
  for (std::thread& t : workers) t.join();
  for (int w = 0; w < kWorkers; ++w) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(mismatches[w].empty()) << mismatches[w].front();
    // The second round found every block it needed kept from the first and gave them all back.
    EXPECT_GT(keptAfterFirst[w], 0u);
    EXPECT_EQ(keptAfterSecond[w], keptAfterFirst[w]);
  }
}

TEST(VoronoiBlockCache, BlocksAreAlignedWritableAndKeptUpToTheBound) {
  std::thread([] {
    const int64_t start = VoronoiBlockCache::SystemBlocks();
    for (int c = 0; c < VoronoiBlockCache::kSizeClasses; ++c) {
      void* block = VoronoiBlockCache::Take(c);
      const auto address = reinterpret_cast<std::uintptr_t>(block);
      EXPECT_EQ(address % 16, 0u) << c;
      if (c == VoronoiBlockCache::kSizeClasses - 1) {
        EXPECT_EQ(address % VoronoiBlockCache::kLargestBlockBytes, 0u);
      }
      std::memset(block, c + 1, VoronoiBlockCache::ClassBytes(c));
      VoronoiBlockCache::Give(block, c);
      // The block just given is the next one taken.
      EXPECT_EQ(VoronoiBlockCache::Take(c), block) << c;
      VoronoiBlockCache::Give(block, c);
    }
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, VoronoiBlockCache::kSizeClasses);

    // More largest blocks than the bound holds: the cache keeps what fits and releases the rest.
    constexpr int kLargest = VoronoiBlockCache::kSizeClasses - 1;
    const std::size_t kept = VoronoiBlockCache::ThreadStatistics().keptBytes;
    const int fit = static_cast<int>((VoronoiBlockCache::kKeptBytes - kept) / VoronoiBlockCache::kLargestBlockBytes);
    std::vector<void*> blocks;
    for (int i = 0; i < fit + 5; ++i) blocks.push_back(VoronoiBlockCache::Take(kLargest));
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (void* b : blocks) VoronoiBlockCache::Give(b, kLargest);
    const VoronoiBlockCache::Statistics s = VoronoiBlockCache::ThreadStatistics();
    EXPECT_LE(s.keptBytes, VoronoiBlockCache::kKeptBytes);
    EXPECT_EQ(s.keptBytes, kept + fit * VoronoiBlockCache::kLargestBlockBytes);
    // The largest block kept above was the first taken again.
    EXPECT_EQ(s.releasedBlocks, blocks.size() - fit - 1);
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, static_cast<int64_t>(s.keptBlocks + s.releasedBlocks));
  }).join();
}

// A retried build keeps the blocks of its failed attempts for the next one: while a retention lives every block
// given back is kept, past the bound; when the last (outermost) one ends, the largest blocks beyond the bound
// are released and the smaller ones stay.
TEST(VoronoiBlockCache, RetentionKeepsEveryBlockUntilTheLastOneEnds) {
  std::thread([] {
    constexpr int kLargest = VoronoiBlockCache::kSizeClasses - 1;
    const int64_t start = VoronoiBlockCache::SystemBlocks();
    const int overBound = static_cast<int>(VoronoiBlockCache::kKeptBytes / VoronoiBlockCache::kLargestBlockBytes) + 4;
    {
      VoronoiBlockCache::Retention outer;
      {
        VoronoiBlockCache::Retention inner;
        std::vector<void*> blocks;
        for (int i = 0; i < overBound; ++i) blocks.push_back(VoronoiBlockCache::Take(kLargest));
        for (int i = 0; i < 8; ++i) blocks.push_back(VoronoiBlockCache::Take(0));
        for (size_t i = 0; i < blocks.size(); ++i) VoronoiBlockCache::Give(blocks[i], i < size_t(overBound) ? kLargest : 0);
      }
      EXPECT_EQ(VoronoiBlockCache::ThreadStatistics().keptBlocks, size_t(overBound) + 8);
      // The next attempt takes the very blocks the last one gave back.
      EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, overBound + 8);
      std::vector<void*> again;
      for (int i = 0; i < overBound; ++i) again.push_back(VoronoiBlockCache::Take(kLargest));
      EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, overBound + 8);
      for (void* b : again) VoronoiBlockCache::Give(b, kLargest);
    }
    const VoronoiBlockCache::Statistics s = VoronoiBlockCache::ThreadStatistics();
    EXPECT_LE(s.keptBytes, VoronoiBlockCache::kKeptBytes);
    EXPECT_GT(s.keptBytes + VoronoiBlockCache::kLargestBlockBytes, VoronoiBlockCache::kKeptBytes);
    EXPECT_EQ(s.keptBlocks + s.releasedBlocks, size_t(overBound) + 8);
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, overBound + 8);
    // The small blocks are among the kept.
    std::vector<void*> small;
    for (int i = 0; i < 8; ++i) small.push_back(VoronoiBlockCache::Take(0));
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, overBound + 8);
    for (void* b : small) VoronoiBlockCache::Give(b, 0);
  }).join();
}

// A build's large transient buffer: whole largest blocks side by side, which the stores after it take one by one
// under a retention, and which beyond the bound are released; a small one leaves the cache alone.
TEST(VoronoiBlockCache, ARoomsBlocksGoBackOneByOne) {
  std::thread([] {
    constexpr int kLargest = VoronoiBlockCache::kSizeClasses - 1;
    constexpr std::size_t kBlock = VoronoiBlockCache::kLargestBlockBytes;
    const int64_t start = VoronoiBlockCache::SystemBlocks();
    {
      VoronoiBlockCache::Retention retention;
      char* data = nullptr;
      {
        const std::size_t bytes = VoronoiBlockCache::kLeastRoomBytes + 3 * kBlock + 1;
        const VoronoiBlockCache::Room room(bytes);
        EXPECT_EQ(room.Blocks(), 6u);
        data = static_cast<char*>(room.Data());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % kBlock, 0u);
        std::memset(data, 7, bytes);
        EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, 6);
      }
      EXPECT_EQ(VoronoiBlockCache::ThreadStatistics().keptBlocks, 6u);
      // The next largest blocks taken are the room's own.
      std::set<char*> taken;
      for (int i = 0; i < 6; ++i) taken.insert(static_cast<char*>(VoronoiBlockCache::Take(kLargest)));
      std::set<char*> room;
      for (int i = 0; i < 6; ++i) room.insert(data + i * kBlock);
      EXPECT_EQ(taken, room);
      EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, 6);
      for (char* b : taken) VoronoiBlockCache::Give(b, kLargest);
    }
    // Without a retention the blocks beyond the bound are released.
    const int overBound = static_cast<int>(VoronoiBlockCache::kKeptBytes / kBlock) + 3;
    const std::size_t keptBefore = VoronoiBlockCache::ThreadStatistics().keptBlocks;
    { const VoronoiBlockCache::Room room(overBound * kBlock); }
    VoronoiBlockCache::Statistics s = VoronoiBlockCache::ThreadStatistics();
    EXPECT_LE(s.keptBytes, VoronoiBlockCache::kKeptBytes);
    EXPECT_GT(s.releasedBlocks, 0u);
    EXPECT_EQ(s.keptBlocks + s.releasedBlocks, keptBefore + overBound);
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, static_cast<int64_t>(s.keptBlocks + s.releasedBlocks));
    {
      const VoronoiBlockCache::Room small(VoronoiBlockCache::kLeastRoomBytes - 1);
      EXPECT_EQ(small.Blocks(), 0u);
      std::memset(small.Data(), 7, VoronoiBlockCache::kLeastRoomBytes - 1);
    }
    EXPECT_EQ(VoronoiBlockCache::ThreadStatistics().keptBlocks, s.keptBlocks);
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, static_cast<int64_t>(s.keptBlocks + s.releasedBlocks));
  }).join();
}

// Largest blocks beyond the bound are released up to the list's room and unmapped past it; the next takes find
// the kept ones first, then the released ones, with no new block from the system; the thread's end unmaps them.
TEST(VoronoiBlockCache, LargestBlocksBeyondTheBoundAreReleasedAndTakenAgain) {
  const int64_t start = VoronoiBlockCache::SystemBlocks();
  std::thread([start] {
    constexpr int kLargest = VoronoiBlockCache::kSizeClasses - 1;
    const size_t fit = VoronoiBlockCache::kKeptBytes / VoronoiBlockCache::kLargestBlockBytes;
    const size_t held = fit + VoronoiBlockCache::kReleasedBlocks;
    std::vector<char*> blocks;
    for (size_t i = 0; i < held + 3; ++i) {
      blocks.push_back(static_cast<char*>(VoronoiBlockCache::Take(kLargest)));
      blocks.back()[i % VoronoiBlockCache::kLargestBlockBytes] = 1;
    }
    for (char* b : blocks) VoronoiBlockCache::Give(b, kLargest);
    VoronoiBlockCache::Statistics s = VoronoiBlockCache::ThreadStatistics();
    EXPECT_EQ(s.keptBlocks, fit);
    EXPECT_EQ(s.releasedBlocks, VoronoiBlockCache::kReleasedBlocks);
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, static_cast<int64_t>(held));

    const std::set<char*> given(blocks.begin(), blocks.end());
    std::vector<char*> again;
    for (size_t i = 0; i < held; ++i) {
      again.push_back(static_cast<char*>(VoronoiBlockCache::Take(kLargest)));
      EXPECT_EQ(given.count(again.back()), 1u) << i;
      // A released block is as writable as a kept one.
      again.back()[VoronoiBlockCache::kLargestBlockBytes - 1] = 2;
      if (i + 1 == fit) {
        EXPECT_EQ(VoronoiBlockCache::ThreadStatistics().keptBlocks, 0u);
        EXPECT_EQ(VoronoiBlockCache::ThreadStatistics().releasedBlocks, VoronoiBlockCache::kReleasedBlocks);
      }
    }
    EXPECT_EQ(std::set<char*>(again.begin(), again.end()).size(), held);
    EXPECT_EQ(VoronoiBlockCache::ThreadStatistics().releasedBlocks, 0u);
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, static_cast<int64_t>(held));
    for (char* b : again) VoronoiBlockCache::Give(b, kLargest);
  }).join();
  EXPECT_EQ(VoronoiBlockCache::SystemBlocks(), start);
}

TEST(VoronoiBlockCache, BlocksGoBackToTheSystemWhenTheirThreadEnds) {
  const int64_t start = VoronoiBlockCache::SystemBlocks();
  std::vector<void*> handedOver;
  std::thread([&] {
    for (int c = 0; c < VoronoiBlockCache::kSizeClasses; ++c) {
      VoronoiBlockCache::Give(VoronoiBlockCache::Take(c), c);
      handedOver.push_back(VoronoiBlockCache::Take(c));
    }
    {
      VoronoiStore<VoronoiVertex> store(nullptr);
      for (int i = 0; i < 50000; ++i) store.emplace_back().radius = i;
    }
    EXPECT_GT(VoronoiBlockCache::ThreadStatistics().keptBlocks, 0u);
  }).join();
  // The blocks kept by the ended thread are freed; the ones still held are not.
  EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, VoronoiBlockCache::kSizeClasses);

  // Blocks taken on one thread and given back on another are kept by the other, and freed when it ends.
  std::thread([&] {
    for (int c = 0; c < VoronoiBlockCache::kSizeClasses; ++c) VoronoiBlockCache::Give(handedOver[c], c);
    EXPECT_EQ(VoronoiBlockCache::ThreadStatistics().keptBlocks, std::size_t(VoronoiBlockCache::kSizeClasses));
  }).join();
  EXPECT_EQ(VoronoiBlockCache::SystemBlocks(), start);

  // A store that outlives its thread's cache at thread exit frees its blocks straight to the system.
  std::thread([] {
    thread_local VoronoiStore<VoronoiEdge> lateStore(nullptr);  // made before the cache, so destroyed after it
    for (int i = 0; i < 30000; ++i) lateStore.emplace_back().mark = i;
  }).join();
  EXPECT_EQ(VoronoiBlockCache::SystemBlocks(), start);
}

}  // namespace
