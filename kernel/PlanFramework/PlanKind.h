#pragma once
// What a plan produces, as a code by plan type (6 machining passes, 7 toolpaths, 12 boundaries, ...). A few
// plan types produce what their first input produces.

#include <cstdint>

#include "Database/EntityKey.h"

class CEntityDatabase;

// The kind of the type the database stores for `key`. A chain of delegating plans that comes back to a plan
// already asked raises 8017.
int GetPlanKind(CEntityDatabase* database, CEntityKey key);
// The kind by type alone; -1 for the types that delegate to their first input.
int PlanKindOfType(std::int32_t planType);

// The type `key` passes for (the plan's own answer, so a plan that stands for another answers that one's type);
// the stored type for an entity that is not a plan or cannot be opened at once.
std::int32_t GetPlanTypeOf(CEntityDatabase& database, CEntityKey key);
