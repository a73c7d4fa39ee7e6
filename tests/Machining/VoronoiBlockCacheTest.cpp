// The blocks of the Voronoi stores: a diagram built on blocks another diagram has used is the diagram built on
// fresh ones, on several threads at once; the thread cache keeps touched blocks up to its bound and gives them
// back to the system when its thread ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Machining/VoronoiBlockCache.h"
#include "Machining/VoronoiDiagram.h"
#include "VoronoiFixtures.h"

using namespace voronoi_test;

namespace {

// Every field of every object of a diagram, pointers written as (store, position): equal texts are equal
// diagrams whatever memory they live in.
class DiagramDump {
public:
  explicit DiagramDump(const VoronoiDiagram& d) {
    uint64_t store = 0;
    const auto index = [&](const auto& objects) {
      uint64_t i = 0;
      for (const auto& object : objects) where_[&object] = store << 32 | i++;
      ++store;
    };
    for (const VoronoiPolygon& polygon : d.polygons) {
      index(polygon.nodes);
      index(polygon.sites);
    }
    index(d.vertices);
    index(d.edges);
    index(d.bottlenecks);

    Add(d.attempts), Add(d.events), Add(d.profileCount), Add(d.perturbation), Add(d.boxPerimeter);
    Ref(d.startNode);
    for (const BoundaryNode* n : d.bridgeOtherNodes) Ref(n);
    for (const BoundaryNode* n : d.bridgeHoleNodes) Ref(n);
    for (const VoronoiPolygon& polygon : d.polygons) {
      Add(polygon.isHole), Ref(polygon.firstSite), Ref(polygon.extremeSite), Add(polygon.extremePoint);
      Add(polygon.extremeValue);
      for (const BoundaryNode& n : polygon.nodes) {
        Vertex(n);
        Ref(n.redirectStart), Ref(n.redirectEnd), Add(n.dir);
      }
      for (const VoronoiSite& s : polygon.sites) {
        Ref(s.start), Ref(s.end), Add(s.normalOrCentre), Add(s.offsetOrRadius), Ref(s.topVertex);
        Ref(s.topJunction), Ref(s.crossingEdgeAsRight), Ref(s.crossingEdgeAsLeft), Ref(s.sweepLeft);
        Ref(s.sweepRight), Ref(s.sweepEvent), Ref(s.mergedInto), Add(s.xoiIndex), Add(s.regionId);
        Add(s.geometryValid), Add(s.isArc), Add(s.breakMarker);
      }
    }
    for (const VoronoiVertex& v : d.vertices) Vertex(v);
    for (const VoronoiEdge& e : d.edges) {
      for (double x : e.data) Add(x);
      Ref(e.left), Ref(e.right), Ref(e.start), Ref(e.end), Ref(e.pending), Add(e.kind), Add(e.mark);
      Add(e.regionId), Add(e.branch);
    }
    for (const VoronoiVertex& v : d.bottlenecks) Vertex(v);
  }

  const std::string& Text() const { return text_; }

private:
  void Vertex(const VoronoiVertex& v) {
    Add(v.pos), Add(v.radius), Ref(v.siteA), Add(v.paramA), Ref(v.siteB), Add(v.paramB), Ref(v.siteC);
    Add(v.paramC), Ref(v.siteD), Add(v.paramD);
    for (const VoronoiEdge* e : v.edge) Ref(e);
    Ref(v.climbEnd), Add(v.kind), Add(v.xoiIndex), Add(v.regionId);
  }
  void Ref(const void* p) {
    if (!p) return Add(~uint64_t(0));
    const auto it = where_.find(p);
    Add(it == where_.end() ? ~uint64_t(1) : it->second);
  }
  void Add(const CVector2d& v) { Add(v.x), Add(v.y); }
  void Add(double x) { Add(std::bit_cast<uint64_t>(x)); }
  void Add(int32_t x) { Add(static_cast<uint64_t>(static_cast<uint32_t>(x))); }
  void Add(int64_t x) { Add(static_cast<uint64_t>(x)); }
  void Add(bool x) { Add(uint64_t(x ? 1 : 0)); }
  void Add(uint64_t x) { text_.append(reinterpret_cast<const char*>(&x), sizeof x); }

  std::unordered_map<const void*, uint64_t> where_;
  std::string text_;
};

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

    // More largest blocks than the bound holds: the cache keeps what fits and frees the rest.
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
    EXPECT_EQ(VoronoiBlockCache::SystemBlocks() - start, static_cast<int64_t>(s.keptBlocks));
  }).join();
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
