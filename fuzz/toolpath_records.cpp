// Reads arbitrary bytes as the archive record of one toolpath kind or of a frag (chosen by the first byte):
// every reader must refuse what it cannot use with an archive error, never read past the bytes or size memory
// by an unchecked count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Database/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Machining/ToolpathClasses.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/TessellationClasses.h"

namespace {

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

constexpr std::int32_t kTypes[] = {5070, 5072, 5073, 5076, 5077, 5078, 5088, 5089, 5113, 5114, 5115, 5117, 5037, 5087};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterTessellationEntityClasses();
    RegisterToolpathClasses();
    return true;
  }();
  (void)registered;
  if (size == 0) return 0;
  std::unique_ptr<CEntityBase> entity(CreateEntityObject(kTypes[data[0] % std::size(kTypes)]));
  BytesArchive archive(data + 1, size - 1);
  try {
    entity->Read(archive);
  } catch (const CException&) {
  }
  return 0;
}
