// Frame window records as archives hand them over: any bytes must either read or fail with a kernel
// exception, and whatever reads must write out and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Database/EntityPageFile.h"
#include "Runtime/Exceptions.h"
#include "SystemFunctions/FrameWindowEntity.h"

namespace {

std::vector<std::uint8_t> Written(const CFrameWindowEntity& entity) {
  EntityPageRecord record(nullptr);
  entity.Write(record);
  return record.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFrameWindowEntity entity;
  try {
    EntityPageRecord record(nullptr, std::vector<std::uint8_t>(data, data + size));
    entity.Read(record);
  } catch (const CException&) {
    return 0;
  }
  const auto first = Written(entity);
  CFrameWindowEntity again;
  try {
    EntityPageRecord record(nullptr, first);
    again.Read(record);
    if (record.Remaining() != 0) std::abort();
  } catch (const CException&) {
    std::abort();
  }
  if (Written(again) != first) std::abort();
  return 0;
}
