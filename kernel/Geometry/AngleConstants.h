#pragma once
// Turn fractions in radians. They are the constants of Runtime/NumericHelpers.h, which equal acos(-1) and its
// exact multiples: one definition, so that a file may include both headers and every unit uses the same values.

#include "Runtime/NumericHelpers.h"
