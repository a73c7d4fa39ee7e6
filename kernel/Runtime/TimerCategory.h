#pragma once
// Named timing of plan stages: a histogram of elapsed times (steady-clock ticks) with at most 50 bins.

#include <cstdint>
#include <map>
#include <vector>

class CTimerCategory {
public:
  static constexpr int kRootNameId = 39070;     // "None": switches all timing and progress off
  static constexpr int kPrimaryNameId = 38997;  // "Primary": the category of every plan record
  static constexpr std::size_t kMaxBins = 50;

  explicit CTimerCategory(int nameId) : nameId_(nameId) {}
  CTimerCategory(const CTimerCategory&) = delete;
  CTimerCategory& operator=(const CTimerCategory&) = delete;

  int NameId() const { return nameId_; }
  // Stage timings collapse onto their parent's category, so every stage gets the category itself.
  CTimerCategory& GetSubCategory(int stageNameId);
  void AddSample(std::int64_t elapsedTicks);
  // Elapsed time to sample count.
  const std::map<std::int64_t, std::int64_t>& Samples() const { return samples_; }

private:
  void Rebin();

  int nameId_;
  std::map<std::int64_t, std::int64_t> samples_;
  std::vector<CTimerCategory*> subCategories_;
};

// The process-wide root category; scopes on it do nothing, so it is never written.
CTimerCategory& GetRootTimerCategory();
// Kept so that kernel load has one place to call; the root is built on first use.
void InitRootTimerCategory();
// Now on the steady clock, in ticks (nanoseconds); never 0.
std::int64_t ReadPerformanceCounter();
