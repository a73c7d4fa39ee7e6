#include "Tessellation/Holes/HoleClasses.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"
#include "Tessellation/Holes/DatumPoint.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Tessellation/Holes/HoleData.h"
#include "Tessellation/Holes/HoleDisplay.h"

namespace {
template <class T>
CEntityBase* Make(std::int32_t) {
  return new T();
}
}  // namespace

void RegisterHoleClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEntityClass(CDatumPoint::kTypeNumber, &Make<CDatumPoint>);
    RegisterEntityClass(CDrillingData::kTypeNumber, &Make<CDrillingData>);
    RegisterEntityClass(CHoleData::kTypeNumber, &Make<CHoleData>);
    RegisterEntityClass(CConicalHoleData::kTypeNumber, &Make<CConicalHoleData>);
    RegisterEntityClass(CCompositeHoleData::kTypeNumber, &Make<CCompositeHoleData>);
    RegisterTessEvaluatorClass<EvaDatumPoint>(CDatumPoint::kTypeNumber);
    RegisterTessEvaluatorClass<EvaDrillingData>(CDrillingData::kTypeNumber);
    RegisterTessEvaluatorClass<EvaHoleData>(CHoleData::kTypeNumber);
    RegisterTessEvaluatorClass<EvaConicalHoleData>(CConicalHoleData::kTypeNumber);
    RegisterTessEvaluatorClass<EvaCompositeHoleData>(CCompositeHoleData::kTypeNumber);
    RegisterTessEvaluatorClass<EvaHoleDataCollection>(CollectionType::HoleData);
    RegisterTessEvaluatorClass<EvaDrillingDataCollection>(CollectionType::DrillingData);
    RegisterTessEvaluatorClass<EvaCompositeHoleDataCollection>(CollectionType::CompositeHoleData);
  });
}
