// Archive write and load throughput over a database of point-heavy entities gathered by one collection, each
// beside zlib doing the compression or decompression of the same records alone ("ratio", see PeerComparison.h).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/Archive/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Files/MemoryMappedFile.h"
#include "Templates/DtbObjectPtr.h"
#include "bench/PeerComparison.h"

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

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

std::string PathIn(const std::string& folder) {
  return folder + "/archive_bench_" + std::to_string(getpid()) + ".kra";
}

std::string TempPath() { return PathIn(TempFolder()); }

// A folder whose files live in memory (tmpfs), where closing a written file costs no device time; the temporary
// folder when there is none.
std::string MemoryFolder() {
  struct statfs status {};
  constexpr long kTmpfsMagic = 0x01021994;
  if (statfs("/dev/shm", &status) == 0 && status.f_type == kTmpfsMagic && access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return TempFolder();
}

// The time the device takes to flush `bytes` freshly written to a file in `folder`, as closing an archive does.
double FlushSeconds(const std::string& folder, std::uint64_t bytes) {
  const std::string path = folder + "/archive_bench_flush_" + std::to_string(getpid());
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (handle < 0) std::abort();
  const std::vector<char> block(1 << 16, 'x');
  for (std::uint64_t left = bytes; left > 0;) {
    const std::size_t piece = left < block.size() ? static_cast<std::size_t>(left) : block.size();
    if (::write(handle, block.data(), piece) != static_cast<ssize_t>(piece)) std::abort();
    left -= piece;
  }
  const auto start = std::chrono::steady_clock::now();
  fsync(handle);
  const auto end = std::chrono::steady_clock::now();
  ::close(handle);
  std::filesystem::remove(path);
  return std::chrono::duration<double>(end - start).count();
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
    if (!archive.Open()) throw std::runtime_error("the archive did not open for writing");
    archive.WriteEntities(root, true);
  }
  return std::filesystem::file_size(path);
}

// Collects the bytes an entity writes, as they go into a record's compression stream.
class CRecordBytes : public EntityArchive {
public:
  CRecordBytes() : EntityArchive(nullptr, true) {}
  bool WriteEntities(CEntityKey, bool) override { return true; }
  EntityArchive& WriteEntityReference(CEntityKey) override { return WriteInt(0); }
  EntityArchive& ReadString(CString&) override { return *this; }
  EntityArchive& ReadEntityReference(CEntityKey&) override { return *this; }
  EntityArchive& WriteBytes(const void* bytes, std::size_t count) override {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    data.insert(data.end(), first, first + count);
    return *this;
  }
  EntityArchive& ReadBytes(void*, std::size_t) override { return *this; }
  std::vector<std::uint8_t> data;
};

// The peer's input: each cloud's record as the archive compresses it (index, type, entity, attributes word).
std::vector<std::vector<std::uint8_t>> RecordsOf(CEntityDatabase& database, CEntityKey collectionKey) {
  std::vector<std::vector<std::uint8_t>> records;
  CDtbObjectPtrR<CEntityBase> collection = database.OpenForRead(collectionKey, true);
  std::int32_t index = 2;
  for (CEntityKey key : dynamic_cast<const CEntityCollection*>(collection.get())->members) {
    CDtbObjectPtrR<CEntityBase> cloud = database.OpenForRead(key, true);
    CRecordBytes record;
    record.WriteInt(index++).WriteInt(kCloudType);
    cloud->Write(record);
    record.WriteInt(0);
    records.push_back(std::move(record.data));
  }
  return records;
}

// zlib compressing every record into one output, a stream per record, as an archive holds them.
class CZlibRecords {
public:
  explicit CZlibRecords(int level) {
    deflateInit(&deflater_, level);
    inflateInit(&inflater_);
  }
  ~CZlibRecords() {
    deflateEnd(&deflater_);
    inflateEnd(&inflater_);
  }
  void Deflate(const std::vector<std::vector<std::uint8_t>>& records) {
    std::size_t bound = 0;
    for (const auto& record : records) bound += deflateBound(&deflater_, record.size());
    stored.resize(bound);
    lengths.clear();
    std::size_t used = 0;
    for (const auto& record : records) {
      deflateReset(&deflater_);
      deflater_.next_in = const_cast<Bytef*>(record.data());
      deflater_.avail_in = static_cast<uInt>(record.size());
      deflater_.next_out = stored.data() + used;
      deflater_.avail_out = static_cast<uInt>(stored.size() - used);
      deflate(&deflater_, Z_FINISH);
      lengths.push_back(deflater_.total_out);
      used += deflater_.total_out;
    }
  }
  void Inflate(std::vector<std::vector<std::uint8_t>>& records) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      inflateReset(&inflater_);
      inflater_.next_in = stored.data() + used;
      inflater_.avail_in = static_cast<uInt>(lengths[i]);
      inflater_.next_out = records[i].data();
      inflater_.avail_out = static_cast<uInt>(records[i].size());
      inflate(&inflater_, Z_FINISH);
      used += lengths[i];
    }
  }
  std::vector<std::uint8_t> stored;
  std::vector<std::size_t> lengths;

private:
  z_stream deflater_{};
  z_stream inflater_{};
};

constexpr int kClouds = 200;
constexpr std::uint64_t kEntityBytes = kClouds * (3000ull * 4 + 16);

// Writing the archive file against zlib compressing the same records in memory. Closing a written file flushes
// it, which on a disk is the device's time rather than the archive's work; so that the ratio compares the two
// codes, the file is written into a memory filesystem where there is one (the label names the folder).
void BM_ArchiveWrite(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  CEntityDatabase database(QuietOptions());
  const CEntityKey root = FillDatabase(database, kClouds);
  const auto records = RecordsOf(database, root);
  CZlibRecords peer(level);
  const std::string folder = MemoryFolder();
  const std::string path = PathIn(folder);
  CompareWithPeer(
      state, [&] { WriteArchive(database, root, path, level); }, [&] { peer.Deflate(records); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntityBytes));
  state.SetLabel(folder);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ArchiveWrite)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same write into TMPDIR (or /tmp), usually on a disk, as an archiver writes beside the user's files;
// "flush_ms" is what flushing a file of the archive's size alone takes there, measured beside each write.
void BM_ArchiveWriteToDisk(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  CEntityDatabase database(QuietOptions());
  const CEntityKey root = FillDatabase(database, kClouds);
  const auto records = RecordsOf(database, root);
  CZlibRecords peer(level);
  const std::string folder = TempFolder();
  const std::string path = PathIn(folder);
  const std::uint64_t archiveBytes = WriteArchive(database, root, path, level);
  double flushSeconds = 0;
  CompareWithPeer(
      state, [&] { flushSeconds += FlushSeconds(folder, archiveBytes); },
      [&] { WriteArchive(database, root, path, level); }, [&] { peer.Deflate(records); }, 1);
  state.counters["flush_ms"] = state.iterations() ? 1e3 * flushSeconds / static_cast<double>(state.iterations()) : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntityBytes));
  state.SetLabel(folder);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ArchiveWriteToDisk)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime();

// Loading every entity of the archive into a fresh database against zlib decompressing the same records.
void BM_ArchiveLoad(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const std::string path = TempPath();
  std::vector<std::vector<std::uint8_t>> records;
  {
    CEntityDatabase database(QuietOptions());
    const CEntityKey root = FillDatabase(database, kClouds);
    WriteArchive(database, root, path, level);
    records = RecordsOf(database, root);
  }
  CZlibRecords peer(level);
  peer.Deflate(records);
  std::unique_ptr<CEntityDatabase> database;
  CompareWithPeer(
      state,
      [&] {
        database.reset();
        database = std::make_unique<CEntityDatabase>(QuietOptions());
      },
      [&] {
        // As the database loader opens an archive.
        CMemoryMappedFile file =
            CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path), CMemoryMappedFile::ReadPattern::Pieces);
        EntityArchiveFile archive(database.get(), &file);
        if (!archive.Open()) throw std::runtime_error("the archive did not open");
        archive.LoadAll();
      },
      [&] { peer.Inflate(records); }, 1);
  database.reset();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntityBytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ArchiveLoad)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
