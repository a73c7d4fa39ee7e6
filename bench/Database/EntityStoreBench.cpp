// Throughput of entity access (acquire and release pairs, alone and from eight threads) and of paging.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/EntityPageFile.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr std::int32_t kBenchType = 7050;

class CPayload : public CEntityBase {
public:
  // 256 doubles make 2048 bytes of values, which the paging benchmark below relies on for its
  // record size.
  CPayload() : CEntityBase(kBenchType), values(256, 1.5) {}
  // Write and Read must keep the same order: base, count, then raw bytes. The count goes first so
  // that Read can size the vector before it copies into it.
  void Write(EntityArchive& archive) const override {
    WriteBase(archive);
    archive.WriteInt(static_cast<std::int32_t>(values.size()));
    archive.WriteBytes(values.data(), values.size() * sizeof(double));
  }
  void Read(EntityArchive& archive) override {
    ReadBase(archive);
    values.resize(static_cast<std::size_t>(archive.ReadInt()));
    archive.ReadBytes(values.data(), values.size() * sizeof(double));
  }
  std::vector<double> values;
};

// The static is built on the first call, and C++ makes other benchmark threads wait until that is
// done. The class is registered before the database exists, so the creator is in place for the
// first CreateEntity.
CEntityDatabase& SharedDatabase() {
  static std::unique_ptr<CEntityDatabase> database = [] {
    RegisterEntityClass(kBenchType, [](std::int32_t) -> CEntityBase* { return new CPayload(); });
    CEntityDatabaseOptions options;
    // With periods of an hour, neither timer comes due during a run of ordinary length and
    // disturbs the figures.
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    return std::make_unique<CEntityDatabase>(options);
  }();
  return *database;
}

// The 64 entities are made once, and the caller gets its own copy of the key list. A failed
// creation ends the program, since no benchmark could go on without its entities.
std::vector<CEntityKey> SharedKeys() {
  static const std::vector<CEntityKey> keys = [] {
    std::vector<CEntityKey> made(64);
    for (auto& key : made)
      if (!SharedDatabase().CreateEntity(kBenchType, key)) std::abort();
    return made;
  }();
  return keys;
}

// Readers of distinct entities: every thread goes through the one store lock.
void BM_ReadAcquireRelease(benchmark::State& state) {
  CEntityDatabase& database = SharedDatabase();
  const auto keys = SharedKeys();
  // With eight threads the indexes 0 to 7 pick eight different keys, so no two threads share an
  // entity; the modulo matters only above 64 threads.
  const CEntityKey key = keys[static_cast<std::size_t>(state.thread_index()) % keys.size()];
  for (auto _ : state) {
    CEntityBase* entity = database.AcquireEntity(key, AccessMode::Read, true);
    benchmark::DoNotOptimize(entity);
    database.ReleaseEntity(key);
  }
  state.SetItemsProcessed(state.iterations());
}
// Rates use wall-clock time, because CPU time would leave out what a thread spends blocked on the
// lock.
BENCHMARK(BM_ReadAcquireRelease)->Threads(1)->Threads(8)->UseRealTime();

// Writers of one entity: they take turns, waiting on the access event.
void BM_WriteOneEntity(benchmark::State& state) {
  CEntityDatabase& database = SharedDatabase();
  const CEntityKey key = SharedKeys().front();
  for (auto _ : state) {
    // The pointer is made and destroyed within each iteration, so the timing covers taking and
    // giving up write access as well as the addition.
    CTypedDtbObjectPtrW<CPayload> entity(&database, key, true);
    entity->values[0] += 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteOneEntity)->Threads(1)->Threads(8)->UseRealTime();

// Saving an entity of about 2 KiB to the page file and reading it back.
void BM_PageOutAndIn(benchmark::State& state) {
  CEntityDatabase& database = SharedDatabase();
  const CEntityKey key = SharedKeys().back();
  // Read access is taken once, outside the timed loop, so that only the page file's work is
  // measured.
  CTypedDtbObjectPtrR<CPayload> entity(&database, key, true);
  EntityPageFile& file = database.PageFile();
  for (auto _ : state) {
    if (!file.PageOut(*entity)) state.SkipWithError("paging out failed");
    auto back = file.PageIn(key);
    benchmark::DoNotOptimize(back.get());
  }
  // Each iteration counts the values twice, once out and once in: 2 * 256 * 8 = 4096 bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * entity->values.size() * sizeof(double)));
}
BENCHMARK(BM_PageOutAndIn);

}  // namespace
