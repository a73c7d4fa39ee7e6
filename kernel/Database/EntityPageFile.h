#pragma once
// The database's temporary page file: changed entities are saved into it so that unused ones can be dropped
// from memory and read back on their next access. Records are appended and never rewritten; the newest record
// of a key is the one read back. The file is removed from the folder as soon as it is open, so it disappears
// with the process even after a crash.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityBase.h"
#include "Database/SpinLock.h"

class EntityPageFile {
public:
  // Creates "KR......" in `folder` (the kernel's temporary-files folder when empty). A file that cannot be made is not
  // reported here: every page-out then fails.
  explicit EntityPageFile(CEntityDatabase* database, const std::string& folder = {});
  ~EntityPageFile();
  EntityPageFile(const EntityPageFile&) = delete;
  EntityPageFile& operator=(const EntityPageFile&) = delete;

  // Appends the entity's record (type number, then what its Write produces). Throws on a file error.
  [[nodiscard]] bool PageOut(const CEntityBase& entity);
  // A new object rebuilt from the key's newest record, null when the key has none. Throws when the record
  // cannot be read back.
  std::unique_ptr<CEntityBase> PageIn(CEntityKey key);

  bool IsOpen() const { return descriptor_ >= 0; }
  CEntityDatabase* GetDatabase() const { return database_; }
  // The name the file had before it was removed from its folder.
  const std::string& Path() const { return path_; }
  std::size_t DirectorySize() const;
  std::uint64_t FileSize() const;

private:
  struct Location {
    std::uint64_t offset;
    std::uint64_t length;
  };

  CEntityDatabase* database_;
  mutable CSpinLock lock_;  // guards the directory and the end of the file
  std::map<CEntityKey, Location> directory_;
  std::uint64_t end_ = 0;
  int descriptor_ = -1;
  std::string path_;
};

// One record of the page file as an archive: references are the keys themselves.
class EntityPageRecord : public EntityArchive {
public:
  // For writing.
  explicit EntityPageRecord(CEntityDatabase* database);
  // For reading the bytes of one record.
  EntityPageRecord(CEntityDatabase* database, std::vector<std::uint8_t> bytes);
  ~EntityPageRecord() = default;

  bool WriteEntities(CEntityKey key, bool recursive) override;
  EntityArchive& WriteString(const CString& text) override;
  EntityArchive& WriteEntityReference(CEntityKey key) override;
  EntityArchive& ReadString(CString& text) override;
  EntityArchive& ReadEntityReference(CEntityKey& key) override;
  EntityArchive& WriteBytes(const void* bytes, std::size_t count) override;
  // A read past the end of the record throws the "too short" archive error.
  EntityArchive& ReadBytes(void* bytes, std::size_t count) override;
  std::int64_t BytesLeft() const override { return static_cast<std::int64_t>(Remaining()); }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};
