#pragma once
// Where a derived machining plan takes its cutter from, and the smaller catalogue of the stock-model plans.
// The machining catalogue itself is the family tables of CatalogueTable.h.

#include <cstdint>

#include "PlanFramework/PlanBase.h"

// The tool source of a catalogue plan type whose inputs are declared; 0 for own-tool plans.
ParameterId ToolSourceOf(const CPlanBase& plan, std::int32_t planType);

// Declares the stock-model catalogue of the plan type (5141 or 5211) on the plan.
void DeclareStockCatalogue(CPlanBase& plan, std::int32_t planType);
