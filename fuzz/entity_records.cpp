// Entity records as archives hand them over: any bytes must either read or fail with a kernel exception, and
// whatever reads must write out and read back to the same bytes. The first byte chooses the entity: database
// kinds, then the datum point, drilling data and hole entities, then the drilling data, drilling cycle and
// hole detection plans, then the inspection vector and result, then the inspection vectors plan.
#include <cstdint>
#include <memory>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributes.h"
#include "Database/GeometryBase.h"
#include "Database/NullEntity.h"
#include "Database/SourceEntity.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Drilling/DetectHolesPlan.h"
#include "Plans/Drilling/DrillingCyclePlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Plans/Inspection/InspectionVectorsPlan.h"
#include "Tessellation/Holes/DatumPoint.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Tessellation/Holes/HoleData.h"
#include "Tessellation/Inspection/InspectionResult.h"
#include "Tessellation/Inspection/InspectionVector.h"
#include "EntityRecordRoundTrip.h"

namespace {

std::unique_ptr<CEntityBase> MakeKind(std::uint8_t selector) {
  switch (selector % 17) {
    case 0: return std::make_unique<CEntityAttributes>();
    case 1: return std::make_unique<CColorDefinition>();
    case 2: return std::make_unique<CSystemColorDefinition>();
    case 3: return std::make_unique<CSourceEntity>();
    case 4: return std::make_unique<CNullEntity>();
    case 5: return std::make_unique<CGeometryBase>(100);
    case 6: return std::make_unique<CDatumPoint>();
    case 7: return std::make_unique<CDrillingData>();
    case 8: return std::make_unique<CHoleData>();
    case 9: return std::make_unique<CConicalHoleData>();
    case 10: return std::make_unique<CCompositeHoleData>();
    case 11: return std::make_unique<CDrillingDataPlan>();
    case 12: return std::make_unique<CDrillingCyclePlan>();
    case 13: return std::make_unique<CDetectHolesPlan>();
    case 14: return std::make_unique<CInspectionVector>();
    case 15: return std::make_unique<CInspectionResult>();
    default: return std::make_unique<CInspectionVectorsPlan>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterPlanFramework();
  return FuzzEntityRecordRoundTrip(data, size, MakeKind);
}
