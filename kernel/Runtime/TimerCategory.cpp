/*
 * Builds a histogram that starts with exact times as keys; on reaching `kMaxBins` distinct keys
 * AddSample has Rebin spread them evenly, and while the histogram is full new samples only raise
 * existing counts.
 */
#include "Runtime/TimerCategory.h"

#include <chrono>
#include <iterator>

CTimerCategory& CTimerCategory::GetSubCategory(int) { return *this; }

void CTimerCategory::AddSample(std::int64_t elapsedTicks) {
  if (samples_.size() >= kMaxBins) {
    // Full: count it in the first bin not below it, or in the last one.
    auto bin = samples_.lower_bound(elapsedTicks);
    if (bin == samples_.end()) bin = std::prev(bin);
    bin->second += 1;
    return;
  }
  samples_[elapsedTicks] += 1;
  if (samples_.size() == kMaxBins) Rebin();
}

void CTimerCategory::Rebin() {
  const std::int64_t lowest = samples_.begin()->first;
  const std::int64_t highest = samples_.rbegin()->first;
  // The width is a fiftieth of the range, and a key is its bin's upper bound: for times from 0 to
  // 1000 the keys run 0, 20 and so on to 980; 21 is counted under 40, and 1000, above every key,
  // under 980.
  const auto width = static_cast<std::int64_t>(static_cast<double>(highest - lowest) * 0.02);
  std::map<std::int64_t, std::int64_t> bins;
  for (std::size_t i = 0; i < kMaxBins; ++i) bins.emplace(lowest + static_cast<std::int64_t>(i) * width, 0);
  for (const auto& [ticks, count] : samples_) {
    auto bin = bins.lower_bound(ticks);
    if (bin == bins.end()) bin = std::prev(bin);
    bin->second += count;
  }
  samples_ = std::move(bins);
}

CTimerCategory& GetRootTimerCategory() {
  static CTimerCategory root(CTimerCategory::kRootNameId);
  return root;
}

void InitRootTimerCategory() { GetRootTimerCategory(); }

std::int64_t ReadPerformanceCounter() {
  const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  return now == 0 ? 1 : now;
}
