#pragma once
// The statement keywords of VDA-FS and the entity types their statements create. Keywords compare exactly,
// so only upper case is known.

#include <cstdint>
#include <string_view>

namespace VDAType {
constexpr std::int32_t Unknown = 0;
constexpr std::int32_t TransformationMatrix = 124;
constexpr std::int32_t CircularArc = 8100;
constexpr std::int32_t PointSequence = 8106;
constexpr std::int32_t PointVectorSequence = 8107;
constexpr std::int32_t Curve = 8112;
constexpr std::int32_t Surface = 8114;
constexpr std::int32_t Point = 8116;
constexpr std::int32_t TMatrix = 8124;
constexpr std::int32_t ClosedCurveSetOnSurface = 8141;
constexpr std::int32_t CurveOnSurface = 8142;
constexpr std::int32_t BoundedSurface = 8143;
constexpr std::int32_t TList = 8500;
constexpr std::int32_t Group = 8501;
constexpr std::int32_t TopSurface = 8502;
constexpr std::int32_t Header = 8503;
constexpr std::int32_t End = 8504;
constexpr std::int32_t BeginSet = 8505;
constexpr std::int32_t EndSet = 8506;
}  // namespace VDAType

// The type of a keyword, Unknown when it is none.
std::int32_t FindVDAKeyword(std::string_view keyword);
