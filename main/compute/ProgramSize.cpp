/*
 * Takes the box and step sizes of a plan, picks the path length formula named by its strategy's
 * table row, and converts millimetres to bytes at one fixed rate.
 */
#include "compute/ProgramSize.h"

#include <algorithm>
#include <cmath>

#include "compute/StrategyTable.h"

namespace {

// Measured on the bundled part's raster: a move of about 1.4 mm of path, about 20 bytes of posted program.
constexpr double kBytesPerMillimetre = 15;

}  // namespace

double ExpectedProgramBytes(TMachiningType type, const TMachiningParams& p) {
  // A reversed box side counts as 0, so the estimate never goes negative.
  const double width = std::max(0.0, static_cast<double>(p.BoundsMax.X) - p.BoundsMin.X);
  const double length = std::max(0.0, static_cast<double>(p.BoundsMax.Y) - p.BoundsMin.Y);
  const double depth = std::max(0.0, static_cast<double>(p.BoundsMax.Z) - p.BoundsMin.Z);
  // A depth of 10 at a step-down of 3 gives 4 levels; no step-down or a flat box still counts one.
  const double levels = p.StepDown > 0 ? std::max(1.0, std::ceil(depth / p.StepDown)) : 1.0;
  // A 100 by 100 box at a step-over of 0.5 gives 20000 mm, so 300000 bytes for one pass over the
  // area.
  const double area = p.StepOverMM > 0 ? width * length / p.StepOverMM : 0;
  double path = 0;
  switch (StrategyOf(type).Measure) {
    case TPathMeasure::Area: path = area; break;
    case TPathMeasure::TwiceArea: path = 2 * area; break;
    case TPathMeasure::AreaPerLevel: path = levels * area; break;
    case TPathMeasure::OutlinePerLevel: path = levels * 2 * (width + length); break;
    case TPathMeasure::Unmeasured: break;
  }
  return path * kBytesPerMillimetre;
}
