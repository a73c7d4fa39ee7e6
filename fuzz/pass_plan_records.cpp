// Reads arbitrary bytes as the archive record of one grid, constant-stepover, fillet surfaces, boundary, stock
// model, area-detection, pass-editing or utility plan entity (chosen by the first byte): every reader must refuse what it
// cannot use with a kernel exception, and whatever it reads must write out and read back to the same bytes.
#include <cstdint>
#include <memory>

#include "Plans/AreaDetection/AreaDetectionPlans.h"
#include "Plans/Boundaries/CombinedBoundariesPlan.h"
#include "Plans/Boundaries/ConvertToBoundaryPlan.h"
#include "Plans/Boundaries/DetectTopCurvesPlan.h"
#include "Plans/Boundaries/EditableBoundariesPlan.h"
#include "Plans/Boundaries/SilhouetteBoundaryPlan.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Editing/CuttingParametersPlan.h"
#include "Plans/Editing/EditTrimSurfacesPlan.h"
#include "Plans/Editing/PrimaryOutputPlans.h"
#include "Plans/Editing/TrimPassesPlans.h"
#include "Plans/Passes/ConstantStepoverPlans.h"
#include "Plans/Passes/FilletSurfacesPlan.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Plans/Lettering/FontGeometryPlan.h"
#include "Plans/StockModel/StockModelPlans.h"
#include "Plans/Utility/CompactMemoryPlan.h"
#include "Plans/Utility/MetaPlan.h"
#include "Plans/Utility/ParameterSpacePlan.h"
#include "Plans/Utility/ProjectSettingsPlan.h"
#include "Plans/Utility/SelectPlan.h"
#include "Plans/Utility/ShaftProfilePlan.h"
#include "EntityRecordRoundTrip.h"

namespace {

// Gives back a newly made plan on each call, owned by the caller and never null. No state is kept
// between calls, so the same choice byte yields another plan of the same class, which is what a
// read, write and read-back comparison needs.
std::unique_ptr<CPlanBase> Make(std::uint8_t choice) {
  // The remainder folds the 256 byte values onto 40 choices: 83 % 40 = 3 makes a
  // CBoundaryPassesPlan. The divisor has to grow with the list, since a case numbered at or above
  // it can't be reached. Going from 40 to 41 also changes the plan picked by every byte from 40
  // up, so stored inputs starting with such a byte then exercise a different reader.
  switch (choice % 40) {
    case 0: return std::make_unique<CRasterPassesPlan>();
    case 1: return std::make_unique<CSpiralPassesPlan>();
    case 2: return std::make_unique<CRadialPassesPlan>();
    case 3: return std::make_unique<CBoundaryPassesPlan>();
    case 4: return std::make_unique<CConstantStepoverPassesFromPassesPlan>();
    case 5: return std::make_unique<CConstantStepoverPassesFrom2DBoundariesPlan>();
    case 6: return std::make_unique<CConstantStepoverPassesFrom3DBoundariesPlan>();
    case 7: return std::make_unique<CFilletSurfacesPlan>();
    case 8: return std::make_unique<CPlungeRoughingPassesPlan>();
    case 9: return std::make_unique<CConvertToBoundaryPlan>();
    case 10: return std::make_unique<CConvexHullBoundaryPlan>();
    // Version 1 and 2 records; a version-1 record without a database to convert in is refused.
    case 11: return std::make_unique<CEditableBoundariesPlan>();
    case 12: return std::make_unique<CUnionBoundariesPlan>();
    case 13: return std::make_unique<CIntersectBoundariesPlan>();
    case 14: return std::make_unique<CSubtractBoundariesPlan>();
    case 15: return std::make_unique<COffsetBoundariesPlan>();
    case 16: return std::make_unique<CSilhouetteBoundaryPlan>();
    case 17: return std::make_unique<CDetectTopCurvesPlan>();
    case 18: return std::make_unique<CConvertPCurveToTopCurvePlan>();
    case 19: return std::make_unique<CStockModelPlan>();
    case 20: return std::make_unique<C2DStockModelPlan>();
    case 21: return std::make_unique<CDetectShallowAreasPlan>();
    case 22: return std::make_unique<CDetectContactAreasPlan>();
    case 23: return std::make_unique<CDetectRestAreasPlan>();
    case 24: return std::make_unique<CDetectTheoreticalRestAreasPlan>();
    case 25: return std::make_unique<CToolpathEditingPlan>();
    case 26: return std::make_unique<CTrimPassesToSurfacePlan>();
    case 27: return std::make_unique<CTrimPassesToHolderPlan>();
    case 28: return std::make_unique<CConvertToPrimaryOutputPlan>();
    case 29: return std::make_unique<CEditedPassesPlan>();
    case 30: return std::make_unique<CEditTrimSurfacesPlan>();
    case 31: return std::make_unique<CCuttingParametersPlan>();
    case 32: return std::make_unique<CProjectSettingsPlan>();
    case 33: return std::make_unique<CSelectPlan>();
    case 34: return std::make_unique<CMetaPlan>();
    case 35: return std::make_unique<CShaftProfilePlan>();
    case 36: return std::make_unique<CParameterSpacePlan>();
    case 37: return std::make_unique<CFontGeometryPlan>();
    case 38: return std::make_unique<CWaterlinePlusParallelPencilPassesPlan>();
    // Remainder 39 is the one value that lands here. Being the default, it also gives every path a
    // return, but a case number left out above would quietly end up here as well.
    default: return std::make_unique<CCompactMemoryPlan>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs again for each input, and before Make can build a plan.
  RegisterPlanFramework();
  // Make is handed over uncalled, and the bytes go on whole, so an empty input reaches the helper
  // too. The helper's result is returned as it is; libFuzzer takes 0 as a normal run and -1 as a
  // request to keep the input out of the corpus.
  return FuzzEntityRecordRoundTrip(data, size, Make);
}
