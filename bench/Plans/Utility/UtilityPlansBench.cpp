// The utility plans that scale with their input. Compaction: a database of 10^5 candidate collections, a
// thousand retained roots reaching 50 of them each and the other half reached by nothing (aim: under 1 s on one
// core). Font geometry: a line of 1,000 characters in DejaVu Sans turned into closed IGES curves (aim: under
// 0.5 s). No peer library does either on the kernel's entities, so no ratio is printed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Database/EntityCollection.h"
#include "Database/EntityStore.h"
#include "Database/TessCollection.h"
#include "Entry/KernelEntry.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Plans/Lettering/FontGeometryPlan.h"
#include "Plans/Utility/CompactMemoryPlan.h"
#include "Render/OutlineFont.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "bench/Plans/BenchDatabase.h"
#include "bench/Plans/BenchPlanInputs.h"

namespace {

// The candidates include the roots: 1,000 x 50 = 50,000 reached collections and the 1,000 roots
// leave 49,000 that no root reaches.
constexpr int kRoots = 1000, kReachedPerRoot = 50, kCandidates = 100000;

// Owns one benchmark's database and makes it the thread's current one for as long as it lives.
struct Database {
  Database() {
    RegisterKernelClasses();
    db = std::make_unique<CEntityDatabase>(QuietOptions());
    SetThreadDatabase(db.get());
  }
  ~Database() {
    // The thread lets go of the pointer first, so it is not left pointing at a destroyed database.
    SetThreadDatabase(nullptr);
    db.reset();
  }
  // Stores a new collection of the members; the key starts empty and is filled in by the holder
  // that creates the entity.
  CEntityKey Collection(const EntityList& members) {
    CEntityKey key;
    CEntityHolderW<CEntityCollection> c(db.get(), key, CollectionType::Entity);
    c->AddAll(members);
    return key;
  }
  std::unique_ptr<CEntityDatabase> db;
};

// Builds the whole input anew in each iteration with the clock stopped, so that only Execute is
// timed.
void CompactMemory(benchmark::State& state) {
  Database d;
  CEntityDatabase& db = *d.db;
  std::int64_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EntityList candidates(false), roots(false);
    for (int r = 0; r < kRoots; ++r) {
      EntityList reached(false);
      for (int i = 0; i < kReachedPerRoot; ++i) reached.Append(d.Collection(EntityList(false)));
      candidates.Merge(reached);
      roots.Append(d.Collection(reached));
    }
    while (candidates.GetCount() + roots.GetCount() < kCandidates) candidates.Append(d.Collection(EntityList(false)));
    // The roots are candidates for deletion too, and are also named in the retain list.
    candidates.Merge(roots);
    const CEntityKey deleteFrom = d.Collection(candidates), retain = d.Collection(roots);
    const CEntityKey plan = bench_plans::MakePlan(&db, CCompactMemoryPlan::kTypeNumber,
                                                  {u"CompactMemoryDeleteFrom", u"CompactMemoryRetain"},
                                                  {deleteFrom, retain}, {}, {}, false);
    std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&db, plan);
    // Counted after the plan and its input collections exist, so the difference below shows only
    // what Execute changed.
    const std::int64_t before = static_cast<std::int64_t>(db.Store().Count());
    state.ResumeTiming();
    if (!evaluator->Execute(nullptr)) state.SkipWithError("the compaction failed");
    state.PauseTiming();
    removed = before - static_cast<std::int64_t>(db.Store().Count());
    // The evaluator goes before the plan it was made for is removed.
    evaluator.reset();
    // The next iteration starts from the database as it was.
    EntityList rest(false);
    // Only the candidates that survived the compaction are left to remove.
    for (const CEntityKey& key : candidates)
      if (db.Store().Contains(key)) rest.Append(key);
    rest.Append(deleteFrom);
    rest.Append(retain);
    rest.Append(plan);
    db.RemoveEntities(rest);
    // The clock has to run again here, because the next iteration begins by pausing it.
    state.ResumeTiming();
  }
  state.counters["removed"] = double(removed);
}
BENCHMARK(CompactMemory)->Unit(benchmark::kMillisecond);

void FontGeometryOfAThousandCharacters(benchmark::State& state) {
  // Checked before any database is made; without the font the benchmark is reported as skipped.
  if (!COutlineFont(FindFontFile("DejaVu Sans", nullptr)).IsUsable()) {
    state.SkipWithError("no DejaVu Sans (scripts/setup.sh installs fonts-dejavu-core)");
    return;
  }
  Database d;
  std::u16string text;
  const std::u16string sentence = u"The quick brown fox jumps over the lazy dog 0123456789. ";
  while (text.size() < 1000) text += sentence;
  // The sentence has 56 characters, so 18 copies make 1,008 and the last 8 are cut off.
  text.resize(1000);
  std::int64_t curves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The text is passed as a quoted literal; the sentence has no quotes of its own that would end
    // it early.
    const CEntityKey plan = bench_plans::MakePlan(d.db.get(), CFontGeometryPlan::kTypeNumber, {}, {},
                                                  {u"Text", u"FontFaceName"},
                                                  {u"\"" + CString(text) + u"\"", u"\"DejaVu Sans\""}, false);
    std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(d.db.get(), plan);
    // Entities from earlier iterations stay in the store, so the starting count is taken afresh
    // each time.
    const std::int64_t before = static_cast<std::int64_t>(d.db->Store().Count());
    state.ResumeTiming();
    if (!evaluator->Execute(nullptr)) state.SkipWithError("the font geometry failed");
    curves = static_cast<std::int64_t>(d.db->Store().Count()) - before;
  }
  // The last iteration's growth of the store, whatever the types of the entities added.
  state.counters["entities_made"] = double(curves);
}
BENCHMARK(FontGeometryOfAThousandCharacters)->Unit(benchmark::kMillisecond);

}  // namespace
