// Entity records as archives hand them over: any bytes must either read or fail with a kernel exception, and
// whatever reads must write out and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityPageFile.h"
#include "Database/GeometryBase.h"
#include "Database/IGESNull.h"
#include "Database/SourceEntity.h"
#include "Runtime/Exceptions.h"

namespace {

std::unique_ptr<CEntityBase> MakeKind(std::uint8_t selector) {
  switch (selector % 6) {
    case 0: return std::make_unique<CEntityAttributes>();
    case 1: return std::make_unique<CColorDefinition>();
    case 2: return std::make_unique<CSystemColorDefinition>();
    case 3: return std::make_unique<CSourceEntity>();
    case 4: return std::make_unique<IGESNull>();
    default: return std::make_unique<CGeometryBase>(100);
  }
}

std::vector<std::uint8_t> Written(const CEntityBase& entity) {
  EntityPageRecord record(nullptr);
  entity.Write(record);
  return record.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  auto entity = MakeKind(data[0]);
  try {
    EntityPageRecord record(nullptr, bytes);
    entity->Read(record);
  } catch (const CException&) {
    return 0;
  }
  const auto first = Written(*entity);
  auto again = MakeKind(data[0]);
  try {
    EntityPageRecord record(nullptr, first);
    again->Read(record);
    if (record.Remaining() != 0) std::abort();
  } catch (const CException&) {
    std::abort();
  }
  if (Written(*again) != first) std::abort();
  return 0;
}
