/*
 * Maps type numbers to creator functions held in one process-wide registry and calls them to make
 * empty entities. The registry starts with a few built-in classes, and the register functions add
 * or replace entries. Creation turns retired numbers away, looks up a creator and falls back to
 * the placeholder when the map has none. A reader-writer mutex guards the map and the placeholder,
 * so lookups can run side by side.
 */
#include "Database/EntityFactory.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributes.h"
#include "Database/NullEntity.h"
#include "Database/SourceEntity.h"

namespace {

constexpr std::int32_t kRetired[] = {2000, 5050, 5074, 5080, 5082, 5084, 5086, 5096,
                                     5097, 5110, 5112, 5122, 5126, 5129, 5146};

template <typename T>
CEntityBase* Make(std::int32_t) {
  return new T();
}

CEntityBase* MakeColourDefinition(std::int32_t typeNumber) { return new CColorDefinition(typeNumber); }
CEntityBase* MakeNull(std::int32_t typeNumber) { return new CNullEntity(typeNumber); }

struct Registry {
  std::shared_mutex mutex;
  std::map<std::int32_t, EntityCreator> creators;
  EntityCreator placeholder = MakeNull;

  Registry() {
    creators[2] = Make<CEntityAttributes>;
    creators[5100] = MakeColourDefinition;
    creators[5101] = Make<CSystemColorDefinition>;
    creators[9014] = Make<CSourceEntity>;
  }
};

// Built on the first call, so code that registers during static initialisation finds it ready
// whatever the order of the source files.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::span<const std::int32_t> RetiredEntityTypes() { return kRetired; }

bool IsRetiredEntityType(std::int32_t typeNumber) {
  return std::find(std::begin(kRetired), std::end(kRetired), typeNumber) != std::end(kRetired);
}

CEntityBase* CreateEntityObject(std::int32_t typeNumber) {
  // Tested before the registry, so even a creator registered for 2000 is not used here.
  if (IsRetiredEntityType(typeNumber)) return nullptr;
  Registry& registry = TheRegistry();
  // Just the pointer is fetched under the lock; the creator runs after it is released, so a
  // creator may itself use the registry.
  EntityCreator creator = nullptr;
  {
    std::shared_lock lock(registry.mutex);
    const auto found = registry.creators.find(typeNumber);
    creator = found != registry.creators.end() ? found->second : registry.placeholder;
  }
  try {
    return creator(typeNumber);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void RegisterEntityClass(std::int32_t typeNumber, EntityCreator creator) {
  Registry& registry = TheRegistry();
  std::unique_lock lock(registry.mutex);
  registry.creators[typeNumber] = creator;
}

void RegisterPlaceholderClass(EntityCreator creator) {
  Registry& registry = TheRegistry();
  std::unique_lock lock(registry.mutex);
  // Null brings back the built-in placeholder, so the lookup has a fallback at all times.
  registry.placeholder = creator ? creator : MakeNull;
}

bool HasRegisteredEntityClass(std::int32_t typeNumber) {
  Registry& registry = TheRegistry();
  std::shared_lock lock(registry.mutex);
  return registry.creators.contains(typeNumber);
}
