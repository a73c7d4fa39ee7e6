#pragma once
// Parameter and input names of the boundary plans that make boundaries from other plans' geometry, by their
// string-table ids.

#include <cstdint>

namespace BoundaryFamilyIds {
constexpr std::int32_t Tessellations = 6810;
constexpr std::int32_t ConstraintBoundaries = 6977;
constexpr std::int32_t Surfaces = 6831;
constexpr std::int32_t UseInputToolRotation = 64401;
constexpr std::int32_t BoundaryLinearisationTolerance = 64251;
constexpr std::int32_t MachWeaveResolution = 6970;
constexpr std::int32_t MinDiameter = 6985;
constexpr std::int32_t MachBoundaryArcTolerance = 7090;
constexpr std::int32_t ThinCurveTolerance = 6864;
constexpr std::int32_t ThinSegmentLengthMax = 6865;
constexpr std::int32_t ThinSegmentLengthMin = 6866;
constexpr std::int32_t ThinAngleTolerance = 6867;
constexpr std::int32_t ThinArcEnable = 6868;
constexpr std::int32_t StraightLineAngleTolerance = 7294;
constexpr std::int32_t StraightLineEnable = 7295;
constexpr std::int32_t ExactOffsetTolerance = 64402;
constexpr std::int32_t BoundariesIntersect = 64403;
constexpr std::int32_t EnableOffset = 64404;
constexpr std::int32_t OffsetDistance = 64001;
constexpr std::int32_t OfffsetDirection = 64405;
constexpr std::int32_t ToolShaftRadius = 6846;
constexpr std::int32_t EnableTrimToBoundaries = 6975;
constexpr std::int32_t EnableTrimToZRange = 7008;
constexpr std::int32_t Extents = 6758;
constexpr std::int32_t PosZLo = 6855;
constexpr std::int32_t PosZHi = 6856;
constexpr std::int32_t WeaveThinCurveTolerance = 64406;
constexpr std::int32_t WeaveThinSegmentLengthMin = 64407;
constexpr std::int32_t WeaveThinSegmentLengthMax = 64408;
constexpr std::int32_t WeaveThinAngleTolerance = 64409;
constexpr std::int32_t WeaveThinStraightLineEnable = 64410;
constexpr std::int32_t WeaveThinStraightLineAngleTolerance = 64411;
constexpr std::int32_t WeaveThinEnableArcs = 64412;
}  // namespace BoundaryFamilyIds
