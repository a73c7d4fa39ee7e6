#pragma once
// The settings record of the area engine's detection and offsetting, shared by the constant-stepover plans and
// the area-detection plans: the engine's offset parameters built from a plan's stepover and tolerances.

#include <cstdint>

#include "Machining/AreaOffset/AreaOffsetEngine.h"

struct CAreaOffsetSettings {
  // stepover -1 is a start ring (the region itself, not an offset of a previous pass) or a detection record.
  CAreaOffsetSettings(double stepover, double resolution, double scale, double maxVerticalStepForward,
                      double minHorizontalStepForward, double fibreOffsetEndTolerance, double midpointPositive,
                      double midpointNegative, double contactChord, double parallelnessConnect,
                      std::int32_t cellSubdivisionLimit);

  bool IsStartRing() const { return params.offset == -1.0; }

  COffsetParameters params;
  // Profiles that lie outside the area are dropped unless they hold an island (3D first offsets).
  bool discardStrayProfiles = false;
};
