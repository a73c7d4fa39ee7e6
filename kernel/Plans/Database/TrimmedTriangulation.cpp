#include "Plans/Database/TrimmedTriangulation.h"

#include <algorithm>

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Plans/Database/EvaSurfaceTessellationPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Tessellation/Entities/TriangulatedSurface.h"

bool GetTrimLoopParameterBox(EvaTrimmedSurface& trimmed, EvaSurface& surface, CInterval& uRange, CInterval& vRange,
                             bool widen) {
  std::vector<EvaPCurve*> loops;
  if (trimmed.ExteriorBoundaryIndicator() > 0) loops.push_back(trimmed.OuterBoundary());
  for (const EvaluatorHolder<EvaPCurve>& inner : trimmed.InnerBoundaries()) loops.push_back(inner.get());
  if (loops.empty()) return false;
  bool first = true;
  for (EvaPCurve* loop : loops) {
    CInterval u{kEmptyRangeLo, kEmptyRangeHi}, v{kEmptyRangeLo, kEmptyRangeHi};
    if (!loop || loop->Representation() == PCurveRepresentation::ModelSpace || !loop->GetParameterBox(u, v, widen))
      return false;
    if (first) {
      uRange = u, vRange = v;
      first = false;
    } else {
      uRange = CInterval{std::min(uRange.lo, u.lo), std::max(uRange.hi, u.hi)};
      vRange = CInterval{std::min(vRange.lo, v.lo), std::max(vRange.hi, v.hi)};
    }
  }
  if (widen) {
    const double du = std::min(0.01 * (surface.URange().hi - surface.URange().lo), 1.0);
    const double dv = std::min(0.01 * (surface.VRange().hi - surface.VRange().lo), 1.0);
    uRange = CInterval{uRange.lo - du, uRange.hi + du};
    vRange = CInterval{vRange.lo - dv, vRange.hi + dv};
  }
  return true;
}

void EvaSurfaceTessellationPlan::TrimTriangulation(SurfaceTriangulationJob&, double, bool, int, CProgressScope&) {
  // The trim loops' boundaries and the refinement against them are not wired in yet: a trimmed surface is
  // reported as one that could not be tessellated rather than machined untrimmed.
  ThrowAtSourceLocation("Plans\\TrimmedTriangulation", 48, MessageId::GenericAlgorithmFailure);
}

void EvaSurfaceTessellationPlan::StoreTrimLoops(SurfaceTriangulationJob&, CFullTriangulatedSurface&, double) {}
