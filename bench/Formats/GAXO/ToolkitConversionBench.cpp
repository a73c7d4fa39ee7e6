// Conversion of 10^5 records of the outside CAD library into toolkit entities, on one thread: a quarter each
// of points, lines, circles on their placements and cubic B-spline curves with knots of 8 poles, built in
// memory as the library hands them out; and the same records as the items of a CATIA v4 model read through the
// stand-in library (which copies each item into the record the reader made, as the library does). The aim is
// over 10^5 records a second. No peer library reads these records: the outside library is not part of this
// system, so no ratio is printed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "Formats/GAXO/GAXOGeometryClasses.h"
#include "Entry/ToolkitDatabaseReaders.h"
#include "Formats/GAXO/Import/GAXOFile.h"
#include "Database/SourceEntity.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "bench/ReaderBench.h"

#ifdef MILLROOK_STANDIN_TOOLKIT
#include <dlfcn.h>

#include "Formats/GAXO/Toolkit/ToolkitBinding.h"
#include "Runtime/KernelSettings.h"
#endif

namespace {

constexpr int kRecords = 100000;

// The object owns all the memory its records use. The pointers in entities, and those between
// records, lead into blocks_ and hold only while the object lives.
class Records {
public:
  Records() {
    entities.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      const double x = i * 0.001;
      // The remainder picks the type, so 100,000 records give 25,000 of each. Record 5 is a line
      // (5 % 4 = 1) at x = 0.005.
      switch (i % 4) {
        // The literal 30 marks a point. Both benchmarks test for it to send points one way and
        // curves another, so it must change in all three places together.
        case 0: entities.push_back(Entity(30, Point(x, 1, 2))); break;
        case 1: {
          auto* line = New<TkLine>();
          line->point = Point(x, 0, 0);
          line->secondPoint = Point(x, 1, 0);
          // The direction repeats what the two points say: from (x, 0, 0) to (x, 1, 0) is one unit
          // along y. Only the nonzero ratio is set, because New hands out zeroed memory.
          line->direction = New<TkVector>();
          line->direction->orientation = New<TkDirection>();
          line->direction->orientation->ratios[1] = 1;
          line->direction->magnitude = 1;
          entities.push_back(Entity(ToolkitKind::Line, line));
          break;
        }
        case 2: {
          auto* circle = New<TkPlacedConic>();
          auto* placement = New<TkAxisPlacement3D>();
          placement->location = Point(x, 0, 0);
          placement->axis = New<TkDirection>();
          placement->axis->ratios[2] = 1;
          placement->referenceDirection = New<TkDirection>();
          placement->referenceDirection->ratios[0] = 1;
          circle->position = Entity(ToolkitKind::AxisPlacement3D, placement);
          circle->first = 2;
          entities.push_back(Entity(ToolkitKind::Circle, circle));
          break;
        }
        default: {
          auto* spline = New<TkBSplineCurveWithKnots>();
          spline->curve.degree = 3;
          spline->curve.count = 8;
          spline->curve.points = Array<TkCartesianPoint*>(8);
          for (int k = 0; k < 8; ++k) spline->curve.points[k] = Point(x + k, k % 2, 0);
          // Eight poles of degree 3 need 8 + 3 + 1 = 12 knots. The six distinct values 0 to 5 have
          // multiplicities 4, 1, 1, 1, 1, 4, which add up to 12 and clamp the curve at both ends.
          spline->knotCount = 6;
          spline->multiplicities = Array<std::int32_t>(6);
          spline->knots = Array<double>(6);
          for (int k = 0; k < 6; ++k) spline->multiplicities[k] = k == 0 || k == 5 ? 4 : 1, spline->knots[k] = k;
          entities.push_back(Entity(ToolkitKind::BSplineCurveWithKnots, spline));
          break;
        }
      }
    }
  }

  std::vector<TkEntity*> entities;

private:
  // Gives n zeroed elements in a block that blocks_ keeps. No constructor or destructor of T runs,
  // so it suits only plain data records.
  template <class T>
  T* Array(std::size_t n) {
    auto& block = blocks_.emplace_back(std::make_unique<unsigned char[]>(sizeof(T) * n));
    std::memset(block.get(), 0, sizeof(T) * n);
    return reinterpret_cast<T*>(block.get());
  }
  template <class T>
  T* New() {
    T* record = Array<T>(1);
    // Only types with a header get the item number -1; the test is made at compile time, so New
    // also serves types without that field, such as those whose fields are all left at zero.
    if constexpr (requires { record->header.itemNumber; }) record->header.itemNumber = -1;
    return record;
  }
  TkCartesianPoint* Point(double x, double y, double z) {
    auto* p = New<TkCartesianPoint>();
    p->dimension = 3;
    p->x = x, p->y = y, p->z = z;
    return p;
  }
  // The record pointer loses its type here, so kind is the only clue to what it points at and must
  // match the structure passed in.
  TkEntity* Entity(std::int32_t kind, void* record) {
    auto* e = New<TkEntity>();
    e->kind = kind;
    e->record = record;
    return e;
  }

  std::deque<std::unique_ptr<unsigned char[]>> blocks_;
};

// Built on the first call and shared afterwards. Both benchmarks call it ahead of their timing
// loop, so building the records is not timed.
const Records& TheRecords() {
  static const Records records;
  return records;
}

void ConvertRecords(benchmark::State& state) {
  RegisterGAXOGeometryClasses();
  RegisterToolkitDatabaseReaders();
  const Records& records = TheRecords();
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = MakeQuietBenchDatabase();
    CThreadDatabaseScope scope(db.get());
    EntityList results;
    CGAXOFile file(u"bench.model");
    file.Attach(db.get(), &results, nullptr);
    file.SetSourceKey(CreateSourceEntity(db.get(), u"bench.model", u"", u"", 1.0f));
    state.ResumeTiming();
    // The kind decides the entry point: points go to ConvertGeometricItem, and lines, circles and
    // splines to ConvertCurveRecord.
    for (TkEntity* record : records.entities)
      record->kind == 30 ? file.ConvertGeometricItem(record) : file.ConvertCurveRecord(record);
    // Overwritten on every pass, so the counter shows the entities of the last pass and not a sum.
    made = static_cast<std::size_t>(results.GetCount());
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.counters["entities"] = static_cast<double>(made);
  // The total over all passes is divided by the measured time: five passes make 500,000 records,
  // and the aim of 10^5 a second means less than one second a pass.
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(kRecords) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

#ifdef MILLROOK_STANDIN_TOOLKIT
// RTLD_NOLOAD finds the library only if it is already in the process, so this works after
// GetToolkit has loaded it and then reaches the same instance, with the same state, that the
// reader uses. Without a loaded library the result is null.
template <class Function>
Function StandIn(const char* name) {
  void* library = dlopen(MILLROOK_STANDIN_TOOLKIT, RTLD_NOW | RTLD_NOLOAD);
  return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

void ReadCATIAModelOfRecords(benchmark::State& state) {
  RegisterGAXOGeometryClasses();
  RegisterToolkitDatabaseReaders();
  // The library's path is written to the settings and the backend installed before GetToolkit is
  // asked for the library.
  auto settings = std::make_shared<CMapSettingsBackend>();
  if (!settings->Write(SettingsRoot::Maker, u"6.0\\Settings", u"CAD Toolkit Library",
                       CString::FromUtf8(MILLROOK_STANDIN_TOOLKIT))) {
    state.SkipWithError("the setting cannot be written");
    return;
  }
  KernelSettings::InstallBackend(settings);
  if (!GetToolkit()) {
    state.SkipWithError("the stand-in library does not load");
    return;
  }
  const Records& records = TheRecords();
  StandIn<void (*)()>("standin_reset")();
  const auto answer = StandIn<void (*)(const char*, std::intptr_t)>("standin_answer");
  const auto item = StandIn<void (*)(const char*, int, const void*, std::size_t)>("standin_item");
  // Entry i of the table and item i of the library describe the same record, so both are filled in
  // one pass with the same index.
  std::vector<TkGeometryEntry> entries(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const TkEntity* e = records.entities[static_cast<std::size_t>(i)];
    if (e->kind == 30) {
      entries[static_cast<std::size_t>(i)].kind = 1;
      // A point is given as its bare coordinate record, with no TkEntity around it.
      item("lire_cartesian_point", i, e->record, sizeof(TkCartesianPoint));
    } else {
      entries[static_cast<std::size_t>(i)].kind = 3;
      // A curve is given as its TkEntity, and the size covers that structure alone. Its record
      // pointer still leads into Records, which must therefore outlive the reads.
      item("lire_curve", i, e, sizeof(TkEntity));
    }
  }
  // The table points into entries, and its own address is passed on as an integer. Neither may
  // move or go out of scope before the loop ends, so entries must not be resized from here on.
  TkGeometryTable table{kRecords, entries.data()};
  answer("wgimnum", 1);
  answer("get_dlvgeo_lect", reinterpret_cast<std::intptr_t>(&table));
  for (auto _ : state) {
    state.PauseTiming();
    auto db = MakeQuietBenchDatabase();
    CThreadDatabaseScope scope(db.get());
    EntityList results;
    std::shared_ptr<CInputFileProperties> properties;
    CProgressScope silent = CProgressScope::ConstructSilent();
    state.ResumeTiming();
    if (!FindDatabaseFileReader(DatabaseFileType::CATIA).load(*db, u"bench.model", false, results, silent, properties))
      state.SkipWithError("the read failed");
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  // Takes the backend out again, so that the setting does not reach benchmarks run later in the
  // same process.
  KernelSettings::InstallBackend(nullptr);
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(kRecords) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
#endif

}  // namespace

BENCHMARK(ConvertRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef MILLROOK_STANDIN_TOOLKIT
BENCHMARK(ReadCATIAModelOfRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
