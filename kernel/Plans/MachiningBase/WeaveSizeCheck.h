#pragma once
// Refuses a weave too large for the machine before any of it is built (see PlanFramework/JobSizeCheck.h).

#include <cstdint>

#include "Geometry/Box3f.h"
#include "Runtime/Ids.h"

// A weave of `spacing` (set by parameter `parameterId`) over `box` widened as the weave widens it by `margin`:
// refused when its fibres of both families would not fit.
void CheckWeaveSize(ParameterId parameterId, const CBox3f& box, float margin, double spacing);
// The same weave filled from a box set of `columns` x `rows` cells, each fibre crossing every column (row) of
// it: refused when the cells visited would take hours, even though the fibres fit.
void CheckWeaveFillSize(ParameterId parameterId, const CBox3f& box, float margin, double spacing, std::int32_t columns,
                        std::int32_t rows);
