#include "Plans/Passes/GridPassesPlan.h"

namespace {
constexpr std::int32_t kFocalPointX = 6889;
constexpr std::int32_t kFocalPointY = 6890;
constexpr std::int32_t kCloseRadius = 6964;
constexpr std::int32_t kFarRadius = 6965;
constexpr std::int32_t kClockwise = 6738;
constexpr std::int32_t kTolerance = 6742;
constexpr std::int32_t kMachStepover = 6873;
}  // namespace

void EvaSpiralPassesPlan::BuildPasses() {
  SpiralLayout layout;
  layout.focus = {ReadReal(kFocalPointX), ReadReal(kFocalPointY)};
  layout.clockwise = ReadBool(kClockwise);
  layout.tolerance = ReadReal(kTolerance);
  layout.stepover = ReadReal(kMachStepover);
  layout.closeRadius = ReadReal(kCloseRadius);
  layout.farRadius = ReadReal(kFarRadius);
  GridLineStore store;
  LayOutSpiralTurns(store, layout);
  GridSegments segments;
  ClipLinesToBoundaries(segments, store, 0);
  SegmentsToPolylines(segments, store, grid_);
}

void EvaSpiralPassesPlan::JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap) {
  JoinSpiralSegmentGaps(segments, store, maxGap);
}
