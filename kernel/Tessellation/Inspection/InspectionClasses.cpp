#include "Tessellation/Inspection/InspectionClasses.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"
#include "Tessellation/Inspection/InspectionDisplay.h"
#include "Tessellation/Inspection/InspectionResult.h"
#include "Tessellation/Inspection/InspectionVector.h"

namespace {
template <class T>
CEntityBase* Make(std::int32_t) {
  return new T();
}
}  // namespace

void RegisterInspectionClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEntityClass(CInspectionVector::kTypeNumber, &Make<CInspectionVector>);
    RegisterEntityClass(CInspectionResult::kTypeNumber, &Make<CInspectionResult>);
    RegisterTessEvaluatorClass<EvaInspectionVector>(CInspectionVector::kTypeNumber);
    RegisterTessEvaluatorClass<EvaInspectionResult>(CInspectionResult::kTypeNumber);
    RegisterTessEvaluatorClass<EvaInspectionVectorCollection>(CollectionType::InspectionVector);
  });
}
