#pragma once
// What the plans that stand in for a source plan (select, meta, shaft profile) share: they report the
// source's entity type and offer its outputs, one of them a new entity of the source output's type.

#include <cstdint>
#include <functional>

#include "Plans/Framework/PlanBase.h"

// The entity type the source plan of input `inputId` reports: 8018 for a null key, 8026 for a non-plan.
std::int32_t SourceEntityType(const CPlanBase& plan, std::int32_t inputId);

// For every output record of the source, in its order and with its flag: a new entity of the same type when
// `isNew(index, id)`, else the source's own entity.
void DeclareStandInOutputs(CPlanBase& plan, CEntityDatabase* database, CEntityKey source,
                           const std::function<bool(std::size_t index, std::int32_t id)>& isNew);
