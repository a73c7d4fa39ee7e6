#pragma once
// The parameter ids the pencil-net plans (pencil passes, fillet surfaces) read, by their catalogue names.

#include <cstdint>

namespace pencil_ids {
constexpr std::int32_t PencilCellResolution = 7287;
constexpr std::int32_t PencilBigCellResolution = 6749;
constexpr std::int32_t PencilBiTangentMaxContactPointChordChange = 6751;
constexpr std::int32_t PencilBiTangentMaxContactPointChordChangeThreshold = 6789;
constexpr std::int32_t PencilBiTangentMinHorizontalChange = 6752;
constexpr std::int32_t PencilBiTangentMaxVerticalStepforward = 6759;
constexpr std::int32_t PencilOverthickness = 6790;
constexpr std::int32_t MinFragLength = 6791;
}  // namespace pencil_ids
