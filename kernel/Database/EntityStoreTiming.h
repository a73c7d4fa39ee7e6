#pragma once
// How long the entity store waits for a busy entity and how often its archiver and pager threads run.

#include <chrono>
#include <optional>

// Periods of the background threads and of waiting; tests shorten them.
struct CEntityStoreTiming {
  std::chrono::milliseconds waitTimeout{2000};
  std::chrono::milliseconds archiverPeriod{5000};
  std::chrono::milliseconds pagerTick{10000};
  // When set, every pager round drops every saved entity unused for this long, whatever the memory load.
  std::optional<std::chrono::milliseconds> forcedPagingAge;
  // The archiver's first round runs as its thread starts; tests that drive the queue by hand turn this off so
  // that a thread started late cannot save their entities first.
  bool archiveAtStart = true;
};
