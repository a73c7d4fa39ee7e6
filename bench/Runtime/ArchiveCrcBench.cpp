#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/ArchiveCrc.h"
#include "Runtime/Compression.h"

namespace {

std::vector<unsigned char> SampleBytes(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<unsigned char>(state >> 24);
  }
  return bytes;
}

// Archive records run from a few bytes to megabytes.
void BM_ArchiveCrc(benchmark::State& state) {
  const auto bytes = SampleBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ArchiveCrc crc;
    crc.Update(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(crc.Value());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ArchiveCrc)->Arg(64)->Arg(4096)->Arg(1 << 20);

// zlib's CRC for comparison: what gzip text files pay.
void BM_GzipCrc32(benchmark::State& state) {
  const auto bytes = SampleBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Crc32(0, bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GzipCrc32)->Arg(1 << 20);

}  // namespace
