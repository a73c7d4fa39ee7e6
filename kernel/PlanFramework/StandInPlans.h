#pragma once
// What the plans that stand in for a source plan (select, meta, shaft profile, the work-plane transforms)
// share: they report the source's plan type and offer its outputs, new entities of the source outputs' types
// or the source's own.

#include <cstdint>
#include <functional>

#include "PlanFramework/PlanBase.h"

// The plan type the source plan of input `inputId` reports: 8018 for a null key, 8026 for a non-plan.
std::int32_t SourcePlanType(const CPlanBase& plan, ParameterId inputId);

// For every output record of the source, in its order and with its flag: a new entity of the same type when
// `isNew(index, id)`, else the source's own entity. False when an output could not be declared.
bool DeclareStandInOutputs(CPlanBase& plan, CEntityDatabase* database, CEntityKey source,
                           const std::function<bool(std::size_t index, ParameterId id)>& isNew);
