#pragma once
// The plan groups of the machining catalogue: which plan types receive which entries, and where a derived
// plan takes its cutter from.

#include <cstdint>
#include <span>

namespace MachiningPlanGroups {

// The 39 plan types whose classes declare the catalogue.
std::span<const std::int32_t> CataloguePlanTypes();
bool IsCataloguePlan(std::int32_t planType);
bool IsLinkingPlan(std::int32_t planType);
bool IsPassInputPlan(std::int32_t planType);
bool IsZLevelPlan(std::int32_t planType);
bool IsAreaDetectionPlan(std::int32_t planType);
bool IsConstantStepoverPlan(std::int32_t planType);
bool IsSmoothedSurfacePlan(std::int32_t planType);
bool IsTrimmablePlan(std::int32_t planType);
bool IsBoundaryTrimmedPlan(std::int32_t planType);

}  // namespace MachiningPlanGroups
