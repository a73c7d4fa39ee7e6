#pragma once
// An entity archive reading fuzzer bytes: references as plain key values, texts as a count and UTF-16 units,
// and every read past the end refused with the archive's too-short error.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"

class BytesArchive : public EntityArchive {
public:
  BytesArchive(const std::uint8_t* data, std::size_t size) : EntityArchive(nullptr, false), data_(data), size_(size) {}
  bool WriteEntities(CEntityKey, bool) override { return false; }
  EntityArchive& WriteEntityReference(CEntityKey) override { return *this; }
  EntityArchive& WriteBytes(const void*, std::size_t) override { return *this; }
  EntityArchive& ReadEntityReference(CEntityKey& key) override {
    key = CEntityKey(ReadInt());
    return *this;
  }
  EntityArchive& ReadString(CString& text) override {
    const std::int32_t n = ReadInt();
    if (n < 0 || static_cast<std::size_t>(n) * 2 > size_ - at_) ThrowArchiveException(MessageId::ArchiveTooShort);
    std::u16string s(static_cast<std::size_t>(n), u'\0');
    ReadBytes(s.data(), s.size() * 2);
    text = CString(s);
    return *this;
  }
  std::int64_t BytesLeft() const override { return static_cast<std::int64_t>(size_ - at_); }
  EntityArchive& ReadBytes(void* bytes, std::size_t count) override {
    if (size_ - at_ < count) ThrowArchiveException(MessageId::ArchiveTooShort);
    std::memcpy(bytes, data_ + at_, count);
    at_ += count;
    return *this;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};
