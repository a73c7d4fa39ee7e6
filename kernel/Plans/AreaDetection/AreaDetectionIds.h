#pragma once
// The parameter and stage ids the area-detection evaluators read, by their catalogue names.

#include <cstdint>

namespace area_detection_ids {
// Area engine and offsetting.
constexpr std::int32_t MachFibreEndpointTolerance = 6973;
constexpr std::int32_t MachFibreOffsetEndpointTolerance = 6994;
constexpr std::int32_t MinHorizontalStepForward = 6988;
constexpr std::int32_t MaxVerticalStepForward = 6991;
constexpr std::int32_t MachStepOffsetContactPointChordChange = 7365;
constexpr std::int32_t MidpointOffsetTolerancePositive = 7366;
constexpr std::int32_t MidpointOffsetToleranceNegative = 7367;
constexpr std::int32_t ParallelnessConnect = 6847;
constexpr std::int32_t MachCellSubdivisionLimit = 6842;
constexpr std::int32_t MachConstStepover = 6976;
constexpr std::int32_t MachConstNumberOfOffsets = 7087;
constexpr std::int32_t SmoothingDivergence = 6982;
constexpr std::int32_t AreaDetectContactNormalChange = 7312;
constexpr std::int32_t MinDiameter = 6985;
// Rest and theoretical rest.
constexpr std::int32_t Tolerance = 6813;
constexpr std::int32_t RestMinMaterialDepth = 6741;
constexpr std::int32_t ToolpathInterpolationArcTolerance = 7284;
constexpr std::int32_t RestReferenceToolCornerRadius = 6745;
constexpr std::int32_t RestReferenceToolShaftRadius = 6746;
constexpr std::int32_t RestReferenceToolOverThickness = 7285;
constexpr std::int32_t RestReferenceToolOverOffset = 7286;
constexpr std::int32_t FlatSensitivityAngle = 6757;
constexpr std::int32_t MinContactPointSlotLimit = 7316;
constexpr std::int32_t TheoreticalRestAreaFilletThreshold = 7292;
constexpr std::int32_t PencilCellResolution = 7287;
constexpr std::int32_t PencilBigCellResolution = 6749;
constexpr std::int32_t PencilBiTangentMaxContactPointChordChange = 6751;
constexpr std::int32_t PencilBiTangentMinHorizontalChange = 6752;
constexpr std::int32_t PencilBiTangentMaxVerticalStepforward = 6759;
constexpr std::int32_t FilletNumberOfFacets = 6830;
constexpr std::int32_t FilletEpsilonInterior = 6878;
constexpr std::int32_t FilletThinTol = 7319;
constexpr std::int32_t FlatBulgeFac = 7318;
// Stages and messages.
constexpr int BuildBoxSetStage = 39000;
constexpr int MainStage = 39001;
constexpr int ConstStepoverPassStage = 39024;
constexpr int TheoreticalPencilPassesStage = 39036;
constexpr int DetectAreaAndOffsetStage = 39037;
constexpr int DetectAreaStage = 39038;
constexpr int AreaOffsetStage = 39044;
constexpr int TriangulationAboveMaterialDepthWarning = 38;
}  // namespace area_detection_ids
