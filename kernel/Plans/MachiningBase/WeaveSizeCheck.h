#pragma once
// Refuses a weave too large for the machine before any of it is built (see Plans/Framework/JobSizeCheck.h).

#include <cstdint>

#include "Geometry/Box3f.h"

// A weave of `spacing` (set by parameter `parameterId`) over `box` widened as the weave widens it by `margin`:
// refused when its fibres of both families would not fit.
void CheckWeaveSize(std::int32_t parameterId, const CBox3f& box, float margin, double spacing);
