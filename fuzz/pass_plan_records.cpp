// Reads arbitrary bytes as the archive record of one grid pass plan entity (chosen by the first byte): every
// reader must refuse what it cannot use with a kernel exception, and whatever it reads must write out and read
// back again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Database/EntityPageFile.h"
#include "Plans/CataloguePlan.h"
#include "Plans/GridPassesPlanEntities.h"
#include "Runtime/Exceptions.h"

namespace {

std::unique_ptr<CPlanBase> Make(std::uint8_t choice) {
  switch (choice % 5) {
    case 0: return std::make_unique<CRasterPassesPlan>();
    case 1: return std::make_unique<CSpiralPassesPlan>();
    case 2: return std::make_unique<CRadialPassesPlan>();
    case 3: return std::make_unique<CBoundaryPassesPlan>();
    default: return std::make_unique<CPlungeRoughingPassesPlan>();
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
  RegisterPlanFramework();
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  auto plan = Make(data[0]);
  try {
    EntityPageRecord record(nullptr, bytes);
    plan->Read(record);
  } catch (const CException&) {
    return 0;
  }
  const auto first = Written(*plan);
  auto again = Make(data[0]);
  try {
    EntityPageRecord record(nullptr, first);
    again->Read(record);
  } catch (const CException&) {
    std::abort();
  }
  return 0;
}
