#include "Plans/Framework/JobSizeCheck.h"
#include "Plans/Passes/GridPassesPlan.h"

namespace {
constexpr std::int32_t kFocalPointX = 6889;
constexpr std::int32_t kFocalPointY = 6890;
constexpr std::int32_t kCloseRadius = 6964;
constexpr std::int32_t kFarRadius = 6965;
constexpr std::int32_t kClockwise = 6738;
constexpr std::int32_t kTolerance = 6742;
constexpr std::int32_t kMachStepover = 6873;
// The most points the pass layout holds, at a point and its share of the stepped pass each.
constexpr double kMaxPoints = double(1 << 24);
constexpr double kBytesPerPoint = 256.0;
}  // namespace

SpiralLayout EvaSpiralPassesPlan::ReadLayout() {
  SpiralLayout layout;
  layout.focus = {ReadReal(kFocalPointX), ReadReal(kFocalPointY)};
  layout.clockwise = ReadBool(kClockwise);
  layout.tolerance = ReadReal(kTolerance);
  layout.stepover = ReadReal(kMachStepover);
  layout.closeRadius = ReadReal(kCloseRadius);
  layout.farRadius = ReadReal(kFarRadius);
  return layout;
}

void EvaSpiralPassesPlan::RefuseOversizedLayout() {
  const SpiralLayout layout = ReadLayout();
  // A turn holds four points at the least; the tolerance sets how many more.
  const double turns = (layout.farRadius - layout.closeRadius) / layout.stepover;
  CheckJobSize(kMachStepover, layout.stepover, 4.0 * turns, kBytesPerPoint, kMaxPoints, u"points");
  CheckJobSize(kTolerance, layout.tolerance, SpiralPointCount(layout), kBytesPerPoint, kMaxPoints, u"points");
}

void EvaSpiralPassesPlan::BuildPasses() {
  GridLineStore store;
  LayOutSpiralTurns(store, ReadLayout());
  GridSegments segments;
  ClipLinesToBoundaries(segments, store, 0);
  SegmentsToPolylines(segments, store, grid_);
}

void EvaSpiralPassesPlan::JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap) {
  JoinSpiralSegmentGaps(segments, store, maxGap);
}
