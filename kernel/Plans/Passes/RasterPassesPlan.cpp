#include <utility>

#include "Database/MeasureVectorRange.h"
#include "Plans/Framework/JobSizeCheck.h"
#include "Plans/Passes/GridPassesPlan.h"

namespace {
constexpr std::int32_t kRasterAngle = 6872;
constexpr std::int32_t kMachStepover = 6873;
constexpr std::int32_t kPassesExtension = 6871;

// The boundaries' extent along the raster lines and across them.
std::pair<CMeasureVectorRange, CMeasureVectorRange> MeasureBoundaries(const EvaToolBoxBoundaries& boundaries,
                                                                      const RasterDirections& dir) {
  CMeasureVectorRange along(CVector3f(float(dir.v.x), float(dir.v.y), 0.0f));
  CMeasureVectorRange across(CVector3f(float(dir.u.x), float(dir.u.y), 0.0f));
  for (const auto& frag : boundaries.frags) {
    const auto walk = frag->OpenMoves(false);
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
  const auto [along, across] = MeasureBoundaries(*boundaryEvaluator, RasterDirectionsOf(ReadAngle(kRasterAngle)));
  const double stepover = ReadReal(kMachStepover);
  if (across.Minimum() <= across.Maximum())
    CheckJobSize(kMachStepover, stepover, (double(across.Maximum()) - double(across.Minimum())) / stepover + 1.0,
                 kBytesPerLinearPass, kMaxLinearPasses, u"passes");
}

void EvaRasterPassesPlan::LayOutLines(GridLineStore& store) {
  const double angle = ReadAngle(kRasterAngle);
  const auto [along, across] = MeasureBoundaries(*boundaryEvaluator, RasterDirectionsOf(angle));
  LayOutRasterLines(store, angle, ReadReal(kMachStepover), ReadReal(kPassesExtension), along.Minimum(),
                    along.Maximum(), across.Minimum(), across.Maximum());
}
