#pragma once
// The shared attributes entity and the default colour list of each entity type, made on first use in the
// database they belong to. Two threads asking at once may both make them; the first one entered stays.

#include <cstdint>
#include <map>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Database/SpinLock.h"

class CEntityDatabase;

class CTypeAttributeCache {
public:
  explicit CTypeAttributeCache(CEntityDatabase& database);

  CEntityKey TypeAttributes(std::int32_t typeNumber);
  // A copy of the type's default colour list.
  EntityList DefaultColours(std::int32_t typeNumber);

private:
  void BuildDefaultColours(std::int32_t typeNumber);

  CEntityDatabase& database_;
  CSpinLock attributesLock_;
  std::map<std::int32_t, CEntityKey> typeAttributes_;
  CSpinLock coloursLock_;
  std::map<std::int32_t, EntityList> defaultColours_;
};
