/*
 * Picks a thread count and splits a loop into that many ranges at most, the caller working on the
 * first.
 */
#include "base/ProgramThreads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

int ProgramThreads() {
  if (const char* text = std::getenv("MILLROOK_THREADS")) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value >= 1 && value <= 1024) return static_cast<int>(value);
  }
  // hardware_concurrency may return 0 when the count is unknown.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void RunInRanges(std::size_t count, std::size_t minimum,
                 const std::function<void(std::size_t first, std::size_t end)>& work) {
  // Rounding down keeps ranges at the minimum or above: 1000 items with minimum 300 give at most 3
  // ranges, bounded at 0, 333, 666 and 1000.
  const std::size_t ranges =
      std::clamp<std::size_t>(count / std::max<std::size_t>(minimum, 1), 1, static_cast<std::size_t>(ProgramThreads()));
  const auto bound = [&](std::size_t range) { return count * range / ranges; };
  std::vector<std::thread> helpers;
  helpers.reserve(ranges - 1);
  for (std::size_t range = 1; range < ranges; ++range)
    helpers.emplace_back([&work, first = bound(range), end = bound(range + 1)] { work(first, end); });
  work(0, bound(1));
  for (std::thread& helper : helpers) helper.join();
}
