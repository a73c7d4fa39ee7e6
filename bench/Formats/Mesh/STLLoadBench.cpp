// STL loading from the file to raw surface entities, binary and ASCII, on a generated mesh of 10^6 facets: a
// height field of 1000 x 500 cells, two facets a cell, written in row order as exporters write such surfaces.
// Where Assimp is installed, its import with vertex welding runs on the same file beside the one-core load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "Formats/Mesh/STLFile.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "bench/PeerComparison.h"
#include "HeightFieldMesh.h"

#ifdef MILLROOK_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

namespace {

using height_field::ForEachFacet;
using height_field::kFacets;

std::filesystem::path BenchFile(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("millrook-bench-") + std::to_string(getpid()) + name);
}

std::string WriteBinary() {
  const std::filesystem::path path = BenchFile(".binary.stl");
  std::string bytes(80, '\0');
  bytes.reserve(84 + 50 * kFacets);
  const auto count = static_cast<std::uint32_t>(kFacets);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  ForEachFacet([&](const float* a, const float* b, const float* c) {
    const float normal[3] = {0, 0, 1};
    for (const float* p : {normal, a, b, c}) bytes.append(reinterpret_cast<const char*>(p), 12);
    bytes.append(2, '\0');
  });
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

std::string WriteASCII() {
  const std::filesystem::path path = BenchFile(".ascii.stl");
  std::string text = "solid bench\n";
  char line[128];
  ForEachFacet([&](const float* a, const float* b, const float* c) {
    text += "facet normal 0 0 1\n outer loop\n";
    for (const float* p : {a, b, c}) {
      std::snprintf(line, sizeof line, "  vertex %.6e %.6e %.6e\n", p[0], p[1], p[2]);
      text += line;
    }
    text += " endloop\nendfacet\n";
  });
  text += "endsolid bench\n";
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  return path.string();
}

CEntityDatabaseOptions QuietOptions() {
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  return options;
}

// One load of the file into the database, cleaning on `threads` threads (0: every core).
void LoadInto(CEntityDatabase& database, const std::string& path, int threads, benchmark::State& state) {
  SetRawCleaningThreads(threads);
  CSTLFile file(CString::FromUtf8(path));
  EntityList keys(false);
  CProgressScope progress = CProgressScope::ConstructSilent();
  if (!file.Load(&database, keys, progress)) state.SkipWithError("the generated file did not load");
  benchmark::DoNotOptimize(keys.GetCount());
  SetRawCleaningThreads(0);
}

void CountFacets(benchmark::State& state) {
  state.counters["facets/s"] =
      benchmark::Counter(static_cast<double>(kFacets) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The processor time of every thread of the program, in seconds.
double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// "cpu ns/facet" is the processor time of all threads of the load itself per facet.
void LoadFile(benchmark::State& state, const std::string& path, int threads) {
  RegisterRawSurfaceClasses();
  double loadSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto database = std::make_unique<CEntityDatabase>(QuietOptions());
    state.ResumeTiming();
    const double start = ProcessSeconds();
    LoadInto(*database, path, threads, state);
    loadSeconds += ProcessSeconds() - start;
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  CountFacets(state);
  state.counters["cpu ns/facet"] =
      1e9 * loadSeconds / (static_cast<double>(kFacets) * static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
}

// Written once on first use and removed when the program ends.
struct CGeneratedFile {
  explicit CGeneratedFile(std::string written) : path(std::move(written)) {}
  ~CGeneratedFile() { std::filesystem::remove(path); }
  std::string path;
};

const std::string& BinaryFile() {
  static const CGeneratedFile file(WriteBinary());
  return file.path;
}

// The argument is the number of cleaning threads; 0 takes every core.
void BM_LoadBinarySTL(benchmark::State& state) { LoadFile(state, BinaryFile(), static_cast<int>(state.range(0))); }

void BM_LoadASCIISTL(benchmark::State& state) {
  static const CGeneratedFile file(WriteASCII());
  LoadFile(state, file.path, 1);
}

// Every core against one: "ratio" is the speed-up. Each side loads once untimed first, so that neither is
// timed on the process's first touch of the memory a load takes: the side that went first paid it alone.
void BM_LoadBinarySTLAllCoresVsOne(benchmark::State& state) {
  RegisterRawSurfaceClasses();
  BinaryFile();
  for (int threads : {0, 1}) {
    CEntityDatabase warmUp(QuietOptions());
    LoadInto(warmUp, BinaryFile(), threads, state);
  }
  std::unique_ptr<CEntityDatabase> ours, one;
  CompareWithPeer(
      state,
      [&] {
        ours = std::make_unique<CEntityDatabase>(QuietOptions());
        one = std::make_unique<CEntityDatabase>(QuietOptions());
      },
      [&] { LoadInto(*ours, BinaryFile(), 0, state); }, [&] { LoadInto(*one, BinaryFile(), 1, state); }, 1);
  CountFacets(state);
}

#ifdef MILLROOK_HAVE_ASSIMP
// Assimp importing the same file with its vertex welding, against this kernel's load on one core.
void BM_LoadBinarySTLVsAssimp(benchmark::State& state) {
  RegisterRawSurfaceClasses();
  BinaryFile();
  std::unique_ptr<CEntityDatabase> database;
  Assimp::Importer importer;
  CompareWithPeer(
      state, [&] { database = std::make_unique<CEntityDatabase>(QuietOptions()); },
      [&] { LoadInto(*database, BinaryFile(), 1, state); },
      [&] {
        const aiScene* scene = importer.ReadFile(BinaryFile(), aiProcess_JoinIdenticalVertices);
        if (!scene || scene->mNumMeshes == 0) state.SkipWithError("Assimp did not import the file");
        importer.FreeScene();
      },
      1);
  CountFacets(state);
}
BENCHMARK(BM_LoadBinarySTLVsAssimp)->Unit(benchmark::kMillisecond)->UseManualTime();
#endif

}  // namespace

BENCHMARK(BM_LoadBinarySTL)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBinarySTLAllCoresVsOne)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoadASCIISTL)->Unit(benchmark::kMillisecond)->UseRealTime();
