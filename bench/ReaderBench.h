#pragma once
// What the file readers' benchmarks share: a database whose background timers are held off, so that only the
// reader is measured, and the rates they report.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "Database/EntityDatabase.h"

inline std::unique_ptr<CEntityDatabase> MakeQuietBenchDatabase() {
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  return std::make_unique<CEntityDatabase>(options);
}

// `records` of the file per iteration under `recordRate` ("cards/s", "items/s"), and its megabytes a second.
inline void ReportReadRates(benchmark::State& state, const char* recordRate, std::int64_t records, std::int64_t bytes) {
  state.counters[recordRate] =
      benchmark::Counter(static_cast<double>(records) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6 * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}
