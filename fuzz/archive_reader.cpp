// Loads arbitrary bytes as an entity archive, both as an own archive and as one of the other product, into one
// database that is emptied after every input: every header field, directory entry and record is the fuzzer's.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Database/CollectionRegistration.h"
#include "Database/Archive/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Files/MemoryMappedFile.h"
#include "Runtime/Compression/ArchiveCrc.h"
#include "Runtime/Exceptions.h"

namespace {

CEntityDatabase& Database() {
  static CEntityDatabase* database = [] {
    RegisterCollectionClasses();
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    return new CEntityDatabase(options);
  }();
  return *database;
}

const std::string& InputPath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/archive_reader_fuzz_" + std::to_string(getpid()) +
           ".kra";
  }();
  return path;
}

void LoadAs(bool otherProduct, CEntityDatabase& database) {
  CMemoryMappedFile file;
  try {
    if (!file.OpenForReading(CString::FromUtf8(InputPath()))) return;
  } catch (const CException&) {
    return;
  }
  EntityArchiveFile archive(&database, &file);
  if (otherProduct) {
    EntityArchiveFile probe(nullptr, &file);
    probe.IsOtherProductArchive();
  }
  if (!archive.Open(otherProduct)) return;
  archive.WarnIfNewerWriter();
  EntityList loaded;
  try {
    archive.LoadAll();
  } catch (const CException&) {
    // Top-level archive errors end the load; what was loaded stays.
  }
  for (const auto& [index, key] : archive.LoadedKeys())
    if (!key.IsNull()) loaded.Append(key);
  database.RemoveEntities(loaded);
}

std::int32_t Int32At(const std::string& bytes, std::size_t at) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void PutInt32(std::string& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// Most mutations only break a checksum; putting every checksum right lets the input reach the directory and
// the records behind it.
bool RepairChecksums(std::string& bytes) {
  const std::size_t head = bytes.compare(0, 16, std::string("KESTRUM Archive", 16)) == 0 ? 16 : 29;
  if (bytes.size() < head + 20) return false;
  const std::int64_t directoryPosition = Int32At(bytes, head + 4);
  const std::int64_t directoryLength = Int32At(bytes, head + 8);
  const std::int64_t propertiesLength = Int32At(bytes, head + 12);
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (propertiesLength < 0 || static_cast<std::int64_t>(head) + 20 + propertiesLength > size) return false;
  PutInt32(bytes, head + 16, ArchiveCrc::Of(bytes.data() + head + 20, static_cast<std::uint64_t>(propertiesLength)));
  if (directoryPosition < 0 || directoryLength < 8 || directoryPosition + 4 + directoryLength > size) return true;
  const std::size_t body = static_cast<std::size_t>(directoryPosition) + 4;
  const std::int32_t count = Int32At(bytes, body + 4);
  for (std::int64_t i = 0; i < count && 8 + (i + 1) * 28 <= directoryLength; ++i) {
    const std::size_t entry = body + 8 + static_cast<std::size_t>(i) * 28;
    std::int64_t offset = 0, length = 0;
    std::memcpy(&offset, bytes.data() + entry + 4, 8);
    std::memcpy(&length, bytes.data() + entry + 12, 8);
    if (offset > 0 && length > 0 && offset <= size && length <= size - offset)
      PutInt32(bytes, entry + 24, ArchiveCrc::Of(bytes.data() + offset, static_cast<std::uint64_t>(length)));
  }
  PutInt32(bytes, static_cast<std::size_t>(directoryPosition),
           ArchiveCrc::Of(bytes.data() + body, static_cast<std::uint64_t>(directoryLength)));
  return true;
}

bool WriteInput(const std::string& bytes) {
  FILE* out = std::fopen(InputPath().c_str(), "wb");
  if (!out) return false;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CEntityDatabase& database = Database();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!WriteInput(bytes)) return 0;
  LoadAs(false, database);
  LoadAs(true, database);
  if (RepairChecksums(bytes) && WriteInput(bytes)) {
    LoadAs(false, database);
    LoadAs(true, database);
  }
  std::remove(InputPath().c_str());
  return 0;
}
