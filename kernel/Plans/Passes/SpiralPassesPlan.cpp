/*
 * Produces spiral passes around a focal point: the turns are laid out as lines, clipped to the
 * boundaries and turned into polylines. The size check and the build both take their numbers from
 * ReadLayout, so the estimate describes the same spiral that gets built.
 */
#include "PlanFramework/JobSizeCheck.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Runtime/Ids.h"

SpiralLayout EvaSpiralPassesPlan::ReadLayout() {
  SpiralLayout layout;
  layout.focus = {ReadReal(ParameterId::RadialFocalPointX), ReadReal(ParameterId::RadialFocalPointY)};
  layout.clockwise = ReadBool(ParameterId::SpiralClockwise);
  layout.spiralLinearisationTolerance = ReadReal(ParameterId::SpiralLinearisationTolerance);
  layout.stepover = ReadReal(ParameterId::MachStepover);
  layout.closeRadius = ReadReal(ParameterId::RadialCloseRad);
  layout.farRadius = ReadReal(ParameterId::RadialFarRad);
  return layout;
}

void EvaSpiralPassesPlan::RefuseOversizedLayout() {
  const SpiralLayout layout = ReadLayout();
  // A turn holds four points at the least; the tolerance sets how many more.
  const double span = layout.farRadius - layout.closeRadius;
  // With a span of 100 and a stepover of 2 there are 50 turns, so at least 200 points. The lambda
  // repeats this count for another stepover with the span held fixed.
  CheckJobSize(ParameterId::MachStepover, layout.stepover, 4.0 * span / layout.stepover, kBytesPerPassPoint,
               kMaxPassPoints, u"points", [span](double stepover) { return 4.0 * span / stepover; });
  CheckJobSize(ParameterId::SpiralLinearisationTolerance, layout.spiralLinearisationTolerance, SpiralPointCount(layout),
               kBytesPerPassPoint, kMaxPassPoints, u"points", [layout](double tolerance) {
                 // Works on a copy so that only the tolerance varies while the rest of the layout
                 // stays as read.
                 SpiralLayout at = layout;
                 at.spiralLinearisationTolerance = tolerance;
                 return SpiralPointCount(at);
               });
  WarnOfLargeProgram(GetDatabase(), Plan().GetTypeNumber(), ParameterId::MachStepover, layout.stepover,
                     SpiralPointCount(layout));
}

void EvaSpiralPassesPlan::BuildPasses() {
  GridLineStore store;
  LayOutSpiralTurns(store, ReadLayout());
  GridSegments segments;
  ClipLinesToBoundaries(segments, store, 0);
  // Needs the lines as well as the segments clipped from them, so the store has to live until
  // here.
  SegmentsToPolylines(segments, store, grid_);
}

void EvaSpiralPassesPlan::JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap) {
  JoinSpiralSegmentGaps(segments, store, maxGap);
}
