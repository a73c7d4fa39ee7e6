#include "Geometry/MemoryArchive.h"

#include <cstring>

#include "Runtime/Exceptions.h"

void CMemoryGeometryArchive::WriteBytes(const void* data, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + count);
}

void CMemoryGeometryArchive::ReadBytes(void* data, std::size_t count) {
  if (count > bytes_.size() - readPos_) ThrowArchiveException(MessageId::ArchiveTooShort);
  if (count != 0) std::memcpy(data, bytes_.data() + readPos_, count);
  readPos_ += count;
}
