// VRML world writing throughput: a 10^6-triangle face set and a 10^5-move polyline, plain and gzip-compressed.
// The rate counts the text written (the uncompressed size), so the two forms compare directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Database/ColourDefinition.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Render/VRMLWriter.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr int kTriangles = 1000000;
constexpr int kMoves = 100000;

std::filesystem::path Folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

void WriteWorld(benchmark::State& state, bool compressed) {
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  options.pageFileFolder = Folder().string();
  CEntityDatabase database(options);
  CEntityKey colour;
  {
    CEntityHolderW<CColorDefinition> definition(&database, colour, 5100);
    definition->SetColor(0.5f, 0.5f, 0.5f, 1.0f);
  }
  const std::filesystem::path path = Folder() / (compressed ? "bench_world_gz.wrl" : "bench_world.wrl");
  const CString name = CString::FromUtf8(path.string());
  std::uintmax_t plainBytes = 0;
  for (auto _ : state) {
    CBox3f origin;
    origin.AddPoint({0, 0, 0});
    CVRMLWriter writer(origin, &database, name, compressed, -1);
    for (int i = 0; i < kTriangles; ++i) {
      const float x = static_cast<float>(i % 1000) * 0.1f, y = static_cast<float>(i / 1000) * 0.1f;
      const float z = std::sin(x) * std::cos(y);
      writer.DrawTriangle({x, y, z}, {x + 0.1f, y, z}, {x, y + 0.1f, z}, CVRMLWriter::kTriangles, 0);
    }
    writer.WriteFaceSet(colour);
    for (int i = 0; i < kMoves; ++i) {
      const float t = static_cast<float>(i) * 0.01f;
      writer.DrawLineSegment({t, std::sin(t), 1}, {t + 0.01f, std::sin(t + 0.01f), 1}, i > 0, 0);
    }
    writer.EndPrimitive();
    writer.WriteLineSet(colour);
    writer.Close();
  }
  if (!compressed) plainBytes = std::filesystem::file_size(path);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  if (plainBytes) state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plainBytes));
  std::filesystem::remove(path);
}

void BM_VRMLWorldPlain(benchmark::State& state) { WriteWorld(state, false); }
void BM_VRMLWorldCompressed(benchmark::State& state) { WriteWorld(state, true); }

BENCHMARK(BM_VRMLWorldPlain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VRMLWorldCompressed)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
