#pragma once
// Checks shared by the evaluators that take parameter ranges from their callers.

#include "Geometry/Interval.h"

// Throws "Bad input data." (8017) from the surface evaluator's source lines unless lo < hi: line 305 for u,
// line 320 for v. A not-a-number bound is refused too.
void CheckSurfaceURange(const CInterval& u);
void CheckSurfaceVRange(const CInterval& v);

// The evaluators' "not set" range: lo above hi.
inline constexpr CInterval kUnsetParameterRange{kEmptyRangeLo, kEmptyRangeHi};
