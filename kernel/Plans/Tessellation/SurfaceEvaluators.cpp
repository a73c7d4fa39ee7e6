/*
 * Builds surface evaluators through the factory and finds their collapsed spans before handing
 * them out, so callers can start sampling at once. The returned holder has to be kept for as long
 * as a plain pointer taken from it is used.
 */
#include "Plans/Tessellation/SurfaceEvaluators.h"

#include "Evaluator/GeometryEvaluatorFactory.h"

EvaluatorHolder<EvaSurface> MakeSurfaceEvaluator(CEntityDatabase* database, CEntityKey key, CEntityKey workPlane) {
  EvaluatorHolder<EvaSurface> none, surface;
  surface.Assign(CreateGeometryEvaluator(database, key, workPlane, 0, kTessellationEvaluatorFlag, none, -1,
                                         CEntityKey()));
  surface->FindCollapsedSpans();
  return surface;
}

EvaluatorHolder<EvaTrimmedSurface> MakeTrimmedSurfaceEvaluator(CEntityDatabase* database, CEntityKey key,
                                                               CEntityKey workPlane, int trimmingPreference) {
  EvaluatorHolder<EvaSurface> none;
  EvaluatorHolder<EvaTrimmedSurface> trimmed;
  trimmed.Assign(CreateGeometryEvaluator(database, key, workPlane, 0, kTessellationEvaluatorFlag, none,
                                         trimmingPreference, CEntityKey()));
  // A missing base surface is not refused here; BuildTriangulatedSurface tests for it and throws.
  if (trimmed->BaseSurface()) trimmed->BaseSurface()->FindCollapsedSpans();
  return trimmed;
}
