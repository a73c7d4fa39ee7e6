// Archive write and load throughput over a database of point-heavy entities gathered by one collection.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityArchive.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Files/MemoryMappedFile.h"
#include "Templates/DtbObjectPtr.h"

namespace {

constexpr std::int32_t kCloudType = 7401;

class CPointCloud : public CEntityBase {
public:
  CPointCloud() : CEntityBase(kCloudType) {}
  void Write(EntityArchive& archive) const override {
    WriteEntityKey(archive, 1);
    WriteBase(archive);
    archive.WriteInt(static_cast<std::int32_t>(values.size()));
    archive.WriteBytes(values.data(), values.size() * sizeof(float));
  }
  void Read(EntityArchive& archive) override {
    CEntityKey version;
    ReadEntityKey(archive, version);
    ReadBase(archive);
    values.resize(static_cast<std::size_t>(archive.ReadInt()));
    archive.ReadBytes(values.data(), values.size() * sizeof(float));
  }
  std::vector<float> values;
};

CEntityDatabaseOptions QuietOptions() {
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  return options;
}

std::string TempPath() {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/archive_bench_" + std::to_string(getpid()) + ".kra";
}

// A collection of `count` clouds of 3000 coordinates each, like a model's tessellations.
CEntityKey FillDatabase(CEntityDatabase& database, int count) {
  RegisterCollectionClasses();
  RegisterEntityClass(kCloudType, [](std::int32_t) -> CEntityBase* { return new CPointCloud(); });
  CEntityKey collectionKey;
  if (!database.CreateEntity(5106, collectionKey)) std::abort();
  CDtbObjectPtrW<CEntityBase> collection = database.OpenForWrite(collectionKey, true);
  for (int i = 0; i < count; ++i) {
    CEntityKey key;
    if (!database.CreateEntity(kCloudType, key)) std::abort();
    CDtbObjectPtrW<CEntityBase> cloud = database.OpenForWrite(key, true);
    auto& values = dynamic_cast<CPointCloud*>(cloud.get())->values;
    for (int v = 0; v < 3000; ++v) values.push_back(static_cast<float>((v * 7919 + i * 104729) % 100000) * 0.01f);
    dynamic_cast<CEntityCollection*>(collection.get())->Add(key);
  }
  return collectionKey;
}

std::uint64_t WriteArchive(CEntityDatabase& database, CEntityKey root, const std::string& path, int level) {
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path), 0);
  {
    EntityArchiveFile archive(&database, &file, level);
    archive.Open();
    archive.WriteEntities(root, true);
  }
  return std::filesystem::file_size(path);
}

void BM_ArchiveWrite(benchmark::State& state) {
  CEntityDatabase database(QuietOptions());
  const CEntityKey root = FillDatabase(database, 200);
  const std::string path = TempPath();
  std::uint64_t entityBytes = 200ull * (3000 * 4 + 16);
  for (auto _ : state) WriteArchive(database, root, path, static_cast<int>(state.range(0)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entityBytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ArchiveWrite)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_ArchiveLoad(benchmark::State& state) {
  const std::string path = TempPath();
  {
    CEntityDatabase database(QuietOptions());
    WriteArchive(database, FillDatabase(database, 200), path, static_cast<int>(state.range(0)));
  }
  std::uint64_t entityBytes = 200ull * (3000 * 4 + 16);
  for (auto _ : state) {
    state.PauseTiming();
    auto database = std::make_unique<CEntityDatabase>(QuietOptions());
    state.ResumeTiming();
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path));
    EntityArchiveFile archive(database.get(), &file);
    archive.Open();
    archive.LoadAll();
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entityBytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ArchiveLoad)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
