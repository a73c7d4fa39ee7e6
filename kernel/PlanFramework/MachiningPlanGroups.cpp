/*
 * Sorts machining plan types into groups by looking their numbers up in fixed tables. The groups
 * overlap, and the two trimming questions have no table of their own: they are worked out from the
 * other groups. Nothing here changes at run time, so the functions can be called in any order.
 */
#include "PlanFramework/MachiningPlanGroups.h"

#include <algorithm>

namespace MachiningPlanGroups {

namespace {

// Each type in the group tables below is listed here too; 5133, for example, stands here, in
// kPassInput and in kConstantStepover.
constexpr std::int32_t kCatalogue[] = {5124, 5130, 5132, 5133, 5134, 5135, 5136, 5138, 5142, 5143, 5144, 5148, 5149,
                                       5151, 5152, 5163, 5164, 5165, 5166, 5167, 5170, 5171, 5172, 5173, 5174, 5177,
                                       5178, 5179, 5186, 5189, 5196, 5207, 5209, 5215, 5216, 5217, 5222, 5223, 5225};
constexpr std::int32_t kLinking[] = {5148, 5149, 5152, 5163, 5164, 5165, 5166, 5167, 5186, 5196, 5215, 5217, 5223};
constexpr std::int32_t kPassInput[] = {5133, 5142, 5151, 5179, 5209};
constexpr std::int32_t kZLevel[] = {5173, 5174, 5178, 5216};
constexpr std::int32_t kAreaDetection[] = {5130, 5136, 5170, 5172, 5225};
constexpr std::int32_t kConstantStepover[] = {5132, 5133, 5189};
constexpr std::int32_t kSmoothedSurface[] = {5124, 5138, 5143, 5144, 5171};

template <std::size_t N>
bool Contains(const std::int32_t (&types)[N], std::int32_t type) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace

std::span<const std::int32_t> CataloguePlanTypes() { return kCatalogue; }
bool IsCataloguePlan(std::int32_t planType) { return Contains(kCatalogue, planType); }
bool IsLinkingPlan(std::int32_t planType) { return Contains(kLinking, planType); }
bool IsPassInputPlan(std::int32_t planType) { return Contains(kPassInput, planType); }
bool IsZLevelPlan(std::int32_t planType) { return Contains(kZLevel, planType); }
bool IsAreaDetectionPlan(std::int32_t planType) { return Contains(kAreaDetection, planType); }
bool IsConstantStepoverPlan(std::int32_t planType) { return Contains(kConstantStepover, planType); }
bool IsSmoothedSurfacePlan(std::int32_t planType) { return Contains(kSmoothedSurface, planType); }
// 5130 detects areas, so it is not trimmable; 5148 is trimmable but, as a linking plan, not
// boundary trimmed; 5134 is both.
bool IsTrimmablePlan(std::int32_t planType) {
  return IsCataloguePlan(planType) && !IsAreaDetectionPlan(planType) && planType != 5177;
}
bool IsBoundaryTrimmedPlan(std::int32_t planType) { return IsTrimmablePlan(planType) && !IsLinkingPlan(planType); }

}  // namespace MachiningPlanGroups
