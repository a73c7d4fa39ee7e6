#pragma once
// String ids of the inputs, outputs, parameters and progress stages of the plans that edit other plans'
// passes or outputs.

#include <cstdint>

namespace EditingPlanIds {
constexpr std::int32_t TrimBoundaries = 7363;
constexpr std::int32_t MachiningPassesIn = 7088;
constexpr std::int32_t ProtectedSurfaces = 7288;
constexpr std::int32_t ConstraintBoundaries = 6977;
constexpr std::int32_t Surfaces = 6831;
constexpr std::int32_t Boundaries = 6980;
constexpr std::int32_t MachiningPasses = 6832;
constexpr std::int32_t TrimmedOutPasses = 7346;
constexpr std::int32_t SourcePlan = 6841;
constexpr std::int32_t OutputID = 6844;
constexpr std::int32_t Tessellations = 6810;
constexpr std::int32_t Geometry = 6806;
constexpr std::int32_t ShaftProfileEnable = 7327;
constexpr std::int32_t ShaftProfileMaxShaftRadius = 7337;
}  // namespace EditingPlanIds

namespace EditingStages {
constexpr int BuildBoxSet = 39000;
constexpr int Main = 39001;
constexpr int UnionResult = 39014;
constexpr int ShaftProfile = 39035;
constexpr int Dunno = 39043;
}  // namespace EditingStages
