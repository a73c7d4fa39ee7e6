/*
 * Turns a plan's stepover and tolerances into the engine's offset parameters, passing -1 on for
 * the midpoint and chord limits.
 */
#include "Machining/AreaOffset/AreaOffsetSettings.h"

#include <algorithm>

CAreaOffsetSettings::CAreaOffsetSettings(double stepover, double resolution, double scale,
                                         double maxVerticalStepForward, double minHorizontalStepForward,
                                         double fibreOffsetEndTolerance, double midpointPositive,
                                         double midpointNegative, double contactChord, double parallelnessConnect,
                                         std::int32_t cellSubdivisionLimit) {
  params.offset = stepover;
  // Without a positive stepover the cap comes from the resolution: stepover 3 gives 6, stepover -1
  // with resolution 0.5 gives 1.
  params.distanceCap = stepover > 0.0 ? 2.0 * stepover : 2.0 * resolution;
  params.cellReach = 2.0 * (resolution + std::max(stepover, 0.0));
  params.zScale = scale;
  params.maxVerticalStep = maxVerticalStepForward;
  params.minHorizontalStep = minHorizontalStepForward;
  params.endpointOffsetTolerance = fibreOffsetEndTolerance;
  const double base = stepover == -1.0 ? 0.0 : stepover;
  params.nearMidpointBound = midpointPositive == -1.0 ? -1.0 : base + midpointPositive;
  // With base 3 and midpointNegative 0.5 the bound is 2.5. A result of zero or less becomes -1, as
  // no distance could lie below it.
  params.farMidpointBound =
      midpointNegative == -1.0 || !(base - midpointNegative > 0.0) ? -1.0 : base - midpointNegative;
  params.contactChordChangeSquared = contactChord == -1.0 ? -1.0 : contactChord * contactChord;
  params.parallelnessConnect = parallelnessConnect;
  params.cellSubdivisionLimit = cellSubdivisionLimit;
}
