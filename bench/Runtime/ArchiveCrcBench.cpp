#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Runtime/Compression/ArchiveCrc.h"
#include "Runtime/Compression/Compression.h"
#include "bench/PeerComparison.h"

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

// Archive records run from a few bytes to megabytes. The peer is zlib's CRC-32 (what gzip text files pay) over
// the same bytes; "ratio" above 1 means the archive CRC is the faster.
void BM_ArchiveCrc(benchmark::State& state) {
  const auto bytes = SampleBytes(static_cast<std::size_t>(state.range(0)));
  const int batch = static_cast<int>(std::max<std::int64_t>(1, (64 << 10) / state.range(0)));
  CompareWithPeer(
      state,
      [&] {
        ArchiveCrc crc;
        crc.Update(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(crc.Value());
      },
      [&] { benchmark::DoNotOptimize(Crc32(0, bytes.data(), bytes.size())); },
      batch);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * batch * state.range(0));
}
BENCHMARK(BM_ArchiveCrc)->Arg(64)->Arg(4096)->Arg(64 << 10)->Arg(1 << 20)->UseManualTime();

// The table path alone, as processors without carry-less multiplication run it.
void BM_ArchiveCrcSliced(benchmark::State& state) {
  const auto bytes = SampleBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(archive_crc::UpdateSliced(0, bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ArchiveCrcSliced)->Arg(4096)->Arg(1 << 20);

// The 128-bit folding, as processors without 512-bit carry-less multiplication run it.
void BM_ArchiveCrcFolded(benchmark::State& state) {
  if (!archive_crc::HasCarryLessMultiply()) return state.SkipWithError("no carry-less multiplication here");
  const auto bytes = SampleBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(archive_crc::UpdateFolded(0, bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ArchiveCrcFolded)->Arg(4096)->Arg(1 << 20);

}  // namespace
