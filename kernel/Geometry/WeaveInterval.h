#pragma once
// The covered-interval record of a weave fibre: each end carries two words of its own. The area engine adds its
// further data after these fields; list operations here read and move only the ends.

#include <cstdint>

struct CWeaveInterval {
  float lo = 0.0f;
  float hi = 0.0f;
  uint32_t loWords[2] = {0, 0};
  uint32_t hiWords[2] = {0, 0};
};
