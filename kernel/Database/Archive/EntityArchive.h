#pragma once
// The one serialisation interface of the kernel: every persistent class writes its state into an archive and
// reads it back, without knowing whether the archive is a file, the page file or a byte counter. Values are the
// little-endian bytes of fixed widths, so records read the same on every machine.

#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Runtime/KString.h"

class CEntityDatabase;

class EntityArchive {
public:
  EntityArchive(CEntityDatabase* database, bool writing) : database_(database), writing_(writing) {}
  EntityArchive(const EntityArchive&) = delete;
  EntityArchive& operator=(const EntityArchive&) = delete;

  CEntityDatabase* GetDatabase() const { return database_; }
  bool IsWriting() const { return writing_; }
  void SetFlag(bool writing) { writing_ = writing; }
  // Set when the bytes come from a newer writer: readers skip the kinds they do not know.
  void SetFailed() { failed_ = true; }
  bool HasFailed() const { return failed_; }

  // The software version the bytes in hand belong to.
  virtual bool GetVersion(int& major, int& minor, int& build) const;
  // Writes the entity and, when recursive, everything it references.
  virtual bool WriteEntities(CEntityKey key, bool recursive) = 0;
  // A 32-bit count of UTF-16 code units, then the units.
  virtual EntityArchive& WriteString(const CString& text);
  virtual EntityArchive& WriteEntityReference(CEntityKey key) = 0;
  virtual EntityArchive& ReadString(CString& text) = 0;
  virtual EntityArchive& ReadEntityReference(CEntityKey& key) = 0;
  virtual EntityArchive& WriteBytes(const void* bytes, std::size_t count) = 0;
  virtual EntityArchive& ReadBytes(void* bytes, std::size_t count) = 0;
  // The bytes a reader can still take, or -1 when the archive cannot tell (a compressed stream).
  virtual std::int64_t BytesLeft() const { return -1; }

  bool IsVersion4_0() const;

  EntityArchive& WriteInt(std::int32_t value);
  EntityArchive& WriteIntValue(std::int32_t value) { return WriteInt(value); }
  EntityArchive& ReadInt(std::int32_t& value);
  EntityArchive& ReadIntTo(std::int32_t& value) { return ReadInt(value); }
  std::int32_t ReadInt();
  EntityArchive& WriteBool(bool value);
  // Any nonzero 32-bit value reads as true.
  EntityArchive& ReadBool(bool& value);
  bool ReadBool();
  EntityArchive& WriteDouble(double value);
  // Date-time values travel as their date number (days since 30 December 1899).
  EntityArchive& WriteDoubleValue(double value) { return WriteDouble(value); }
  EntityArchive& ReadDouble(double& value);
  double ReadDouble();
  EntityArchive& ReadDateTime(double& dateNumber) { return ReadDouble(dateNumber); }
  EntityArchive& WriteFloat(float value);
  EntityArchive& ReadFloat(float& value);
  EntityArchive& WriteByte(std::uint8_t value);
  EntityArchive& ReadByte(std::uint8_t& value);
  EntityArchive& WriteShort(std::int16_t value);
  EntityArchive& ReadShort(std::int16_t& value);
  // A 32-bit count, then one 32-bit integer per element; the vector takes exactly the stored count.
  EntityArchive& ReadBitVector(std::vector<bool>& bits);
  EntityArchive& WriteBitVector(const std::vector<bool>& bits);

protected:
  // No virtual destructor: each implementation is destroyed through its own type.
  ~EntityArchive() { database_ = nullptr; }

private:
  CEntityDatabase* database_;
  bool writing_;
  bool failed_ = false;
};

// Keys and class version numbers share one 4-byte form.
EntityArchive& WriteEntityKey(EntityArchive& archive, CEntityKey key);
EntityArchive& ReadEntityKey(EntityArchive& archive, CEntityKey& key);
