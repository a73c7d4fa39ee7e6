// RAW, TRI, DMT and TTR loading from the file to raw surface entities, on the height field of the STL load
// benchmark (10^6 facets). DMT and TTR aim at the binary STL rate, RAW and TRI at the ASCII STL rate. Where
// Assimp is installed, its RAW importer with vertex welding runs on the same RAW file, one triangle a line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "HeightFieldMesh.h"
#include "Formats/Mesh/DMTFile.h"
#include "Formats/Mesh/RAWFile.h"
#include "Formats/Mesh/TRIFile.h"
#include "Formats/Mesh/TTRFile.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "bench/PeerComparison.h"

#ifdef MILLROOK_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

namespace {

using namespace height_field;

// Writes the shared height field in four mesh formats and times loading each into raw surface
// entities. The writers build the whole file in memory and save it at once; RAW and TTR repeat the
// corners of every facet, while TRI and DMT store the points once and refer to them by number. A
// generated file belongs to a function-level static, so it is written on first use and deleted at
// exit. LoadFile is the common timing loop, with a new database for each pass and raw cleaning
// held to one thread. The Assimp benchmark shares the RAW file and is built only where that
// library is present.
std::filesystem::path BenchFile(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("millrook-bench-") + std::to_string(getpid()) + name);
}

// Appends the bytes as they lie in memory, so the byte order is the machine's own and the width is
// that of T.
template <class T>
void Put(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void Save(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Seven significant digits, so 1000 becomes 1.000000e+03. Equal floats give equal text, so a
// corner shared by several facets reads back the same each time and can still be joined.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6e", value);
  return text;
}

std::string WriteRAW() {
  const std::filesystem::path path = BenchFile(".raw");
  std::string text = "bench\n";
  ForEachFacet([&](const float* a, const float* b, const float* c) {
    // Compares pointers, not values: the line ends only after the third coordinate of corner c,
    // which puts nine numbers on a line.
    for (const float* p : {a, b, c})
      for (int k = 0; k < 3; ++k) text += Number(p[k]) + (p == c && k == 2 ? "\n" : " ");
  });
  Save(path, text);
  return path.string();
}

std::string WriteTRI() {
  const std::filesystem::path path = BenchFile(".tri");
  std::string text = "bench\n*1 @1\n1\nheight field\nrow order\n";
  text += "0 0 " + std::to_string(kPoints) + " " + std::to_string(kFacets) + " 0\n";
  for (int k = 0; k < 31; ++k) text += "0 ";
  text += "\n";
  // The points must come in the row order that PointIndex assumes, because the facets below refer
  // to them by position.
  ForEachPoint([&](float x, float y, float z) { text += Number(x) + " " + Number(y) + " " + Number(z) + " 0 0 1 0 0\n"; });
  ForEachIndexedFacet([&](std::int32_t a, std::int32_t b, std::int32_t c) {
    // Numbers in this format count from 1, hence the added one; the DMT writer stores the same
    // numbers from 0.
    text += std::to_string(a + 1) + " " + std::to_string(b + 1) + " " + std::to_string(c + 1) + "\n";
  });
  Save(path, text);
  return path.string();
}

// Little-endian floats, one block.
std::string WriteDMT() {
  const std::filesystem::path path = BenchFile(".dmt");
  std::string bytes = "bench";
  bytes.push_back('\0');
  // The type is spelled out because a plain 1000 is an int and would take four bytes instead of
  // two, shifting all that follows. The same holds for the closing 1000.
  Put<std::uint16_t>(bytes, 1000);
  for (const std::int32_t word : {1, 1, 0, 0}) Put(bytes, word);
  // The counts are 1001 x 501 = 501,501 points and 1,000,000 facets, and must agree with what the
  // two loops below write.
  for (const std::int32_t word : {0, static_cast<std::int32_t>(kPoints), static_cast<std::int32_t>(kFacets)}) Put(bytes, word);
  ForEachPoint([&](float x, float y, float z) {
    for (const float v : {x, y, z}) Put(bytes, v);
  });
  ForEachIndexedFacet([&](std::int32_t a, std::int32_t b, std::int32_t c) {
    for (const std::int32_t i : {a, b, c}) Put(bytes, i);
  });
  Put<std::int16_t>(bytes, 1000);
  Save(path, bytes);
  return path.string();
}

std::string WriteTTR() {
  const std::filesystem::path path = BenchFile(".ttr");
  std::string bytes(80, '\0');
  bytes += "BRTR";
  for (const std::int32_t word : {static_cast<std::int32_t>(kFacets), 0, 0}) Put(bytes, word);
  for (int k = 0; k < 6; ++k) Put(bytes, 0.0f);
  ForEachFacet([&](const float* a, const float* b, const float* c) {
    // Twelve bytes are the three floats of a corner. With no shared points, 3,000,000 corners are
    // stored for 501,501 grid nodes, about 36 MB against 18 MB for DMT.
    for (const float* p : {a, b, c}) bytes.append(reinterpret_cast<const char*>(p), 12);
  });
  Save(path, bytes);
  return path.string();
}

// Written once on first use and removed when the program ends.
struct CGeneratedFile {
  explicit CGeneratedFile(std::string written) : path(std::move(written)) {}
  // Deletes the file with the object, so the object should stay one static: a copy going out of
  // scope would remove the file while it is still needed.
  ~CGeneratedFile() { std::filesystem::remove(path); }
  std::string path;
};

// Periods of an hour are far longer than a load, which keeps this periodic background work out of
// the measured passes.
CEntityDatabaseOptions QuietOptions() {
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  return options;
}

// Works for any reader that is built from a path and has the same Load signature, which lets the
// four formats share one loop.
template <class Reader>
void LoadInto(CEntityDatabase& database, const std::string& path, benchmark::State& state) {
  Reader file(CString::FromUtf8(path));
  EntityList keys(false);
  CProgressScope progress = CProgressScope::ConstructSilent();
  if (!file.Load(&database, keys, progress)) state.SkipWithError("the generated file did not load");
  benchmark::DoNotOptimize(keys.GetCount());
}

// Call it after the loop, when the iteration count is final. The rate is a million facets times
// the passes, over the measured time.
void CountFacets(benchmark::State& state) {
  state.counters["facets/s"] =
      benchmark::Counter(static_cast<double>(kFacets) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The raw cleaning of a RAW soup runs on one core, as the STL loads it is compared with do.
template <class Reader>
void LoadFile(benchmark::State& state, const std::string& path) {
  RegisterRawSurfaceClasses();
  SetRawCleaningThreads(1);
  for (auto _ : state) {
    state.PauseTiming();
    auto database = std::make_unique<CEntityDatabase>(QuietOptions());
    state.ResumeTiming();
    LoadInto<Reader>(*database, path, state);
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  // The thread count is a global setting that outlives this function, so it is put back to 0, the
  // value for every core, before other benchmarks run.
  SetRawCleaningThreads(0);
  CountFacets(state);
}

// Both RAW benchmarks go through this function, so they read the same file and it is written only
// once.
const std::string& RAWFile() {
  static const CGeneratedFile file(WriteRAW());
  return file.path;
}

void BM_LoadRAW(benchmark::State& state) { LoadFile<CRAWFile>(state, RAWFile()); }
void BM_LoadTRI(benchmark::State& state) {
  // The framework may call this function several times while it looks for a suitable iteration
  // count. The static keeps the file from being written again, and it is ready before the loop
  // starts.
  static const CGeneratedFile file(WriteTRI());
  LoadFile<CTRIFile>(state, file.path);
}
void BM_LoadDMT(benchmark::State& state) {
  static const CGeneratedFile file(WriteDMT());
  LoadFile<CDMTFile>(state, file.path);
}
void BM_LoadTTR(benchmark::State& state) {
  static const CGeneratedFile file(WriteTTR());
  LoadFile<CTTRFile>(state, file.path);
}

#ifdef MILLROOK_HAVE_ASSIMP
// Assimp's RAW importer with its vertex welding on the same file, against this kernel's load on one core.
void BM_LoadRAWVsAssimp(benchmark::State& state) {
  RegisterRawSurfaceClasses();
  // Called for its effect: the file is written now and not inside the first timed load.
  RAWFile();
  SetRawCleaningThreads(1);
  std::unique_ptr<CEntityDatabase> database;
  Assimp::Importer importer;
  CompareWithPeer(
      state, [&] { database = std::make_unique<CEntityDatabase>(QuietOptions()); },
      [&] { LoadInto<CRAWFile>(*database, RAWFile(), state); },
      [&] {
        const aiScene* scene = importer.ReadFile(RAWFile(), aiProcess_JoinIdenticalVertices);
        if (!scene || scene->mNumMeshes == 0) state.SkipWithError("Assimp did not import the file");
        // The importer owns the scene it returns, so it is released through the importer and not
        // deleted. As this happens within the peer's function, its cost belongs to the peer's
        // time.
        importer.FreeScene();
      },
      1);
  SetRawCleaningThreads(0);
  CountFacets(state);
}
BENCHMARK(BM_LoadRAWVsAssimp)->Unit(benchmark::kMillisecond)->UseManualTime();
#endif

}  // namespace

// Real time makes facets/s a rate by the wall clock and not by the processor time of the calling
// thread.
BENCHMARK(BM_LoadDMT)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTTR)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTRI)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadRAW)->Unit(benchmark::kMillisecond)->UseRealTime();
