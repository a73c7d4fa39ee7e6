/*
 * Builds the typed reads and writes of the archive interface on two virtual calls, WriteBytes and
 * ReadBytes, so an implementation supplies raw transfer and inherits the value formats. Each write
 * has a read of the same width, and callers must read in the order they wrote. Most calls return
 * the archive so that they can be chained.
 */
#include "Database/Archive/EntityArchive.h"

#include <bit>
#include <cstring>

#include "Runtime/Exceptions.h"

// Values are copied straight from memory without byte swapping, so a big-endian host would produce
// different records.
static_assert(std::endian::native == std::endian::little, "archive values are the host's little-endian bytes");

// The default answer is 6.0.20; an override changes what IsVersion4_0 reports, since that asks
// through this virtual call.
bool EntityArchive::GetVersion(int& major, int& minor, int& build) const {
  major = 6;
  minor = 0;
  build = 20;
  return true;
}

// The count is in code units, not bytes: two units take 4 + 4 bytes, and an empty string is just
// its zero count.
EntityArchive& EntityArchive::WriteString(const CString& text) {
  WriteInt(static_cast<std::int32_t>(text.size()));
  if (!text.IsEmpty()) WriteBytes(text.c_str(), text.size() * sizeof(char16_t));
  return *this;
}

bool EntityArchive::IsVersion4_0() const {
  int major = 0, minor = 0, build = 0;
  // GetVersion has to run first, as it fills the numbers compared after it; if it fails, the
  // answer is false.
  return GetVersion(major, minor, build) && major == 4 && minor == 0;
}

EntityArchive& EntityArchive::WriteInt(std::int32_t value) { return WriteBytes(&value, sizeof value); }
EntityArchive& EntityArchive::ReadInt(std::int32_t& value) { return ReadBytes(&value, sizeof value); }

std::int32_t EntityArchive::ReadInt() {
  std::int32_t value = 0;
  ReadInt(value);
  return value;
}

// A flag occupies four bytes, not one.
EntityArchive& EntityArchive::WriteBool(bool value) { return WriteInt(value ? 1 : 0); }

EntityArchive& EntityArchive::ReadBool(bool& value) {
  value = ReadInt() != 0;
  return *this;
}

bool EntityArchive::ReadBool() {
  bool value = false;
  ReadBool(value);
  return value;
}

EntityArchive& EntityArchive::WriteDouble(double value) { return WriteBytes(&value, sizeof value); }
EntityArchive& EntityArchive::ReadDouble(double& value) { return ReadBytes(&value, sizeof value); }

double EntityArchive::ReadDouble() {
  double value = 0;
  ReadDouble(value);
  return value;
}

EntityArchive& EntityArchive::WriteFloat(float value) { return WriteBytes(&value, sizeof value); }
EntityArchive& EntityArchive::ReadFloat(float& value) { return ReadBytes(&value, sizeof value); }
EntityArchive& EntityArchive::WriteByte(std::uint8_t value) { return WriteBytes(&value, sizeof value); }
EntityArchive& EntityArchive::ReadByte(std::uint8_t& value) { return ReadBytes(&value, sizeof value); }
EntityArchive& EntityArchive::WriteShort(std::int16_t value) { return WriteBytes(&value, sizeof value); }
EntityArchive& EntityArchive::ReadShort(std::int16_t& value) { return ReadBytes(&value, sizeof value); }

// Each bit takes a whole integer, so three bits occupy 16 bytes with the count. A negative count
// is refused before the vector is touched.
EntityArchive& EntityArchive::ReadBitVector(std::vector<bool>& bits) {
  const std::int32_t count = ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  // Grow as the elements arrive: a corrupt count then fails on the short read, not on a huge allocation.
  bits.clear();
  for (std::int32_t i = 0; i < count; ++i) bits.push_back(ReadInt() != 0);
  return *this;
}

EntityArchive& EntityArchive::WriteBitVector(const std::vector<bool>& bits) {
  WriteInt(static_cast<std::int32_t>(bits.size()));
  for (bool bit : bits) WriteBool(bit);
  return *this;
}

EntityArchive& WriteEntityKey(EntityArchive& archive, CEntityKey key) { return archive.WriteInt(key.Value()); }

// The key is rebuilt from its number alone; no lookup checks that such an entity exists.
EntityArchive& ReadEntityKey(EntityArchive& archive, CEntityKey& key) {
  key = CEntityKey(archive.ReadInt());
  return archive;
}
