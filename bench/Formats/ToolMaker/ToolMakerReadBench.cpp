// ToolMaker reading from the file to entities, both passes, on a generated database of 10^4 rational bicubic
// NURB surfaces and 10^4 rational cubic NURB curves, reported as items and megabytes a second. No library on
// Debian reads ToolMaker databases, so there is no peer to run beside it; the aim is the IGES reader's rate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "bench/ReaderBench.h"
#include "Runtime/ThreadDatabase.h"
#include "Entry/TMDatabaseReader.h"
#include "Formats/ToolMaker/TMFile.h"
#include "tests/Formats/ToolMaker/TMDatabaseWriter.h"

namespace {

using namespace tm_testing;

// Both counts feed the items total that the rate is based on, 20000 with these values, so changing
// either keeps the report in step.
constexpr int kSurfaces = 10000;
constexpr int kCurves = 10000;

// Numbers start at 1 within each type, so surface 1 and curve 1 share a number and differ by type,
// 22 against 21.
Item Surface(int s) {
  Item item;
  item.type = 22;
  item.name = "NS";
  item.number = s + 1;
  item.body = {Int(1), Int(3), Int(3), Int(3), Int(3)};
  // Four zeros and four ones clamp a cubic with four poles: 4 + 3 + 1 = 8 knots, written once for
  // each direction.
  for (const double knot : {0, 0, 0, 0, 1, 1, 1, 1}) item.body.push_back(Real(knot));
  for (const double knot : {0, 0, 0, 0, 1, 1, 1, 1}) item.body.push_back(Real(knot));
  // i runs fastest within j. The fourth value changes with i because a constant there would leave
  // the surface polynomial instead of rational. For s = 100, i = 1, j = 2 the four values are 2,
  // 2, 0 and 1.1.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      for (const double value : {s * 0.01 + i, j * 1.0, 0.1 * ((i + j) % 3), 1.0 + 0.1 * (i % 2)})
        item.body.push_back(Real(value));
  item.trailer = Trailer(20, 0, 1, 0, 1);
  return item;
}

Item Curve(int c) {
  Item item;
  item.type = 21;
  item.name = "NC";
  item.number = c + 1;
  item.body = {Int(1), Int(3), Int(3)};
  for (const double knot : {0, 0, 0, 0, 1, 1, 1}) item.body.push_back(Real(knot));
  for (int i = 0; i < 4; ++i)
    for (const double value : {c * 0.01 + i, 0.5 * i, 0.0, 1.0 + 0.1 * (i % 2)}) item.body.push_back(Real(value));
  // The arguments are a count and a value: three zeros are appended, not a 3 and a 0.
  item.body.insert(item.body.end(), 3, 0);
  item.trailer = Trailer(20, 0, 0, 0, 0);
  return item;
}

// Owns the file on disk from constructor to destructor. Pass it by reference: the destructor of a
// copy would remove the file while the original still names it.
struct GeneratedFile {
  std::filesystem::path path;
  std::int64_t items = kSurfaces + kCurves;
  std::int64_t bytes = 0;

  GeneratedFile() {
    // The process id keeps two runs at the same moment from overwriting or removing each other's
    // file.
    path = std::filesystem::temp_directory_path() / ("millrook-bench-" + std::to_string(getpid()) + ".dtb");
    tm_testing::Database database;
    for (int s = 0; s < kSurfaces; ++s) database.items.push_back(Surface(s));
    for (int c = 0; c < kCurves; ++c) database.items.push_back(Curve(c));
    // The stream is a temporary that closes at the end of this statement, so file_size below sees
    // every byte.
    std::ofstream(path, std::ios::binary) << database.Bytes();
    bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  }
  ~GeneratedFile() { std::filesystem::remove(path); }
};

const GeneratedFile& File() {
  static const GeneratedFile file;
  return file;
}

void BM_ReadToolMakerFileToEntities(benchmark::State& state) {
  RegisterToolMakerClasses();
  const GeneratedFile& generated = File();
  for (auto _ : state) {
    state.PauseTiming();
    auto database = MakeQuietBenchDatabase();
    CThreadDatabaseScope scope(database.get());
    state.ResumeTiming();
    CTMFile file(CString::FromUtf8(generated.path.string()));
    EntityList keys(false), made(false);
    if (!file.Recognise() || !file.Load(database.get(), keys)) state.SkipWithError("the generated file did not load");
    for (const CEntityKey key : keys) file.ReadItem(key, database.get(), made);
    benchmark::DoNotOptimize(keys.GetCount());
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  ReportReadRates(state, "items/s", generated.items, generated.bytes);
}
BENCHMARK(BM_ReadToolMakerFileToEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
