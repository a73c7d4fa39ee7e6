// VDA-FS reading from the file to entities, both passes, on a generated file of 10^4 SURF statements of
// 2 x 2 bicubic patches (about 40 MB of cards), reported as cards and megabytes a second. No library on
// Debian reads VDA-FS, so there is no peer to run beside it; the aim is the IGES reader's rate on a file of
// the same size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "bench/ReaderBench.h"
#include "Runtime/ThreadDatabase.h"
#include "VDA/VDAFile.h"
#include "VDAGeometry/VDAGeometryClasses.h"

namespace {

constexpr int kSurfaces = 10000;

class CardWriter {
public:
  explicit CardWriter(std::ofstream& out) : out_(out) {}
  void Card(std::string text) {
    text.resize(72, ' ');
    char sequence[16];
    std::snprintf(sequence, sizeof sequence, "%08d", ++sequence_ % 100000000);
    out_ << text << sequence << "\r\n";
    ++cards;
  }
  void Statement(const std::string& head, const std::vector<std::string>& values) {
    std::string line = head;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string piece = values[i] + (i + 1 < values.size() ? "," : "");
      if (line.size() + piece.size() > 72) {
        Card(line);
        line.clear();
      }
      line += piece;
    }
    Card(line);
  }
  std::int64_t cards = 0;

private:
  std::ofstream& out_;
  int sequence_ = 0;
};

struct GeneratedFile {
  std::filesystem::path path;
  std::int64_t cards = 0;
  std::int64_t bytes = 0;

  GeneratedFile() {
    path = std::filesystem::temp_directory_path() / ("millrook-bench-" + std::to_string(getpid()) + ".vda");
    std::ofstream out(path, std::ios::binary);
    CardWriter writer(out);
    writer.Card("HEADER   = HEADER / 0");
    char value[32];
    for (int s = 0; s < kSurfaces; ++s) {
      std::vector<std::string> values = {"2", "2", "0", "1", "2", "0", "1", "2"};
      for (int patch = 0; patch < 4; ++patch) {
        values.push_back("4");
        values.push_back("4");
        for (int k = 0; k < 48; ++k) {
          std::snprintf(value, sizeof value, "%.10f", (s % 97) * 0.013 + patch * 0.5 + k * 0.0173);
          values.push_back(value);
        }
      }
      char head[32];
      std::snprintf(head, sizeof head, "S%-7d = SURF / ", s);
      writer.Statement(head, values);
    }
    writer.Card("END      = END");
    out.close();
    cards = writer.cards;
    bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  }
  ~GeneratedFile() { std::filesystem::remove(path); }
};

const GeneratedFile& File() {
  static const GeneratedFile file;
  return file;
}

void BM_ReadVDAFileToEntities(benchmark::State& state) {
  RegisterVDAGeometryClasses();
  const GeneratedFile& generated = File();
  for (auto _ : state) {
    state.PauseTiming();
    auto database = MakeQuietBenchDatabase();
    CThreadDatabaseScope scope(database.get());
    state.ResumeTiming();
    CVDAFile file(CString::FromUtf8(generated.path.string()));
    file.SetCollectErrors(true);
    EntityList keys, created;
    if (!file.Load(database.get(), keys)) state.SkipWithError("the generated file did not load");
    for (const CEntityKey key : keys) file.InputEntity(key, database.get(), created);
    benchmark::DoNotOptimize(keys.GetCount());
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  ReportReadRates(state, "cards/s", generated.cards, generated.bytes);
}
BENCHMARK(BM_ReadVDAFileToEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
