// What one memory access costs when nothing can be fetched ahead: a chase through a random cycle of cache lines
// over 1 MiB to 1 GiB on huge pages, and over 1 GiB in runs that stay in one region of 4 KiB or 2 MiB, which
// tells the size of the pages the machine really translates in. The builds whose time per item grows with their
// size (the Voronoi diagram of a million sites is about 1 GiB) are bound by these curves, so they tell how much
// of that growth the machine itself sets.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "Runtime/Memory/SystemMemory.h"

namespace {

struct alignas(64) Line {
  uint32_t next;
};

struct FreeBlock {
  void operator()(void* p) const noexcept { FreeSystemMemory(p); }
};

// Lines on huge pages where the system has them: 2 MiB of slack puts them on a huge-page boundary.
class HugePageLines {
public:
  explicit HugePageLines(size_t count) : block_(AllocateSystemMemory(count * sizeof(Line) + kHugePage)) {
    const auto base = (reinterpret_cast<uintptr_t>(block_.get()) + kHugePage - 1) & ~(kHugePage - 1);
    lines_ = reinterpret_cast<Line*>(base);
    PreferHugePages(lines_, count * sizeof(Line));
  }
  Line* Get() const { return lines_; }

private:
  static constexpr size_t kHugePage = size_t(2) << 20;
  std::unique_ptr<void, FreeBlock> block_;
  Line* lines_ = nullptr;
};

// Links the lines in the given order into one cycle, follows it, and reports the time per step.
void Chase(benchmark::State& state, Line* line, const std::vector<uint32_t>& order) {
  const size_t n = order.size();
  for (size_t i = 0; i < n; ++i) line[order[i]].next = order[(i + 1) % n];
  constexpr int kSteps = 1 << 20;
  uint32_t at = order[0];
  for (auto _ : state) {
    for (int k = 0; k < kSteps; ++k) at = line[at].next;
    benchmark::DoNotOptimize(at);
  }
  state.counters["ns_per_access"] = benchmark::Counter(static_cast<double>(kSteps) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_RandomAccessLatency(benchmark::State& state) {
  const size_t lines = (static_cast<size_t>(state.range(0)) << 20) / sizeof(Line);
  const HugePageLines block(lines);
  // One cycle through every line in a random order (a shuffled permutation, each line leading to the next).
  std::vector<uint32_t> order(lines);
  std::iota(order.begin(), order.end(), 0u);
  std::mt19937_64 random(20261216);
  for (size_t i = lines - 1; i > 0; --i) std::swap(order[i], order[random() % (i + 1)]);
  Chase(state, block.Get(), order);
}
BENCHMARK(BM_RandomAccessLatency)->RangeMultiplier(4)->Range(1, 1024)->Unit(benchmark::kMillisecond);

// The same chase over 1 GiB, but sixteen accesses in turn stay within one region (4 KiB, 2 MiB, or the whole
// GiB) before it moves to another: none of them finds its line in a cache, but all after the first find their
// page's translation cached if the machine translates in pages of the region's size. An access within a 2 MiB
// region as slow as one anywhere tells that huge pages give no help with translation here (a virtual machine
// whose host maps its memory in 4 KiB pages).
void BM_GroupedAccessLatency(benchmark::State& state) {
  constexpr size_t kBytes = size_t(1) << 30;
  constexpr size_t kGroup = 16;
  constexpr size_t kSteps = size_t(1) << 20;
  const size_t regionBytes = static_cast<size_t>(state.range(0)) << 10;
  const size_t regions = kBytes / regionBytes, linesPerRegion = regionBytes / sizeof(Line);
  const HugePageLines block(kBytes / sizeof(Line));
  // Groups visit the regions in a random order, again and again, each time at random lines not visited yet
  // (a region gives out at most a quarter of its lines), so that the chase is one cycle.
  std::mt19937_64 random(20261217);
  std::vector<uint32_t> regionOrder(regions);
  std::iota(regionOrder.begin(), regionOrder.end(), 0u);
  for (size_t i = regions - 1; i > 0; --i) std::swap(regionOrder[i], regionOrder[random() % (i + 1)]);
  std::vector<bool> visited(kBytes / sizeof(Line));
  std::vector<uint32_t> order;
  order.reserve(kSteps);
  while (order.size() < kSteps) {
    const size_t first = regionOrder[(order.size() / kGroup) % regions] * linesPerRegion;
    for (size_t k = 0; k < kGroup; ++k) {
      size_t at = first + random() % linesPerRegion;
      while (visited[at]) at = first + random() % linesPerRegion;
      visited[at] = true;
      order.push_back(static_cast<uint32_t>(at));
    }
  }
  Chase(state, block.Get(), order);
}
BENCHMARK(BM_GroupedAccessLatency)->Arg(4)->Arg(2048)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
