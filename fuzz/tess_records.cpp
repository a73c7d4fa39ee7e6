// Reads arbitrary bytes as the archive record of one tessellated entity kind (chosen by the first byte): every
// reader must refuse what it cannot use with the archive error, never read past the bytes or size memory by an
// unchecked count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Database/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCurves.h"
#include "Tessellation/TessGridSurface.h"
#include "Tessellation/TriangulatedSurface.h"
#include "Tessellation/WorkPlane.h"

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

std::unique_ptr<CEntityBase> Make(std::uint8_t choice) {
  switch (choice % 11) {
    case 0: return std::make_unique<CTessBoundary>();
    case 1: return std::make_unique<CTessSimpleCurve>();
    case 2: return std::make_unique<CTessPCurve>();
    case 3: return std::make_unique<CTessWorkPlane>();
    case 4: return std::make_unique<CTriangulatedSurface>();
    case 5: return std::make_unique<CFullTriangulatedSurface>();
    case 6: return std::make_unique<CTriangulatedSurfacePCurve>();
    case 7: return std::make_unique<CTessLinearBase>(5036);
    case 8: return std::make_unique<CTessUntrimmedSurface>();
    case 9: return std::make_unique<CTessTrimmedSurface>();
    default: return std::make_unique<CTessLinearBase>(5076);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::unique_ptr<CEntityBase> entity = Make(data[0]);
  BytesArchive archive(data + 1, size - 1);
  try {
    entity->Read(archive);
  } catch (const CException&) {
  }
  return 0;
}
