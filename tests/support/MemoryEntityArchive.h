#pragma once
// An entity archive over bytes in memory, for writing single records and reading them back. Texts travel as a
// count and UTF-16 units, references as their plain key values. Reads refuse what the file archive refuses: a
// negative text length, and any read past the end of the bytes.

#include <cstdint>
#include <vector>

#include "Database/Archive/EntityArchive.h"

class MemoryEntityArchive : public EntityArchive {
public:
  // Empty, for writing.
  explicit MemoryEntityArchive(CEntityDatabase* database = nullptr);
  // These bytes, for reading from the start.
  explicit MemoryEntityArchive(std::vector<std::uint8_t> bytes, CEntityDatabase* database = nullptr);

  // Single records only: nothing is written by key.
  bool WriteEntities(CEntityKey key, bool recursive) override;
  EntityArchive& WriteEntityReference(CEntityKey key) override;
  EntityArchive& ReadEntityReference(CEntityKey& key) override;
  EntityArchive& ReadString(CString& text) override;
  EntityArchive& WriteBytes(const void* bytes, std::size_t count) override;
  EntityArchive& ReadBytes(void* bytes, std::size_t count) override;
  std::int64_t BytesLeft() const override { return static_cast<std::int64_t>(Left()); }

  // Turns to reading from the first byte.
  void Rewind();
  bool AtEnd() const { return position == bytes.size(); }
  std::size_t Left() const { return bytes.size() - position; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes; }
  // A new archive reading a copy of these bytes from the start.
  MemoryEntityArchive Reader() const { return MemoryEntityArchive(bytes, GetDatabase()); }

  std::vector<std::uint8_t> bytes;
  // The next byte to read; writing always appends.
  std::size_t position = 0;
};
