/*
 * Computes the load as the share of MemTotal that MemAvailable leaves over, rounded down.
 */
#include "platform/MemoryLoad.h"

#include <cstdio>
#include <cstring>

namespace platform {

int MemoryLoadPercent() {
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (!file) return 0;
  unsigned long long total = 0, available = 0;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    unsigned long long value = 0;
    if (std::sscanf(line, "MemTotal: %llu", &value) == 1) total = value;
    else if (std::sscanf(line, "MemAvailable: %llu", &value) == 1) available = value;
  }
  std::fclose(file);
  // Guards the division and the unsigned subtraction below; 16000 in total with 4000 available
  // gives 75.
  if (total == 0 || available > total) return 0;
  return static_cast<int>((total - available) * 100 / total);
}

}  // namespace platform
