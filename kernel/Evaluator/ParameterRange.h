#pragma once
// Checks shared by the evaluators that take parameter ranges from their callers.

#include "Geometry/Interval.h"

// Throws "Bad input data." (8017) from the surface evaluator's source lines unless lo < hi: line 305 for u,
// line 320 for v. A not-a-number bound is refused too.
void CheckSurfaceURange(const CInterval& u);
void CheckSurfaceVRange(const CInterval& v);

// A range start below the knots' first value `first` (or an end above their last value `last`) is moved onto
// it; a move larger than float noise of the writing system is logged as warning `message` with the record,
// the value given and the knot value.
double CorrectRangeStart(double t, double first, int record, int message);
double CorrectRangeEnd(double t, double last, int record, int message);

// The evaluators' "not set" range: lo above hi.
inline constexpr CInterval kUnsetParameterRange{kEmptyRangeLo, kEmptyRangeHi};
