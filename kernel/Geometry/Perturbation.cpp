#include "Geometry/Perturbation.h"

#include <bit>
#include <cstdint>

double PerturbationValue(double x) {
  const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(x)) - 10760939u;
  return ((bits & 0x7FFFFFFu) % 20000u) * 0.00005;
}
