// How fast a macro post writes moves (each one a call of its ppGoto, which formats the block and writes it to
// the tape), beside the main program's own post-processor writing the same moves ("ratio": its time over the
// kernel post's), and how fast CL data is read: the record scan of a 100 MB file, and the import of a 10 MB one
// into toolpaths.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "Post/CLDataFile.h"
#include "Post/MacroPostProcessor.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "bench/PeerComparison.h"
#include "nc/NcOutput.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / ("millrook-post-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

CEntityDatabase& Database() {
  static std::unique_ptr<CEntityDatabase> database = [] {
    RegisterKernelClasses();
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    options.pageFileFolder = Folder().string();
    return std::make_unique<CEntityDatabase>(options);
  }();
  return *database;
}

constexpr const char* kGotoPost = R"(
string __ppFileName;
entity ekTape;
bool bOpen = false;
void ppGetUserParameters(stringList& slCaptions, stringList& slNames) { slCaptions = [s: ]; slNames = [s: ]; }
string Number(const real& r) { return RealToString(r, 4, false, ".", true, false); }
bool ppGoto(const point& pt, const real& rFactor)
{
  if (!bOpen) bOpen = ppOpenTapeFile(__ppFileName, ekTape, false);
  ppWriteTapeBlock(ekTape, "G1 X" + Number(GetXPosition(pt)) + " Y" + Number(GetYPosition(pt)) + " Z" + Number(GetZPosition(pt)));
  return true;
}
)";

// A ppGoto that only answers: the walk and the call itself.
constexpr const char* kEmptyGotoPost = R"(
void ppGetUserParameters(stringList& slCaptions, stringList& slNames) { slCaptions = [s: ]; slNames = [s: ]; }
bool ppGoto(const point& pt, const real& rFactor) { return true; }
)";

// `count` straight cutting moves along a gentle sine.
CVector3d MovePoint(std::size_t i) {
  return {0.01 * static_cast<double>(i), std::sin(0.001 * static_cast<double>(i)), -1.0};
}

// A loaded macro post of `text` and one frag of `count` moves for it.
struct KernelPost {
  KernelPost(const char* text, std::size_t count)
      : scope(&Database()), settings(std::make_shared<CMapSettingsBackend>()),
        postFile(Folder() / "goto.mco"), tape(CString::FromUtf8((Folder() / "goto.ngc").string())),
        post(3, true, u"Goto", CString::FromUtf8(postFile.string()), u"Goto") {
    std::ofstream(postFile) << text;
    (void)settings->Write(SettingsRoot::Maker, u"PostProcessors\\Goto", u"Type", u"3");
    KernelSettings::InstallBackend(settings);
    loaded = post.Load(&Database()) && post.SetFileNameAndUnits(0, tape);
    CProgressScope progress = CProgressScope::ConstructSilent();
    if (loaded) (void)post.BindCallbacks(progress, EntityList(), 0, tape);
    frag.moves.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      PostMove& move = frag.moves[i];
      move.cutting = true;
      move.start = MovePoint(i);
      move.end = MovePoint(i + 1);
    }
  }
  ~KernelPost() { KernelSettings::InstallBackend(nullptr); }
  bool Write() { return post.WriteFrag(frag, 0.0, 0.0, 0.0); }

  CThreadDatabaseScope scope;
  std::shared_ptr<CMapSettingsBackend> settings;
  fs::path postFile;
  CString tape;
  CMacroPostProcessor post;
  PostFrag frag;
  bool loaded = false;
};

void PostMoves(benchmark::State& state, const char* text) {
  KernelPost kernel(text, static_cast<std::size_t>(state.range(0)));
  if (!kernel.loaded) {
    state.SkipWithError("the post did not load");
    return;
  }
  for (auto _ : state) {
    if (!kernel.Write()) state.SkipWithError("a move was refused");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kernel.frag.moves.size()));
}
void PostMovesThroughGoto(benchmark::State& state) { PostMoves(state, kGotoPost); }
void PostMovesThroughEmptyGoto(benchmark::State& state) { PostMoves(state, kEmptyGotoPost); }

// The same moves as one plan of the main program, posted through its built-in definition.
void PostMovesBesideTheMainProgramsPost(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  KernelPost kernel(kGotoPost, count);
  if (!kernel.loaded) {
    state.SkipWithError("the post did not load");
    return;
  }
  TMachiningList list;
  TToolOffsets tools;
  TOptionValues options;
  tools.SetCount(1);
  list.SetCount(1);
  TMachiningData& plan = *list.ItemAt(1);
  plan.MachiningParams.SetDefault();
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  for (std::size_t i = 0; i <= count; ++i) {
    const CVector3d p = MovePoint(i);
    plan.AddMove({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}, {}, {},
                 i == 0 ? TCNCMoveType::cncRapid : TCNCMoveType::cncContourMove);
  }
  TNcJob job(list, tools, options);
  QTemporaryDir folder;
  TPostProc mainPost(folder.path(), folder.path());
  TNcOutput output(mainPost);
  bool ok = true;
  CompareWithPeer(
      state, [&] { ok = kernel.Write() && ok; },
      [&] { ok = output.BuildPostedProgram(job, -1, QStringLiteral("bench.nc"), false) && ok; });
  if (!ok) state.SkipWithError("a post failed");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(PostMovesThroughGoto)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(PostMovesThroughEmptyGoto)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(PostMovesBesideTheMainProgramsPost)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A CL data file of motion records of 100 points each, about `megabytes` large.
fs::path WriteClData(int megabytes) {
  const fs::path path = Folder() / ("cl-" + std::to_string(megabytes) + ".cld");
  if (fs::exists(path)) return path;
  CLDataFile file;
  if (!file.Open(CString::FromUtf8(path.string()))) return path;
  (void)file.WriteTextRecord(u"-2000 20 0.0 3.0 1.0");
  (void)file.WriteTextRecord(u"2000 1009 800.0");
  (void)file.WriteTextRecord(u"5000 3 0 0 0.0 0.0 10.0");
  std::vector<double> points(300);
  const std::size_t records = static_cast<std::size_t>(megabytes) * (1u << 20) / (points.size() * 4 + 30);
  double x = 0.0;
  for (std::size_t r = 0; r < records; ++r) {
    for (std::size_t i = 0; i < points.size(); i += 3) {
      x += 0.05;
      points[i] = x;
      points[i + 1] = 10.0 * std::sin(0.01 * x);
      points[i + 2] = -1.0;
    }
    (void)file.WriteMotionRecord(5000, 5, 0, 0, points);
  }
  (void)file.WriteTextRecord(u"14000 0");
  (void)file.Close();
  return path;
}

void ScanClData(benchmark::State& state) {
  const fs::path path = WriteClData(100);
  const CString name = CString::FromUtf8(path.string());
  for (auto _ : state) {
    CLDataFile file(name);
    if (!file.DetectLayout()) state.SkipWithError("no CL data");
    file.Rewind(file.Layout());
    while (file.ReadRecord() && file.Records().back().Code() != CLDCode::EndOfData) {
    }
    benchmark::DoNotOptimize(file.Records().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(ScanClData)->Unit(benchmark::kMillisecond);

void ImportClData(benchmark::State& state) {
  const fs::path path = WriteClData(10);
  const CString name = CString::FromUtf8(path.string());
  CEntityDatabase& database = Database();
  CThreadDatabaseScope scope(&database);
  for (auto _ : state) {
    CLDataFile file(name);
    EntityList keys;
    if (!file.OpenAndScan(database, keys) || keys.IsEmpty()) state.SkipWithError("nothing imported");
    state.PauseTiming();
    database.RemoveEntities(keys);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(ImportClData)->Unit(benchmark::kMillisecond);

}  // namespace
