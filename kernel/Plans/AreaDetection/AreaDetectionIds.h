#pragma once
// The parameter and stage ids the area-detection evaluators read, by their catalogue names.

#include <cstdint>

namespace area_detection_ids {
// Area engine and offsetting.
// Rest and theoretical rest.
// Stages and messages.
constexpr int BuildBoxSetStage = 39000;
constexpr int MainStage = 39001;
constexpr int ConstStepoverPassStage = 39024;
constexpr int TheoreticalPencilPassesStage = 39036;
constexpr int DetectAreaAndOffsetStage = 39037;
constexpr int DetectAreaStage = 39038;
constexpr int AreaOffsetStage = 39044;
}  // namespace area_detection_ids
