// Reads arbitrary bytes as the archive record of one grid, constant-stepover or fillet surfaces plan entity (chosen by the first byte): every
// reader must refuse what it cannot use with a kernel exception, and whatever it reads must write out and read
// back to the same bytes.
#include <cstdint>
#include <memory>

#include "Plans/CataloguePlan.h"
#include "Plans/Passes/ConstantStepoverPlans.h"
#include "Plans/Passes/FilletSurfacesPlan.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "EntityRecordRoundTrip.h"

namespace {

std::unique_ptr<CPlanBase> Make(std::uint8_t choice) {
  switch (choice % 9) {
    case 0: return std::make_unique<CRasterPassesPlan>();
    case 1: return std::make_unique<CSpiralPassesPlan>();
    case 2: return std::make_unique<CRadialPassesPlan>();
    case 3: return std::make_unique<CBoundaryPassesPlan>();
    case 4: return std::make_unique<CConstantStepoverPassesFromPassesPlan>();
    case 5: return std::make_unique<CConstantStepoverPassesFrom2DBoundariesPlan>();
    case 6: return std::make_unique<CConstantStepoverPassesFrom3DBoundariesPlan>();
    case 7: return std::make_unique<CFilletSurfacesPlan>();
    default: return std::make_unique<CPlungeRoughingPassesPlan>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterPlanFramework();
  return FuzzEntityRecordRoundTrip(data, size, Make);
}
