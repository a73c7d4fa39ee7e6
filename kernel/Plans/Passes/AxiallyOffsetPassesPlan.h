#pragma once
// The axially offset passes plan: the passes of another plan copied at several heights above their own, the
// higher copies of each pass made to come before the lower ones.

#include <cstdint>

#include "Plans/Passes/GridPassesPlanEntities.h"

class CAxiallyOffsetPassesPlan : public CPassesPlanEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5179;
  CAxiallyOffsetPassesPlan();
};

void RegisterAxiallyOffsetPassesPlan();
