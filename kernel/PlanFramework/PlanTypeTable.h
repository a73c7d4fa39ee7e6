#pragma once
// What each plan type names its strategy and how it builds its label: the default expressions of the
// Strategy and DefaultEntityLabel parameters, by plan type.

#include <cstdint>
#include <vector>

#include "Runtime/KString.h"

// The row of the first type not below `planType` (the legacy machining plan 5128 reads the row of 5130).
CString PlanTypeStrategyExpression(std::int32_t planType);
CString PlanTypeLabelExpression(std::int32_t planType);
// Every plan type with a row, ascending.
std::vector<std::int32_t> PlanTypes();
