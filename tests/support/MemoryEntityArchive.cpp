/*
 * Appends records to a byte vector and reads them back from a moving position, checking each read
 * against the bytes left. References and string lengths go through the integer calls, string units
 * straight through ReadBytes. An archive made for writing can be read after Rewind.
 */
#include "support/MemoryEntityArchive.h"

#include <cstring>
#include <string>

#include "Runtime/Exceptions.h"

MemoryEntityArchive::MemoryEntityArchive(CEntityDatabase* database) : EntityArchive(database, true) {}

MemoryEntityArchive::MemoryEntityArchive(std::vector<std::uint8_t> bytes, CEntityDatabase* database)
    : EntityArchive(database, false), bytes(std::move(bytes)) {}

bool MemoryEntityArchive::WriteEntities(CEntityKey, bool) { return false; }

EntityArchive& MemoryEntityArchive::WriteEntityReference(CEntityKey key) { return WriteInt(key.Value()); }

EntityArchive& MemoryEntityArchive::ReadEntityReference(CEntityKey& key) {
  key = CEntityKey(ReadInt());
  return *this;
}

EntityArchive& MemoryEntityArchive::ReadString(CString& text) {
  const std::int32_t count = ReadInt();
  // A negative count would become a huge size in the casts below, so it is refused first, with a
  // message of its own.
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  // Checked before the buffer is made, so a huge count in broken bytes costs no memory.
  if (static_cast<std::size_t>(count) > Left() / sizeof(char16_t)) ThrowArchiveException(MessageId::ArchiveTooShort);
  std::u16string units(static_cast<std::size_t>(count), u'\0');
  ReadBytes(units.data(), units.size() * sizeof(char16_t));
  text = CString(std::move(units));
  return *this;
}

EntityArchive& MemoryEntityArchive::WriteBytes(const void* source, std::size_t count) {
  const auto* begin = static_cast<const std::uint8_t*>(source);
  bytes.insert(bytes.end(), begin, begin + count);
  return *this;
}

EntityArchive& MemoryEntityArchive::ReadBytes(void* destination, std::size_t count) {
  if (count > Left()) ThrowArchiveException(MessageId::ArchiveTooShort);
  // For a count of 0 either pointer may be null, which memcpy does not allow even when it copies
  // nothing.
  if (count > 0) std::memcpy(destination, bytes.data() + position, count);
  position += count;
  return *this;
}

void MemoryEntityArchive::Rewind() {
  position = 0;
  SetFlag(false);
}
