#include "Database/EntityAttributesHolder.h"

#include "Database/EntityDatabase.h"

namespace {
constexpr std::int32_t kAttributesType = 2;
}

CEntityAttributesHolderR::CEntityAttributesHolderR(CEntityDatabase* database, CEntityKey entityKey, bool wait) {
  if (!database) return;
  const CEntityKey attributes = database->GetAttributesKey(entityKey);
  // Without an attributes key the holder stays null, or fails as a read of an absent entity when waiting.
  if (attributes.IsNull()) {
    if (wait) TypedReferenceError::ReadNotObtained();
    return;
  }
  Assign(database, attributes, wait);
}

CEntityAttributesHolderR::CEntityAttributesHolderR(const CEntityBase& entity, bool wait)
    : CEntityAttributesHolderR(entity.GetDatabase(), entity.Key(), wait) {}

CEntityAttributesHolderW::CEntityAttributesHolderW(CEntityDatabase* database, CEntityKey entityKey, bool wait) {
  Open(database, entityKey, wait);
}

CEntityAttributesHolderW::CEntityAttributesHolderW(const CEntityBase& entity, bool wait) {
  Open(entity.GetDatabase(), entity.Key(), wait);
}

void CEntityAttributesHolderW::Open(CEntityDatabase* database, CEntityKey entityKey, bool wait) {
  if (!database) return;
  const CEntityKey current = database->GetAttributesKey(entityKey);
  const std::int32_t typeNumber = database->GetEntityTypeNumber(entityKey);
  const CEntityKey shared = database->GetTypeAttributes(typeNumber);
  if (current != shared) {
    Assign(database, current, wait);
    return;
  }
  CEntityKey own;
  if (database->CreateEntity(kAttributesType, own)) database->SetAttributesKey(entityKey, own);
  Assign(database, own, wait);
  if (!IsNull()) {
    get()->SetDescribedType(typeNumber);
    get()->SetColours(database->GetDefaultColours(typeNumber));
  }
}
