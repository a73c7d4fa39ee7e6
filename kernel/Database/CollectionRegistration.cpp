#include "Database/CollectionRegistration.h"

#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"

namespace {
template <typename T>
CEntityBase* Make(std::int32_t) {
  return new T();
}
}  // namespace

void RegisterCollectionClasses() {
  RegisterEntityClass(CollectionType::Entity, Make<CEntityCollection>);
  RegisterEntityClass(CollectionType::Plan, Make<CPlanCollection>);
  RegisterEntityClass(CollectionType::Tess, Make<CTessCollection>);
  RegisterEntityClass(CollectionType::HoleData, Make<CHoleDataCollection>);
  RegisterEntityClass(CollectionType::DrillingData, Make<CDrillingDataCollection>);
  RegisterEntityClass(CollectionType::CompositeHoleData, Make<CCompositeHoleDataCollection>);
  RegisterEntityClass(CollectionType::InspectionVector, Make<CInspectionVectorCollection>);
  RegisterEntityClass(CollectionType::InspectionResults, Make<CInspectionResultsCollection>);
  RegisterEntityClass(CollectionType::Surface, Make<CTessSurfaceCollection>);
  RegisterEntityClass(CollectionType::Boundary, Make<CTessBoundaryCollection>);
  RegisterEntityClass(CollectionType::EditableBoundary, Make<CEditableBoundaryCollection>);
  RegisterEntityClass(CollectionType::MachiningPasses, Make<CMachiningPassesCollection>);
  RegisterEntityClass(CollectionType::Toolpath, Make<CTessToolpathCollection>);
}
