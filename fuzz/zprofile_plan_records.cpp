// Reads arbitrary bytes as the archive record of one z-level plan entity (chosen by the first byte): every
// reader must refuse what it cannot use with a kernel exception, and whatever it reads must write out and read
// back to the same bytes.
#include <cstdint>
#include <memory>

#include "Plans/CataloguePlan.h"
#include "Plans/ZLevel/HorizontalAreaPasses.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "EntityRecordRoundTrip.h"

namespace {

std::unique_ptr<CPlanBase> Make(std::uint8_t choice) {
  switch (choice % 4) {
    case 0: return std::make_unique<CWaterlinePassesPlan>();
    case 1: return std::make_unique<CAreaClearancePassesPlan>();
    case 2: return std::make_unique<CCoreRoughingPassesPlan>();
    default: return std::make_unique<CHorizontalAreaPassesPlan>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterPlanFramework();
  return FuzzEntityRecordRoundTrip(data, size, Make);
}
