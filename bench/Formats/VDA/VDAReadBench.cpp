// VDA-FS reading from the file to entities, both passes, on a generated file of 10^4 SURF statements of
// 2 x 2 bicubic patches (about 40 MB of cards), reported as cards and megabytes a second; and the net and
// untrimmed grid tessellation of the first hundred of those surfaces at 0.01 mm, in triangles a second. No
// library on Debian reads VDA-FS, so there is no peer to run beside it; the aim is the IGES reader's rate on a
// file of the same size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "bench/ReaderBench.h"
#include "Runtime/ThreadDatabase.h"
#include "Tessellation/TessellationClasses.h"
#include "bench/SurfaceTessellationBench.h"
#include "Formats/VDA/VDAFile.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"

namespace {

constexpr int kSurfaces = 10000;

// Lays text out as fixed cards of 82 bytes: 72 columns of text, 8 of sequence number, then CR and
// LF. It holds the stream by reference, so the stream must outlive it.
class CardWriter {
public:
  explicit CardWriter(std::ofstream& out) : out_(out) {}
  // Taken by value because resize pads it with blanks in place. The same call cuts text beyond 72
  // columns without notice, so callers must split first.
  void Card(std::string text) {
    text.resize(72, ' ');
    char sequence[16];
    // The modulus holds the number to eight digits; a ninth would lengthen the card. The first
    // card is 00000001.
    std::snprintf(sequence, sizeof sequence, "%08d", ++sequence_ % 100000000);
    out_ << text << sequence << "\r\n";
    ++cards;
  }
  // Fills cards greedily and breaks only between values, so a number is never split over two
  // cards. This relies on the head and each value with its comma being at most 72 characters long.
  void Statement(const std::string& head, const std::vector<std::string>& values) {
    std::string line = head;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string piece = values[i] + (i + 1 < values.size() ? "," : "");
      // For surface 0 the head takes 18 columns, the ten leading integers 20, and the first two
      // coefficients 13 and 14, which makes 65. The next needs 13, and 78 is over 72, so the card
      // goes out and that value starts a new one.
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
      // Two patches each way, then the breakpoints 0, 1, 2 for each of the two directions.
      std::vector<std::string> values = {"2", "2", "0", "1", "2", "0", "1", "2"};
      for (int patch = 0; patch < 4; ++patch) {
        values.push_back("4");
        values.push_back("4");
        // A 20 x 20 mm sheet per surface, 10 mm a patch, with a bicubic bump of its own in z.
        const double x0 = 10.0 * (patch % 2), y0 = 10.0 * (patch / 2);
        for (int k = 0; k < 48; ++k) {
          // Splits k into 16 coefficients for each of x, y and z, with i fastest: k = 21 gives
          // coordinate 1, i = 1, j = 1.
          const int coordinate = k / 16, i = k % 4, j = (k % 16) / 4;
          double c = 0.0;
          // Power-basis coefficients: a constant x0 and a linear term of 10 in the first
          // parameter, so x runs from x0 to x0 + 10 as that parameter goes from 0 to 1. y does the
          // same in the second parameter.
          if (coordinate == 0) c = i == 0 && j == 0 ? x0 : (i == 1 && j == 0 ? 10.0 : 0.0);
          if (coordinate == 1) c = i == 0 && j == 0 ? y0 : (i == 0 && j == 1 ? 10.0 : 0.0);
          // The sign alternates with i + j. Surface 1, patch 0, k = 32 gives -(0.013 + 0.5536) =
          // -0.5666. The heights repeat every 97 surfaces.
          if (coordinate == 2) c = ((s % 97) * 0.013 + patch * 0.5 + k * 0.0173) * ((i + j) % 2 ? 1.0 : -1.0);
          std::snprintf(value, sizeof value, "%.10f", c);
          values.push_back(value);
        }
      }
      char head[32];
      std::snprintf(head, sizeof head, "S%-7d = SURF / ", s);
      writer.Statement(head, values);
    }
    writer.Card("END      = END");
    // The stream is still in scope here, so it has to be closed by hand; otherwise file_size could
    // miss cards left in its buffer.
    out.close();
    cards = writer.cards;
    bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  }
  ~GeneratedFile() { std::filesystem::remove(path); }
};

// The first benchmark to call this pays for writing the file, and both share it. Calls stay ahead
// of the timed loops so that the writing is not measured.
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
    // Tearing down a database full of entities is not part of reading, so it happens with the
    // clock stopped.
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  ReportReadRates(state, "cards/s", generated.cards, generated.bytes);
}
BENCHMARK(BM_ReadVDAFileToEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kTessellatedSurfaces = 100;

void BM_TessellateVDASurfaces(benchmark::State& state) {
  RegisterVDAGeometryClasses();
  RegisterTessellationEntityClasses();
  const GeneratedFile& generated = File();
  auto database = MakeQuietBenchDatabase();
  CThreadDatabaseScope scope(database.get());
  CVDAFile file(CString::FromUtf8(generated.path.string()));
  EntityList keys, created;
  if (!file.Load(database.get(), keys)) state.SkipWithError("the generated file did not load");
  std::vector<CEntityKey> surfaces;
  // Only keys whose entity was made count towards the hundred, and the loop stops there, so the
  // rest of the file gets the first pass alone.
  for (const CEntityKey key : keys) {
    if (static_cast<int>(surfaces.size()) == kTessellatedSurfaces) break;
    if (file.InputEntity(key, database.get(), created)) surfaces.push_back(key);
  }
  const BenchSurfaceTessellation tessellation(0.01);
  long triangles = 0;
  for (auto _ : state) {
    for (const CEntityKey key : surfaces) {
      EvaluatorHolder<EvaSurface> none, surface;
      // Making the evaluator is inside the timed part, together with the tessellation.
      surface.Assign(CreateGeometryEvaluator(database.get(), key, CEntityKey(), 0, 0, none, -1, CEntityKey()));
      CEntityKey netKey;
      const CEntityKey made = tessellation.Tessellate(database.get(), *surface, netKey);
      state.PauseTiming();
      triangles += BenchSurfaceTessellation::Triangles(database.get(), made);
      // Both results are deleted after each surface, off the clock, so the database does not grow
      // from one iteration to the next.
      database->DeleteEntity(made);
      database->DeleteEntity(netKey);
      state.ResumeTiming();
    }
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
  // The total runs over all iterations, so this division gives the triangles of one pass over the
  // surfaces.
  state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TessellateVDASurfaces)->Unit(benchmark::kMillisecond);

}  // namespace
