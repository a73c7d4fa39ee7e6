#pragma once
// Refuses a job before any of it is built when the structure one of its parameters sets up (passes, weave
// fibres) would not fit the machine: the plan fails at once with a message naming the parameter and the size,
// instead of filling the memory for minutes first.

#include <cstdint>

#include "Runtime/Ids.h"

// `count` items of `bytesEach`, made by parameter `parameterId` at `value`: refused (CPlanAbortException) when
// they number more than `countLimit` or need more than the machine's memory budget.
void CheckJobSize(ParameterId parameterId, double value, double count, double bytesEach, double countLimit,
                  const char16_t* items);
