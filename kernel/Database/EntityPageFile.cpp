/*
 * Saves entities as records at the end of an unlinked temporary file and rebuilds them from there.
 * A page-out serialises the entity into an in-memory archive, reserves a range of the file, writes
 * it and then notes the place in the directory. A page-in looks the key up, reads the range, has
 * the factory make an object of the recorded type and lets it read the rest. The spin lock covers
 * just the directory and the end offset; file transfers run outside it with explicit offsets, so
 * threads share no file position.
 */
#include "Database/EntityPageFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "Database/EntityFactory.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Paths.h"

namespace {

// A single pwrite may store less than asked, so the loop advances until all bytes are out. An
// interrupted call is repeated, and a write of zero bytes is raised as a full disk instead of
// looping forever.
void WriteAll(int descriptor, const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
  while (count > 0) {
    const ssize_t written = pwrite(descriptor, bytes, count, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "page file write");
    }
    if (written == 0) throw std::system_error(ENOSPC, std::generic_category(), "page file write");
    bytes += written;
    count -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
}

void ReadAll(int descriptor, std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
  while (count > 0) {
    const ssize_t got = pread(descriptor, bytes, count, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "page file read");
    }
    // End of file inside a record: the directory promised more bytes than the file holds.
    if (got == 0) ThrowArchiveException(MessageId::ArchiveTooShort);
    bytes += got;
    count -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
}

}  // namespace

EntityPageFile::EntityPageFile(CEntityDatabase* database, const std::string& folder) : database_(database) {
  std::string name = folder.empty() ? ToNativePath(GetTemporaryFilesFolder()) : folder;
  if (!name.empty() && name.back() != '/') name += '/';
  name += "KRXXXXXX";
  // mkostemp replaces the six X characters in place, so it needs a writable, null-terminated
  // buffer that ends in them.
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor_ >= 0) {
    path_ = pattern.data();
    unlink(path_.c_str());
  }
}

EntityPageFile::~EntityPageFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool EntityPageFile::PageOut(const CEntityBase& entity) {
  EntityPageRecord record(database_);
  record.WriteInt(entity.GetTypeNumber());
  entity.Write(record);
  if (descriptor_ < 0) throw std::system_error(EBADF, std::generic_category(), "page file not created");
  // Serialising is finished by now, so the exact length is known and the lock is held for a few
  // assignments. With the end at 100, a record of 40 bytes gets offset 100, and the next caller
  // starts at 140 without waiting for the write.
  const auto& bytes = record.Bytes();
  std::uint64_t offset = 0;
  {
    CSpinLockGuard guard(lock_);
    offset = end_;
    end_ += bytes.size();
  }
  WriteAll(descriptor_, bytes.data(), bytes.size(), offset);
  CSpinLockGuard guard(lock_);
  // Entered after the write has succeeded; if it throws, the key still points to its previous
  // record.
  directory_[*entity.GetKey()] = Location{offset, bytes.size()};
  return true;
}

std::unique_ptr<CEntityBase> EntityPageFile::PageIn(CEntityKey key) {
  Location location{};
  {
    CSpinLockGuard guard(lock_);
    const auto found = directory_.find(key);
    if (found == directory_.end()) return nullptr;
    location = found->second;
  }
  std::vector<std::uint8_t> bytes(location.length);
  ReadAll(descriptor_, bytes.data(), bytes.size(), location.offset);
  EntityPageRecord record(database_, std::move(bytes));
  // The type number was written first, so it is read first to choose the class. A retired number
  // gives no object, and the caller gets null.
  std::unique_ptr<CEntityBase> entity(CreateEntityObject(record.ReadInt()));
  if (!entity) return nullptr;
  // A factory object has neither key nor database; both are set before Read, which may rely on
  // them.
  entity->SetKey(key);
  entity->SetDatabase(database_);
  entity->Read(record);
  return entity;
}

std::size_t EntityPageFile::DirectorySize() const {
  CSpinLockGuard guard(lock_);
  return directory_.size();
}

std::uint64_t EntityPageFile::FileSize() const {
  CSpinLockGuard guard(lock_);
  return end_;
}

EntityPageRecord::EntityPageRecord(CEntityDatabase* database) : EntityArchive(database, true) {}

EntityPageRecord::EntityPageRecord(CEntityDatabase* database, std::vector<std::uint8_t> bytes)
    : EntityArchive(database, false), bytes_(std::move(bytes)) {}

bool EntityPageRecord::WriteEntities(CEntityKey, bool) { return false; }

EntityArchive& EntityPageRecord::WriteString(const CString& text) {
  // The length counts UTF-16 units and no terminator is stored: "abc" is the number 3 followed by
  // six bytes.
  WriteInt(static_cast<std::int32_t>(text.size()));
  return WriteBytes(text.c_str(), text.size() * sizeof(char16_t));
}

EntityArchive& EntityPageRecord::WriteEntityReference(CEntityKey key) { return WriteInt(key.Value()); }

EntityArchive& EntityPageRecord::ReadString(CString& text) {
  const std::int32_t length = ReadInt();
  // Checked before the buffer is allocated, so a damaged length cannot ask for a huge string.
  // Dividing the remainder avoids overflow: 10 bytes left allow at most 5 units.
  if (length < 0 || static_cast<std::size_t>(length) > Remaining() / sizeof(char16_t))
    ThrowArchiveException(MessageId::ArchiveTooShort);
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  ReadBytes(units.data(), units.size() * sizeof(char16_t));
  text = CString(std::move(units));
  return *this;
}

EntityArchive& EntityPageRecord::ReadEntityReference(CEntityKey& key) {
  key = CEntityKey(ReadInt());
  return *this;
}

EntityArchive& EntityPageRecord::WriteBytes(const void* bytes, std::size_t count) {
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  bytes_.insert(bytes_.end(), first, first + count);
  return *this;
}

EntityArchive& EntityPageRecord::ReadBytes(void* bytes, std::size_t count) {
  if (count > Remaining()) ThrowArchiveException(MessageId::ArchiveTooShort);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (count) std::memcpy(bytes, bytes_.data() + position_, count);
  position_ += count;
  return *this;
}
