#pragma once
// String ids of the utility plans' parameters, inputs and outputs.

#include <cstdint>

namespace UtilityPlanIds {
// Project settings.
constexpr std::int32_t ProjectDirectory = 7019;
constexpr std::int32_t ProjectPrefix = 7020;
constexpr std::int32_t ProjectEngineer = 7269;
constexpr std::int32_t ProjectTapeDirectory = 7448;
constexpr std::int32_t ProjectNextTapeNumber = 7451;
constexpr std::int32_t SparkGapValue = 7454;
constexpr std::int32_t ProjectComments = 7022;
constexpr std::int32_t ProjectDefaultsProfileName = 6850;
// Selection.
constexpr std::int32_t SourcePlan = 6841;
constexpr std::int32_t OutputID = 6844;
constexpr std::int32_t SelByLevel = 7411;
constexpr std::int32_t IncludeGeometryLevels = 6887;
constexpr std::int32_t SelByColor = 7413;
constexpr std::int32_t SelColorIndex = 7417;
constexpr std::int32_t SelColorRed = 7414;
constexpr std::int32_t SelColorGreen = 7415;
constexpr std::int32_t SelColorBlue = 7416;
constexpr std::int32_t SelColotTolerance = 7418;
constexpr std::int32_t SelExpression = 7412;
// Meta.
constexpr std::int32_t DeltaPlan = 7246;
constexpr std::int32_t MetaOperation = 6843;
constexpr std::int32_t DeltaPlanOutputID = 7247;
constexpr std::int32_t MetaIndices = 7299;
// Compaction.
constexpr std::int32_t CompactMemoryDeleteFrom = 6992;
constexpr std::int32_t CompactMemoryRetain = 6989;
// Parameter space.
constexpr std::int32_t Geometry = 6806;
constexpr std::int32_t TrimPCurves = 6797;
constexpr std::int32_t UntrimmedArea = 6786;
constexpr std::int32_t TrimmedArea = 6793;
}  // namespace UtilityPlanIds
