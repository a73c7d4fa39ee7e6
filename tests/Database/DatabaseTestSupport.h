#pragma once
// A database on a private page-file folder with background periods short enough for tests, and a small entity
// kind that writes a string, a reference and a number.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/Lists.h"
#include "Templates/DtbObjectPtr.h"
#include "support/TempFolder.h"

namespace testing_support {

constexpr std::int32_t kSampleType = 7001;

class CSampleEntity : public CEntityBase {
public:
  CSampleEntity() : CEntityBase(kSampleType) {}
  void Write(EntityArchive& archive) const override {
    WriteEntityKey(archive, 1);
    WriteBase(archive);
    archive.WriteString(text).WriteEntityReference(reference).WriteInt(value).WriteDouble(real);
  }
  void Read(EntityArchive& archive) override {
    CEntityKey version;
    ReadEntityKey(archive, version);
    ReadBase(archive);
    archive.ReadString(text).ReadEntityReference(reference).ReadInt(value).ReadDouble(real);
  }
  void AddDependents(EntityList& keys) const override {
    if (!reference.IsNull()) keys.Add(reference);
  }

  CString text;
  CEntityKey reference;
  std::int32_t value = 0;
  double real = 0;
};

// Plain entities of the test kinds 7100 to 7119, for walks that care about type numbers only.
class CKindEntity : public CEntityBase {
public:
  explicit CKindEntity(std::int32_t typeNumber) : CEntityBase(typeNumber) {}
};
constexpr std::int32_t kFirstKind = 7100;

inline void RegisterSampleEntity() {
  RegisterEntityClass(kSampleType, [](std::int32_t) -> CEntityBase* { return new CSampleEntity(); });
  for (std::int32_t type = kFirstKind; type < kFirstKind + 20; ++type)
    RegisterEntityClass(type, [](std::int32_t typeNumber) -> CEntityBase* { return new CKindEntity(typeNumber); });
}

// Background threads that never run on their own: tests drive archiving and paging themselves.
inline CEntityStoreTiming QuietTiming() {
  CEntityStoreTiming timing;
  timing.archiverPeriod = std::chrono::hours(1);
  timing.pagerTick = std::chrono::hours(1);
  timing.archiveAtStart = false;
  return timing;
}

struct TestDatabase {
  explicit TestDatabase(CEntityStoreTiming timing = QuietTiming()) {
    RegisterSampleEntity();
    CEntityDatabaseOptions options;
    options.timing = timing;
    options.pageFileFolder = folder.path().string();
    database = std::make_unique<CEntityDatabase>(options);
  }
  CEntityDatabase* operator->() { return database.get(); }
  CEntityDatabase& operator*() { return *database; }
  CEntityDatabase* get() { return database.get(); }

  TempFolder folder;
  std::unique_ptr<CEntityDatabase> database;
};

// The bytes of these 32-bit words as a record holds them (little-endian on the hosts we build for).
inline std::vector<std::uint8_t> WordBytes(std::initializer_list<std::int32_t> words) {
  std::vector<std::uint8_t> bytes(words.size() * 4);
  std::size_t at = 0;
  for (std::int32_t word : words) {
    std::memcpy(bytes.data() + at, &word, 4);
    at += 4;
  }
  return bytes;
}

}  // namespace testing_support
