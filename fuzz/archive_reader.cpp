// Loads arbitrary bytes as an entity archive, both as an own archive and as one of the other product, into one
// database that is emptied after every input: every header field, directory entry and record is the fuzzer's.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Database/CollectionRegistration.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Files/MemoryMappedFile.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CEntityDatabase& database = Database();
  {
    FILE* out = std::fopen(InputPath().c_str(), "wb");
    if (!out) return 0;
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  LoadAs(false, database);
  LoadAs(true, database);
  std::remove(InputPath().c_str());
  return 0;
}
