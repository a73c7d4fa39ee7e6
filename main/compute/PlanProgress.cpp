#include "compute/PlanProgress.h"

#include <algorithm>

#include "abi/KernelPlanTypes.h"

namespace {

// The share of a run each stage takes, in percent: the four set-up plans are quick, the strategy's passes
// take most of the time, the linking the rest.
constexpr double kSetUpShare = 10;
constexpr double kPassesShare = 70;

// Where the set-up plans of a macro stand: loader, surface selection, tessellation, bounding box.
int SetUpStage(int planType) {
  switch (static_cast<TKernelPlanType>(planType)) {
    case TKernelPlanType::DatabaseLoaderPlan: return 0;
    case TKernelPlanType::DetectTopSurfacesPlan: return 1;
    case TKernelPlanType::SurfaceTessellationPlan: return 2;
    case TKernelPlanType::BoundingBoxPlan: return 3;
    default: return -1;
  }
}

}  // namespace

void TPlanProgress::Start(int runs) {
  runs_ = std::max(1, runs);
  run_ = 0;
  shown_ = 0;
  stages_.clear();
}

void TPlanProgress::NextRun() {
  run_ = std::min(run_ + 1, runs_ - 1);
  stages_.clear();
}

int TPlanProgress::Percent(int planType, int percent) {
  const double fraction = std::clamp(percent, 0, 100) / 100.0;
  double within = 0;  // percent of this run
  if (const int setUp = SetUpStage(planType); setUp >= 0) {
    within = (setUp + fraction) * kSetUpShare / 4;
  } else {
    auto at = std::find(stages_.begin(), stages_.end(), planType);
    if (at == stages_.end()) at = stages_.insert(stages_.end(), planType);
    within = at == stages_.begin() ? kSetUpShare + fraction * kPassesShare
                                   : kSetUpShare + kPassesShare + fraction * (100 - kSetUpShare - kPassesShare);
  }
  const int whole = static_cast<int>((run_ + within / 100) / runs_ * 100);
  shown_ = std::max(shown_, std::min(whole, 100));
  return shown_;
}
