// IGES reading from the file to entities, on a generated file of 10^5 curves (lines and cubic rational
// B-splines of eight control points, about 50 MB), in records and megabytes per second. The peer toolkit's
// reader runs beside it where it is installed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/PeerComparison.h"
#include "Database/EntityDatabase.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"

#ifdef MILLROOK_HAVE_OCCT
#include <IGESControl_Reader.hxx>
#endif

namespace {

// Writes a synthetic IGES file once and times reading it back into an empty database. Directory
// and parameter lines are collected side by side, since a directory entry needs the position and
// number of its parameter lines, and are then written in the section order S, G, D, P, T. LoadInto
// performs one checked load for both benchmarks; the second, built only with Open CASCADE, runs
// that reader on the same file. The geometry classes are registered and the file generated before
// any timing starts.
constexpr int kEntities = 100000;

// Cuts or pads the text to exactly the given width. The format goes by column, so one character
// too many would shift the section letter and number at the end of the line.
std::string Column(const std::string& text, std::size_t width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, ' ');
  return padded;
}

// Fills the last eight columns of a line: the section letter and a right-aligned number of seven
// places, so ('D', 1) gives D, six spaces and 1.
std::string Sequence(char section, long long number) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%7lld", section, number);
  return buffer;
}

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  return buffer;
}

// Even indices give a line and odd ones a spline, placed on a grid 1000 wide. The division is
// between integers: index 2501 is a spline at x = 501, y = 2.
std::string Parameters(int index) {
  const double x = index % 1000, y = index / 1000;
  if (index % 2 == 0)
    return "110," + Number(x) + "," + Number(y) + ",0.," + Number(x + 1) + "," + Number(y + 0.5) + ",1.;";
  // The 7 is the highest control point index, not the count, which is 8. With degree 3 that calls
  // for 7 + 3 + 2 = 12 knots, then 8 weights and 24 coordinates. Changing one of these numbers
  // means changing the loops below.
  std::string text = "126,7,3,0,0,0,0";
  for (double knot : {0., 0., 0., 0., 0.2, 0.4, 0.6, 0.8, 1., 1., 1., 1.}) text += "," + Number(knot);
  // Alternating weights of 1.0 and 0.8 make the curve truly rational; equal weights would reduce
  // it to a polynomial one.
  for (int i = 0; i < 8; ++i) text += "," + Number(i % 2 ? 0.8 : 1.0);
  for (int i = 0; i < 8; ++i) text += "," + Number(x + i * 0.125) + "," + Number(y + std::sin(i)) + "," + Number(i * 0.1);
  return text + ",0.,1.,0.,0.,1.;";
}

struct GeneratedFile {
  std::filesystem::path path;
  // Counts the 80-column lines of all sections, not the entities. With the line end a record takes
  // 81 bytes.
  std::int64_t records = 0;
  std::int64_t bytes = 0;
};

const GeneratedFile& File() {
  static const GeneratedFile file = [] {
    GeneratedFile made;
    // The process number in the name keeps two runs at the same time from writing to one file.
    made.path = std::filesystem::temp_directory_path() / ("millrook-bench-" + std::to_string(getpid()) + ".igs");
    std::vector<std::string> directory, parameters;
    for (int i = 0; i < kEntities; ++i) {
      const std::string text = Parameters(i);
      const long long number = 2LL * i + 1;
      // Must be taken before the lines below are added, as it is the 1-based number of the first
      // of them.
      const long long pointer = static_cast<long long>(parameters.size()) + 1;
      long long lines = 0;
      // Parameter text fills 64 columns, followed by the number of the owning directory entry in 8
      // and the sequence in 8. A text of 130 characters takes three lines, the last one padded.
      for (std::size_t at = 0; at < text.size(); at += 64, ++lines) {
        char owner[32];
        std::snprintf(owner, sizeof owner, "%8lld", number);
        parameters.push_back(Column(text.substr(at, 64), 64) + owner +
                             Sequence('P', static_cast<long long>(parameters.size()) + 1));
      }
      char first[128], second[128];
      const int type = i % 2 == 0 ? 110 : 126;
      std::snprintf(first, sizeof first, "%8d%8lld%8d%8d%8d%8d%8d%8d%s", type, pointer, 0, 0, 1, 0, 0, 0, "00000000");
      // The fourth field carries the number of parameter lines, known only after the text has been
      // cut up above.
      std::snprintf(second, sizeof second, "%8d%8d%8d%8lld%8d%8d%8d%8s%8d", type, 0, 2, lines, 0, 0, 0, "", 0);
      directory.push_back(first + Sequence('D', number));
      directory.push_back(second + Sequence('D', number + 1));
    }
    // Strings are written as a length, H and the characters, as in 4Hpart. The count must be
    // changed along with the text, or the fields after it are read from the wrong place.
    const std::string global =
        "1H,,1H;,4Hpart,8Hpart.igs,5HBench,3H1.0,32,38,6,308,15,4Hpart,1.0,2,2HMM,1,0.02,15H20261217.120000,"
        "0.001,1000.0,6Htester,8Hmillrook,11,0,15H20261217.120000;";
    std::ofstream out(made.path, std::ios::binary);
    out << Column("MillrookPRO IGES benchmark", 72) << Sequence('S', 1) << '\n';
    long long globalRecords = 0;
    for (std::size_t at = 0; at < global.size(); at += 72) out << Column(global.substr(at, 72), 72) << Sequence('G', ++globalRecords) << '\n';
    for (const std::string& record : directory) out << record << '\n';
    for (const std::string& record : parameters) out << record << '\n';
    out << Column("S      1G      " + std::to_string(globalRecords), 72) << Sequence('T', 1) << '\n';
    // The 2 stands for the single start line and the single terminate line.
    made.records = 2 + globalRecords + static_cast<std::int64_t>(directory.size() + parameters.size());
    // Closing flushes the buffered output; the size asked for next would otherwise fall short.
    out.close();
    made.bytes = static_cast<std::int64_t>(std::filesystem::file_size(made.path));
    return made;
  }();
  return file;
}

// One load of the file into `database`; false when it is not read whole.
bool LoadInto(CEntityDatabase& database, const GeneratedFile& file) {
  CThreadDatabaseScope scope(&database);
  CIGESFile reader(CString::FromUtf8(file.path.string()));
  if (!reader.IsIGESFile()) return false;
  reader.SetCollectErrors(true);
  // The number of keys is checked as well as the result, so a load that reports success but yields
  // fewer than 100,000 entities still counts as failed.
  EntityList keys(false);
  CProgressScope progress = CProgressScope::ConstructSilent();
  return LoadIGESFile(reader, database, keys, progress) && keys.GetCount() == kEntities;
}

// Takes the amounts of a single pass, because this kind of rate multiplies by the number of
// iterations itself. A megabyte is 10^6 bytes here.
void SetRates(benchmark::State& state, const GeneratedFile& file) {
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(file.records), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB_per_s"] =
      benchmark::Counter(static_cast<double>(file.bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(file.bytes) / 1e6;
}

void BM_IGESLoad(benchmark::State& state) {
  RegisterIGESGeometryClasses();
  const GeneratedFile& file = File();
  for (auto _ : state) {
    state.PauseTiming();
    auto database = std::make_unique<CEntityDatabase>();
    state.ResumeTiming();
    if (!LoadInto(*database, file)) state.SkipWithError("load failed");
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  SetRates(state, file);
}
BENCHMARK(BM_IGESLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef MILLROOK_HAVE_OCCT
// The same file read by Open CASCADE's IGES reader to its entity model; "ratio" is its time over ours.
void BM_IGESLoadBesideOpenCascade(benchmark::State& state) {
  RegisterIGESGeometryClasses();
  const GeneratedFile& file = File();
  std::unique_ptr<CEntityDatabase> database;
  // Both flags start true and stay false after one failure. In the lambdas the read stands to the
  // left of &&, so it still runs after an earlier failure; the other way round, the pass would be
  // skipped and nothing timed.
  bool loaded = true, peerRead = true;
  CompareWithPeer(
      state, [&] { database = std::make_unique<CEntityDatabase>(); },
      [&] { loaded = LoadInto(*database, file) && loaded; },
      [&] {
        // Made inside the timed function, so the peer starts each pass with an empty model, as the
        // kernel starts with an empty database.
        IGESControl_Reader peer;
        peerRead = peer.ReadFile(file.path.string().c_str()) == IFSelect_RetDone && peerRead;
      },
      1);
  if (!loaded || !peerRead) state.SkipWithError("a reader failed");
  SetRates(state, file);
}
BENCHMARK(BM_IGESLoadBesideOpenCascade)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
#endif

}  // namespace
