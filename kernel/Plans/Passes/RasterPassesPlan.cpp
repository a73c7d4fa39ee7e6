/*
 * Lays out raster passes over the measured extent of the boundaries and first refuses jobs that
 * would be too large. Both steps measure the boundaries along and across the raster angle for
 * themselves, so neither needs the other's results. The check on the number of cutter drops is a
 * free function that the radial plan shares.
 */
#include <utility>

#include "Database/MeasureVectorRange.h"
#include "PlanFramework/JobSizeCheck.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Runtime/Ids.h"

namespace {

// The boundaries' extent along the raster lines and across them.
std::pair<CMeasureVectorRange, CMeasureVectorRange> MeasureBoundaries(const EvaToolBoxBoundaries& boundaries,
                                                                      const RasterDirections& dir) {
  // Both directions have a zero z, so the height of a boundary does not affect its extent.
  CMeasureVectorRange along(CVector3f(float(dir.v.x), float(dir.v.y), 0.0f));
  CMeasureVectorRange across(CVector3f(float(dir.u.x), float(dir.u.y), 0.0f));
  for (const auto& frag : boundaries.frags) {
    const auto walk = frag->OpenMoves(false);
    // The current move is read before Next is called, since the walk already stands on its first
    // move when it is opened.
    do {
      const FragMove& move = walk->CurrentMove();
      for (const CVector3d& p : {move.start, move.end}) {
        const CVector3f q(float(p.x), float(p.y), float(p.z));
        along.AddPoint(q);
        across.AddPoint(q);
      }
    } while (walk->Next());
  }
  return {along, across};
}

}  // namespace

void EvaRasterPassesPlan::RefuseOversizedLayout() {
  const auto [along, across] =
      MeasureBoundaries(*boundaryEvaluator, RasterDirectionsOf(ReadAngle(ParameterId::RasterAngle)));
  const double stepover = ReadReal(ParameterId::MachStepover);
  // The negated comparison leaves both for an inverted range and for a NaN, neither of which gives
  // a usable width.
  if (!(across.Minimum() <= across.Maximum())) return;
  const double width = double(across.Maximum()) - double(across.Minimum());
  // A width of 100 at a stepover of 2 gives 100 / 2 + 1 = 51 passes. It is a function so that
  // CheckJobSize can also be given the count at other stepovers.
  const auto passesAt = [width](double s) { return width / s + 1.0; };
  const double passes = passesAt(stepover);
  CheckJobSize(ParameterId::MachStepover, stepover, passes, kBytesPerLinearPass, kMaxLinearPasses, u"passes", passesAt);
  if (!(along.Minimum() <= along.Maximum())) return;
  const double length = double(along.Maximum()) - double(along.Minimum());
  const double step = ReadReal(ParameterId::MaxHorizontalStepChange);
  RefuseTooManyPassDrops(passes, length, step);
  // Every pass keeps a point at least every longest step, as a radial one does.
  const double pointsPerPass = step > 0.0 ? length / step + 1.0 : 2.0;
  // With 51 passes of length 200 and a longest step of 5, each pass has 200 / 5 + 1 = 41 points,
  // 2091 in all.
  CheckJobSize(ParameterId::MachStepover, stepover, passes * pointsPerPass, kBytesPerPassPoint, kMaxPassPoints,
               u"points", [&](double s) { return passesAt(s) * pointsPerPass; });
  const double points = passes * pointsPerPass;
  WarnOfLargeProgram(GetDatabase(), Plan().GetTypeNumber(), ParameterId::MachStepover, stepover, points);
}

// A step of zero or less skips the check, because the count divides by it. The limit is 2147483648
// drops.
void RefuseTooManyPassDrops(double passes, double length, double step) {
  // Some hours of dropping at the least: more is no job this machine finishes.
  constexpr double kMaxPassDrops = double(1u << 31);
  // Every pass is dropped on at least every longest step along its length.
  if (step > 0.0)
    CheckJobSize(ParameterId::MaxHorizontalStepChange, step, passes * (length / step + 1.0), 0.0, kMaxPassDrops,
                 u"cutter drops", [=](double s) { return passes * (length / s + 1.0); });
}

void EvaRasterPassesPlan::LayOutLines(GridLineStore& store) {
  const double angle = ReadAngle(ParameterId::RasterAngle);
  // The extent is measured at the same angle that the lines are laid out with; at another angle
  // the limits would not fit the lines.
  const auto [along, across] = MeasureBoundaries(*boundaryEvaluator, RasterDirectionsOf(angle));
  LayOutRasterLines(store, angle, ReadReal(ParameterId::MachStepover), ReadReal(ParameterId::PassesExtension),
                    along.Minimum(), along.Maximum(), across.Minimum(), across.Maximum());
}
