#pragma once
// The integer parameters whose values pick one of a few styles, or that a control takes only up to a size: what
// each allows beyond its declared check, which accepts any number. CreatePlan refuses a plain value outside, the run's validation a computed one.

#include <cstdint>

#include "Runtime/Ids.h"
#include "Runtime/KString.h"

struct CParameterRange {
  ParameterId id;
  std::int32_t low;
  std::int32_t high;
  // "0 to 2".
  CString Text() const;
  bool Allows(std::int32_t value) const { return value >= low && value <= high; }
};

// The range of parameter `id`, or null for a parameter that has none.
const CParameterRange* FindParameterRange(ParameterId id);
