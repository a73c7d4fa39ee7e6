// The point merge's sort of one run of 512,000 facets (1,536,000 corners of a height field), by buckets first
// against digit by digit, on one thread and on four; with "runs" 2, two such sorts run side by side, as the
// runs of one file are cleaned, so they share the memory bandwidth.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "Tessellation/RawSurfaces/RadixSort.h"
#include "Tessellation/RawSurfaces/WorkTeam.h"

namespace {

struct CCorner {
  std::array<float, 3> point;
  std::int32_t slot;
};

std::uint32_t OrderKey(float value) { return std::bit_cast<std::uint32_t>(value) | 0x80000000u; }

std::vector<CCorner> HeightFieldCorners() {
  constexpr int kColumns = 1000, kRows = 256;
  std::vector<CCorner> corners;
  corners.reserve(6u * kColumns * kRows);
  auto add = [&](int i, int j) {
    const float z = static_cast<float>(std::sin(i * 0.01) * std::cos(j * 0.02) * 10.0);
    corners.push_back({{float(i), float(j), z}, static_cast<std::int32_t>(corners.size())});
  };
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      add(i, j), add(i + 1, j), add(i + 1, j + 1);
      add(i, j), add(i + 1, j + 1), add(i, j + 1);
    }
  return corners;
}

void SortCorners(benchmark::State& state, RadixSortWay way) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const auto runs = static_cast<std::size_t>(state.range(1));
  const std::vector<CCorner> input = HeightFieldCorners();
  std::vector<std::vector<CCorner>> items(runs), rooms(runs, std::vector<CCorner>(input.size()));
  std::vector<std::unique_ptr<CWorkTeam>> teams;
  for (std::size_t run = 0; run < runs; ++run) teams.push_back(std::make_unique<CWorkTeam>(threads));
  auto word = [](const CCorner& corner, int w) { return OrderKey(corner.point[static_cast<std::size_t>(w)]); };
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& run : items) run = input;
    state.ResumeTiming();
    std::vector<std::thread> others;
    for (std::size_t run = 1; run < runs; ++run)
      others.emplace_back([&, run] {
        RadixSort<3>(items[run].data(), input.size(), word, [] {}, *teams[run], rooms[run].data(), way);
      });
    RadixSort<3>(items[0].data(), input.size(), word, [] {}, *teams[0], rooms[0].data(), way);
    for (std::thread& other : others) other.join();
    benchmark::DoNotOptimize(items[0].data());
  }
}

void BM_RadixSortCornersByBuckets(benchmark::State& state) { SortCorners(state, RadixSortWay::kChosen); }
void BM_RadixSortCornersDigitByDigit(benchmark::State& state) { SortCorners(state, RadixSortWay::kDigitByDigit); }

}  // namespace

BENCHMARK(BM_RadixSortCornersByBuckets)->Args({1, 1})->Args({4, 2})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RadixSortCornersDigitByDigit)->Args({1, 1})->Args({4, 2})->Unit(benchmark::kMillisecond)->UseRealTime();
