#pragma once
// An entity archive over bytes in memory: texts as a length and UTF-16 units, references as their key.

#include <cstring>
#include <vector>

#include "Database/EntityArchive.h"
#include "Runtime/Exceptions.h"

class PlanMemoryArchive : public EntityArchive {
public:
  PlanMemoryArchive() : EntityArchive(nullptr, true) {}
  bool WriteEntities(CEntityKey, bool) override { return false; }
  EntityArchive& WriteString(const CString& text) override {
    WriteInt(text.GetLength());
    return WriteBytes(text.c_str(), text.size() * sizeof(char16_t));
  }
  EntityArchive& ReadString(CString& text) override {
    const std::int32_t length = ReadInt();
    if (length < 0 || static_cast<std::size_t>(length) * 2 > data.size() - position)
      ThrowArchiveException(MessageId::ArchiveTooShort);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    ReadBytes(units.data(), units.size() * sizeof(char16_t));
    text = CString(std::move(units));
    return *this;
  }
  EntityArchive& WriteEntityReference(CEntityKey key) override { return WriteInt(key.Value()); }
  EntityArchive& ReadEntityReference(CEntityKey& key) override {
    key = CEntityKey(ReadInt());
    return *this;
  }
  EntityArchive& WriteBytes(const void* bytes, std::size_t count) override {
    const auto* b = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), b, b + count);
    return *this;
  }
  EntityArchive& ReadBytes(void* bytes, std::size_t count) override {
    if (count > data.size() - position) ThrowArchiveException(MessageId::ArchiveTooShort);
    std::memcpy(bytes, data.data() + position, count);
    position += count;
    return *this;
  }
  void StartReading() {
    SetFlag(false);
    position = 0;
  }

  std::vector<unsigned char> data;
  std::size_t position = 0;
};
