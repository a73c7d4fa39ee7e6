/*
 * Answers two questions about plan inputs: whether a named input of a plan type takes a
 * collection, looked up in a small fixed table, and whether a key names an entity that is no
 * collection.
 */
#include "PlanFramework/CollectionInputs.h"

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

struct CollectionInput {
  std::int32_t planType;
  ParameterId input;
  const char16_t* members;
};

// A row matches on plan type and input together, so type 5195 has one row for each of its two
// inputs.
constexpr CollectionInput kCollectionInputs[] = {
    {5175, ParameterId::CollectionOfPlansIn, u"plans"},
    {5161, ParameterId::Entities, u"entities"},
    {5195, ParameterId::CompactMemoryDeleteFrom, u"entities"},
    {5195, ParameterId::CompactMemoryRetain, u"entities"},
};

}  // namespace

std::optional<CString> CollectionInputMembers(std::int32_t planType, const CString& inputName) {
  for (const CollectionInput& entry : kCollectionInputs)
    if (entry.planType == planType && LoadResourceString(entry.input) == inputName) return CString(entry.members);
  return std::nullopt;
}

bool IsSingleEntity(CEntityDatabase* database, CEntityKey key) {
  if (key.IsNull()) return false;
  CEntityBase* entity = database->AcquireEntity(key, AccessMode::Read, true);
  if (!entity) return false;
  const bool single = dynamic_cast<const CEntityCollection*>(entity) == nullptr;
  // The cast above has to come first, while the entity is still held.
  database->ReleaseEntity(key);
  return single;
}
