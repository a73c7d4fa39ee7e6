/*
 * Creates and remembers, per entity type, one attributes entity and one list of default colours.
 * TypeAttributes gets the colours through DefaultColours, which builds them when the type has no
 * entry yet. Each map has its own spin lock, held just for the lookup or the insertion and never
 * while entities are made or removed. Threads may therefore build the same thing twice, and the
 * one that enters second removes its own entities.
 */
#include "Database/TypeAttributeCache.h"

#include <algorithm>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Database/EntityTypeTable.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {
constexpr std::int32_t kAttributesType = 2;
constexpr std::int32_t kColourDefinitionType = 5100;
constexpr std::int32_t kSystemColourType = 5101;
}  // namespace

CTypeAttributeCache::CTypeAttributeCache(CEntityDatabase& database) : database_(database) {
  // Colour entities have no default colours of their own, so making one never recurses into its own type.
  defaultColours_.try_emplace(kColourDefinitionType, false);
  defaultColours_.try_emplace(kSystemColourType, false);
}

CEntityKey CTypeAttributeCache::TypeAttributes(std::int32_t typeNumber) {
  {
    CSpinLockGuard guard(attributesLock_);
    const auto found = typeAttributes_.find(typeNumber);
    if (found != typeAttributes_.end()) return found->second;
  }
  const EntityList colours = DefaultColours(typeNumber);
  CEntityKey key;
  // Nothing is cached on failure, so the caller gets a null key and a later call tries again.
  if (!database_.InsertNewEntity(kAttributesType, key)) return CEntityKey();
  {
    CTypedDtbObjectPtrW<CEntityAttributes> attributes(&database_, key, true);
    attributes->SetDescribedType(typeNumber);
    attributes->SetColours(colours);
  }
  database_.MarkEntityChanged(key);
  CEntityKey entered;
  bool mine = false;
  {
    CSpinLockGuard guard(attributesLock_);
    // Another thread may have made the type's attributes meanwhile: the first one entered stays.
    const auto [at, added] = typeAttributes_.try_emplace(typeNumber, key);
    entered = at->second;
    mine = added;
  }
  // The losing entity's key has not been returned to a caller, so it can be removed here; the
  // caller gets the key entered first.
  if (!mine) database_.Store().RemoveLocked(key);
  return entered;
}

EntityList CTypeAttributeCache::DefaultColours(std::int32_t typeNumber) {
  // The second pass finds an entry even when the type has no colours, because BuildDefaultColours
  // enters an empty list as well. That ends the loop.
  for (;;) {
    {
      CSpinLockGuard guard(coloursLock_);
      const auto found = defaultColours_.find(typeNumber);
      if (found != defaultColours_.end()) return found->second;
    }
    BuildDefaultColours(typeNumber);
  }
}

void CTypeAttributeCache::BuildDefaultColours(std::int32_t typeNumber) {
  const CString name = FormatResourceString(MessageId::DefaultColourName, GetEntityTypeName(typeNumber));
  // A negative count is treated as zero, which leads to an empty list.
  const int count = std::max(database_.ColourSettings().DefaultColourCount(typeNumber), 0);
  EntityList keys(false);
  for (int index = 0; index < count; ++index) {
    CEntityKey key;
    {
      CEntityHolderW<CSystemColorDefinition> colour(&database_, key, kSystemColourType);
      colour->SetEntityTypeColor(typeNumber, index);
      CEntityAttributesHolderW attributes(*colour, true);
      attributes->SetName(name);
    }
    database_.MarkEntityChanged(key);
    keys.Append(key);
  }
  // Filled only when another thread entered its list first; otherwise the loop below has nothing
  // to remove.
  EntityList unused(false);
  {
    CSpinLockGuard guard(coloursLock_);
    // The first list entered for the type stays, so every caller sees the same colours.
    if (!defaultColours_.try_emplace(typeNumber, keys).second) unused = keys;
  }
  for (CEntityKey key : unused) {
    // The attributes key is looked up through the colour, so it must be fetched before the colour
    // is removed.
    const CEntityKey own = database_.GetAttributesKey(key);
    database_.Store().RemoveLocked(key);
    database_.Store().RemoveLocked(own);
  }
}
