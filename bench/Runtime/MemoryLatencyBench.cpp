// What one memory access costs when nothing can be fetched ahead: a chase through a random cycle of cache lines
// over 1 MiB to 1 GiB on huge pages. The builds whose time per item grows with their size (the Voronoi diagram
// of a million sites is about 1 GiB) are bound by this curve, so it tells how much of that growth the machine
// itself sets.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "Runtime/SystemMemory.h"

namespace {

struct alignas(64) Line {
  uint32_t next;
};

struct FreeBlock {
  void operator()(void* p) const noexcept { FreeSystemMemory(p); }
};

void BM_RandomAccessLatency(benchmark::State& state) {
  const size_t lines = (static_cast<size_t>(state.range(0)) << 20) / sizeof(Line);
  // 2 MiB of slack puts the lines on a huge-page boundary.
  constexpr size_t kHugePage = size_t(2) << 20;
  std::unique_ptr<void, FreeBlock> block(AllocateSystemMemory(lines * sizeof(Line) + kHugePage));
  const auto base = (reinterpret_cast<uintptr_t>(block.get()) + kHugePage - 1) & ~(kHugePage - 1);
  Line* const line = reinterpret_cast<Line*>(base);
  PreferHugePages(line, lines * sizeof(Line));
  // One cycle through every line in a random order (a shuffled permutation, each line leading to the next).
  std::vector<uint32_t> order(lines);
  std::iota(order.begin(), order.end(), 0u);
  std::mt19937_64 random(20261216);
  for (size_t i = lines - 1; i > 0; --i) std::swap(order[i], order[random() % (i + 1)]);
  for (size_t i = 0; i < lines; ++i) line[order[i]].next = order[(i + 1) % lines];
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
BENCHMARK(BM_RandomAccessLatency)->RangeMultiplier(4)->Range(1, 1024)->Unit(benchmark::kMillisecond);

}  // namespace
