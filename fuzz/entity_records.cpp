// Entity records as archives hand them over: any bytes must either read or fail with a kernel exception, and
// whatever reads must write out and read back to the same bytes.
#include <cstdint>
#include <memory>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributes.h"
#include "Database/GeometryBase.h"
#include "Database/NullEntity.h"
#include "Database/SourceEntity.h"
#include "EntityRecordRoundTrip.h"

namespace {

std::unique_ptr<CEntityBase> MakeKind(std::uint8_t selector) {
  switch (selector % 6) {
    case 0: return std::make_unique<CEntityAttributes>();
    case 1: return std::make_unique<CColorDefinition>();
    case 2: return std::make_unique<CSystemColorDefinition>();
    case 3: return std::make_unique<CSourceEntity>();
    case 4: return std::make_unique<CNullEntity>();
    default: return std::make_unique<CGeometryBase>(100);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzEntityRecordRoundTrip(data, size, MakeKind);
}
