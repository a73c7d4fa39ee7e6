#pragma once
// Databases for the plan benchmarks: their background archiver and pager kept asleep, the page file in the
// system's temporary folder.

#include <chrono>
#include <filesystem>

#include "Database/EntityDatabase.h"

inline CEntityDatabaseOptions QuietOptions() {
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  options.pageFileFolder = std::filesystem::temp_directory_path().string();
  return options;
}
