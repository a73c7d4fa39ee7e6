/*
 * Uses the environment value only when the whole string is a number in range, so "8x" or "0" falls
 * back to the core count.
 */
#include "Runtime/MachineThreads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

int MachineThreads() {
  if (const char* text = std::getenv("MILLROOK_THREADS")) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value >= 1 && value <= 1024) return static_cast<int>(value);
  }
  // The library may return 0 when the count is unknown, hence the floor of 1.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
