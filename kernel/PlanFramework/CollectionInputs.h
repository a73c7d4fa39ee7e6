#pragma once
// The plan inputs that take a collection of entities (what CreateCollection makes) rather than one plan: a
// plan given there is opened as the collection it is not, and the run ends on that.

#include <cstdint>
#include <optional>

#include "Runtime/KString.h"

class CEntityDatabase;
class CEntityKey;

// What the input of that name takes ("plans", "entities") when it is a collection input of the plan type, else
// nothing.
std::optional<CString> CollectionInputMembers(std::int32_t planType, const CString& inputName);
// Whether `key` names an entity that is no collection.
bool IsSingleEntity(CEntityDatabase* database, CEntityKey key);
