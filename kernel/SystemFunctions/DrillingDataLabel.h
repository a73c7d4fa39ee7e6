#pragma once
// The label of one drilling point made from a macro: the plan's instance number, the point's number in the
// plan's collection and the three coordinates as stored.

#include <cstdint>

#include "Runtime/KString.h"

// Coordinates with 3 decimals in millimetres and 4 in inches, the kernel's separator, zeros and then a bare
// separator dropped; the values are not converted to the length unit.
CString DrillingDataLabel(std::int32_t planInstance, std::int32_t pointNumber, float x, float y, float z);
