/*
 * Gives names to plan type numbers for comparisons in the bases; ToolSourceOf writes 5134, 5151
 * and 5209 as bare numbers, so a changed value has to be changed there too.
 */
#pragma once
// The plan types the machining evaluator bases treat apart.

#include <cstdint>

namespace machining_plan_types {
constexpr std::int32_t RasterPasses = 5124;
constexpr std::int32_t SilhouetteBoundary = 5131;
constexpr std::int32_t ShaftProfile = 5134;
constexpr std::int32_t EditPassesToSurfaces = 5151;
constexpr std::int32_t MetaPlan = 5158;
constexpr std::int32_t FilletSurfaces = 5177;
constexpr std::int32_t EditPassesToToolholder = 5209;
constexpr std::int32_t CoreRoughingPasses = 5216;
constexpr std::int32_t CoreRoughingLinking = 5217;
constexpr std::int32_t WaterlinePlusParallelPencil = 5225;
}  // namespace machining_plan_types
