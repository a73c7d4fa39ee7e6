// The point table of 100,000 probing points: written by the CNC-file plan from a vectors plan, and read back,
// filled in, by the results plan (aim for each: under 0.5 s). The peers are the C library's formatted output
// and scan on the same rows, the way a table reader or writer without the kernel's number rules would do it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/PeerComparison.h"
#include "bench/Plans/BenchDatabase.h"
#include "Database/TessCollection.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Inspection/InspectionCNCFilePlan.h"
#include "Plans/Inspection/InspectionResultsPlan.h"
#include "Plans/Inspection/InspectionResultsTable.h"
#include "Plans/Inspection/InspectionVectorsPlan.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"
#include "Runtime/ThreadDatabase.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionVector.h"
#include "Runtime/Ids.h"

namespace {

// Shared by both writers and by the check on the row counts at the end, so the plan's table and
// the peer's must hold the same number of rows. Surface(i) gives row i its point: for i = 317 that
// is x 1.25, y 1.25 and z 10.25.
constexpr int kPoints = 100000;

// Built on the first call and kept for the whole process. The process id in the name keeps two
// benchmark programs running at once out of each other's tables.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("millrook-bench-inspection-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path / "Inspection");
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // TableJob loads the folder.
    std::ofstream(path / "Inspection" / "KSTMInspect.chk", std::ios::binary) << "; probing table\r\n";
    return path;
  }();
  return folder;
}

// A vertical vector on a 1 mm grid at a height that varies, so that the numbers have decimals.
CVector3f Surface(int i) { return {float(i % 316) * 1.25f, float(i / 316) * 1.25f, float(i % 7) * 0.125f + 10.0f}; }

// The key must name a plan: the cast result is used without a test. The change should not throw,
// because the release is a plain call after it.
template <class Change>
void EditPlan(CEntityDatabase& db, CEntityKey key, Change change) {
  CEntityBase* entity = db.AcquireEntity(key, AccessMode::Write, true);
  change(*dynamic_cast<CPlanBase*>(entity));
  db.ReleaseEntity(key);
}

// The file name parameters are set as expressions, so a path has to go in as a quoted string
// literal.
CString Quoted(const std::filesystem::path& path) { return u"\"" + CString::FromUtf8(path.string()).str() + u"\""; }

// A database holding a vectors plan of 100,000 vectors and a CNC-file plan writing `table`.
struct TableJob {
  // Classes and natives are registered and the thread's database is set before the first entity is
  // created. The CNC-file plan comes last because it takes the finished vectors plan as its input.
  explicit TableJob(const std::filesystem::path& table) : db(QuietOptions()) {
    RegisterPlanFramework();
    InstallSystemFunctionNatives();
    SetThreadDatabase(&db);
    KernelSettings::Get().ReloadInspectionProbeDefinitions(CString::FromUtf8((Folder() / "Inspection/").string()));
    if (!db.CreateEntity(CInspectionVectorsPlan::kTypeNumber, vectors)) std::abort();
    EditPlan(db, vectors,
             [](CPlanBase& p) { p.AddOutput(ParameterId::InspectionVectors, CollectionType::InspectionVector, true); });
    CEntityKey output;
    {
      // The holder lives only in this block, so the plan is no longer held for reading while its
      // output collection is filled.
      const CEntityHolderR<CPlanBase> p(&db, vectors, true);
      output = p->GetOutputKey(ParameterId::InspectionVectors);
    }
    CTypedDtbObjectPtrW<CInspectionVectorCollection> collection(&db, output, true);
    for (int i = 0; i < kPoints; ++i) {
      CEntityKey key;
      {
        // The holder creates the vector and fills in its key; the block ends its write access
        // before the key joins the collection.
        CEntityHolderW<CInspectionVector> v(&db, key, CInspectionVector::kTypeNumber);
        v->surfacePoint = Surface(i);
        v->outerPoint = v->surfacePoint + CVector3f(0, 0, 20);
        // Every tenth row has a label, and ten labelled rows share one text: i = 250 gives C2, as
        // do 200 to 290 in steps of ten. WriteWithPrintf labels its rows by the same rule.
        v->taskLabel = i % 10 == 0 ? u"C" + IntToString(i / 100) : CString();
      }
      collection->Add(key);
    }
    if (!db.CreateEntity(CInspectionCNCFilePlan::kTypeNumber, cnc)) std::abort();
    EditPlan(db, cnc, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::InspectionVectorData, vectors);
      p.SetDefaultExpression(ParameterId::InspectionCNCFileName, Quoted(table));
    });
  }
  // The body runs before the members are destroyed, so the thread lets go of the database while it
  // still exists.
  ~TableJob() {
    SetThreadDatabase(nullptr);
    KernelSettings::Get().ReloadInspectionProbeDefinitions(u"");
  }
  CEntityDatabase db;
  CEntityKey vectors, cnc;
};

// The trimmed fixed-point text of the C library, as a writer without the kernel's number rules would make it.
void PeerNumber(char* out, std::size_t size, float value) {
  // Three decimals are always printed, so stripping zeros stops at the point at the latest and
  // cannot reach the integer digits: 1.250 becomes 1.25, and 10.000 becomes 10. and then 10.
  std::snprintf(out, size, "%.3f", double(value));
  char* end = out + std::strlen(out);
  while (end > out && end[-1] == '0') *--end = '\0';
  if (end > out && end[-1] == '.') end[-1] = '\0';
}

void WriteWithPrintf(const std::filesystem::path& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fputs("BEGIN peer.tab\r\n; probing table\r\n0       DIR    2\r\n", out);
  char c[6][32];
  for (int i = 0; i < kPoints; ++i) {
    const CVector3f e = Surface(i), s = e + CVector3f(0, 0, 9);
    const float values[6] = {s.x, s.y, s.z, e.x, e.y, e.z};
    for (int k = 0; k < 6; ++k) PeerNumber(c[k], sizeof c[k], values[k]);
    char name[16];
    std::snprintf(name, sizeof name, "MP%d", i + 1);
    // The single blank padded to 77 characters leaves the measured columns empty, with the label
    // behind them. The temporary label string lives until the call returns, so its pointer stays
    // valid.
    std::fprintf(out, "%-7d %-6s %-10s %-10s %-10s %-10s %-10s %-10s%77s%s\r\n", i + 1, name, c[0], c[1], c[2], c[3],
                 c[4], c[5], " ", i % 10 == 0 ? ("C" + std::to_string(i / 100)).c_str() : "");
  }
  std::fputs("[END]\r\n", out);
  std::fclose(out);
}

void BM_InspectionCNCFileWrites100kVectors(benchmark::State& state) {
  const std::filesystem::path table = Folder() / "written.tab", peer = Folder() / "peer.tab";
  // Built outside the two measured functions, so creating the 100,000 vectors is not part of
  // either time.
  TableJob job(table);
  CompareWithPeer(
      state, [&] { benchmark::DoNotOptimize(EvaInspectionCNCFilePlan(&job.db, job.cnc).Execute(nullptr)); },
      [&] { WriteWithPrintf(peer); });
  state.counters["rows"] = kPoints;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(table));
}

// The written table with every row measured 0.01 above its end point.
std::string FilledTable() {
  static const std::string filled = [] {
    const std::filesystem::path table = Folder() / "filled.tab";
    {
      // The job ends with this block, so its database is gone before the table is read and
      // rewritten.
      TableJob job(table);
      if (!EvaInspectionCNCFilePlan(&job.db, job.cnc).Execute(nullptr)) std::abort();
    }
    std::ifstream in(table, std::ios::binary);
    std::string text, line;
    int row = 0;
    while (std::getline(in, line)) {
      // Point rows start with their number, counted from 1; a row starting with 0, such as a DIR
      // row, passes through unchanged. The row counter relies on the points standing in the order
      // of the vectors.
      if (!line.empty() && line[0] >= '1' && line[0] <= '9') {
        const CVector3f e = Surface(row++);
        const std::string values = " " + std::to_string(e.x) + " " + std::to_string(e.y) + " " +
                                   std::to_string(e.z + 0.01f) + " 0 0 0 1";
        // Overwrites as many blanks as it inserts, so the label keeps its column; the longest text
        // is 40 characters, well within the 77. The run of blanks can begin right behind the last
        // coordinate, hence the leading blank in the values.
        line.replace(line.find(std::string(77, ' ')), values.size(), values);
      }
      // getline removes only the line feed, so the carriage return is still in the line and the
      // CRLF ending is restored.
      text += line + "\n";
    }
    std::ofstream(table, std::ios::binary) << text;
    return text;
  }();
  return filled;
}

void BM_InspectionResultsPlanReads100kRows(benchmark::State& state) {
  // Called for its effects: it leaves filled.tab on disk, and its TableJob has registered the plan
  // classes that are created below.
  FilledTable();
  std::int64_t results = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration gets a new database, so results do not pile up; building and destroying it
    // both happen while the timer is paused.
    auto db = std::make_unique<CEntityDatabase>(QuietOptions());
    SetThreadDatabase(db.get());
    CEntityKey plan, helperPlan;
    if (!db->CreateEntity(CInspectionResultsPlan::kTypeNumber, plan)) std::abort();
    if (!db->CreateEntity(CInspectionResultsPlan::kTypeNumber, helperPlan)) std::abort();
    {
      // An evaluator holds its plan: the outputs are made with one on another plan.
      EvaPlan helper(db.get(), helperPlan);
      EditPlan(*db, plan, [&](CPlanBase& p) {
        p.CreateOutputs(helper);
        p.SetDefaultExpression(ParameterId::InspectionResultsFileName, Quoted(Folder() / "filled.tab"));
      });
    }
    state.ResumeTiming();
    if (!EvaInspectionResultsPlan(db.get(), plan).Execute(nullptr)) state.SkipWithError("the table was not read");
    state.PauseTiming();
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(db.get(), plan, true);
      output = p->GetOutputKey(ParameterId::InspectionResults);
    }
    results = CTypedDtbObjectPtrR<CInspectionResultsCollection>(db.get(), output, true)->members.GetCount();
    SetThreadDatabase(nullptr);
    db.reset();
    state.ResumeTiming();
  }
  state.counters["results"] = static_cast<double>(results);
}

// The rows as the C library's scan reads them: the same tokens, each coordinate by strtod.
int ScanWithSscanf(const std::string& table) {
  int taken = 0;
  std::size_t at = 0;
  char t[16][1024];
  while (at < table.size()) {
    std::size_t end = table.find('\n', at);
    if (end == std::string::npos) end = table.size();
    // With the line cut to 1023 characters, no token can overrun its 1024-byte buffer.
    const std::string line = table.substr(at, std::min<std::size_t>(end - at, 1023));
    at = end + 1;
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    int number = 0;
    const int items = std::sscanf(line.c_str(), "%d %1023s %1023s %1023s %1023s %1023s %1023s %1023s %1023s %1023s %1023s %1023s %1023s %1023s %1023s %1023s",
                                  &number, t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12],
                                  t[13], t[14], t[15]);
    // A filled row has 15 items: number, name, six coordinates and seven measured values. A label
    // makes it 16. The DIR row, with its number 0, drops out here.
    if ((items != 15 && items != 16) || number <= 0) continue;
    bool numbers = true;
    for (int k = 2; k <= 14 && numbers; ++k) {
      char* stop = nullptr;
      std::strtod(t[k], &stop);
      // strtod must have consumed the whole token; a number followed by other characters rejects
      // the row.
      numbers = *stop == '\0';
    }
    taken += numbers;
  }
  return taken;
}

void BM_InspectionResultRowsAgainstSscanf(benchmark::State& state) {
  const std::string table = FilledTable();
  int ours = 0, peer = 0;
  CompareWithPeer(
      state,
      [&] {
        // The function may run many times, so the count starts again each time and ends as that of
        // the last run.
        ours = 0;
        ForEachInspectionResultRow(table, [&](const CInspectionResultRow&) { ++ours; });
      },
      [&] { peer = ScanWithSscanf(table); });
  if (ours != kPoints || peer != kPoints) state.SkipWithError("the readers disagree on the rows");
  state.counters["rows"] = ours;
}

}  // namespace

BENCHMARK(BM_InspectionCNCFileWrites100kVectors)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
// Timed through PauseTiming and ResumeTiming, whereas the two benchmarks that run through
// CompareWithPeer use manual time.
BENCHMARK(BM_InspectionResultsPlanReads100kRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_InspectionResultRowsAgainstSscanf)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
