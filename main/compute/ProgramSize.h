#pragma once
// The expected size of a plan's NC program before it is computed: the length of cutting path the strategy lays
// over the plan's box at its step-over (level by level for the strategies that cut in levels), written as moves
// of the length the kernel's passes give on average. An estimate to warn by, not a limit.

#include "model/MachiningStrategy.h"

// Programs expected to be larger than this are asked about before they are computed.
inline constexpr double kLargeProgramBytes = 50e6;

// Bytes of the posted program; 0 when the plan gives no measure (pencil passes follow the model's corners, and
// a step-over of 0 is refused elsewhere).
double ExpectedProgramBytes(TMachiningType type, const TMachiningParams& params);
