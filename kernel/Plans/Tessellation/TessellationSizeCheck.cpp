// The plan's size check: before any surface is triangulated, the triangles all of them will need at the
// tolerance are estimated and the run is refused when they would not fit the machine.

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/SurfaceEvaluators.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Tessellation/TrimmedTriangulation.h"
#include "PlanFramework/JobSizeCheck.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Surfaces/GridSizeEstimate.h"
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"
#include "Runtime/Ids.h"

namespace {

// The work mesh of a surface holds a vertex, its lookups, a triangle and its edges for each triangle it makes;
// the stored triangulation and the machining's triangle sets hold them again.
constexpr double kBytesPerTriangle = 400.0;
constexpr double kMaxTriangles = 4.0e7;

}  // namespace

void EvaSurfaceTessellationPlan::CheckTessellationSize(const EntityList& members) {
  CEntityDatabase* database = GetDatabase();
  double tolerance = 0.0, maxCellSize = 0.0;
  bool adjustCells = false;
  std::int32_t maxSplits = 1, value = 0, preference = 0;
  GetParameter(ParameterId::Tolerance, tolerance);
  GetParameter(ParameterId::NewTessellationAdjustGridCellSizes, adjustCells);
  GetParameter(ParameterId::NewTessellationMaxCellSize, maxCellSize);
  GetParameter(ParameterId::NewTessellationMaxSplitsForCellSize, maxSplits);
  GetParameter(ParameterId::NewTessellationValue, value);
  GetParameter(ParameterId::TrimmingPreference, preference);
  if (!adjustCells) maxCellSize = 0.0;
  double total = 0.0;
  for (const CEntityKey key : members) {
    if (key.IsNull()) continue;
    const std::int32_t type = database->GetEntityTypeNumber(key);
    const int role = TessellationRoleOfType(type);
    if (role != 0 && role != 1) continue;
    GridSizeEstimate estimate;
    try {
      EvaluatorHolder<EvaTrimmedSurface> trimmed;
      EvaluatorHolder<EvaSurface> untrimmed;
      EvaSurface* surface = nullptr;
      CInterval u, v;
      bool boxed = false;
      if (IsTrimmedSurfaceType(type)) {
        trimmed = MakeTrimmedSurfaceEvaluator(database, key, workPlaneKey_, preference);
        surface = trimmed->BaseSurface();
        if (surface && value != 1) boxed = GetTrimLoopParameterBox(*trimmed, *surface, u, v, true);
      } else {
        untrimmed = MakeSurfaceEvaluator(database, key, workPlaneKey_);
        surface = untrimmed.get();
      }
      if (!surface) continue;
      if (boxed) {
        u = CInterval{std::max(u.lo, surface->URange().lo), std::min(u.hi, surface->URange().hi)};
        v = CInterval{std::max(v.lo, surface->VRange().lo), std::min(v.hi, surface->VRange().hi)};
      }
      if (!boxed || !(u.lo < u.hi) || !(v.lo < v.hi)) u = surface->URange(), v = surface->VRange();
      estimate = EstimateGridSize(*surface, u, v, tolerance, maxCellSize, maxSplits);
    } catch (const CExceptionSourceLocation&) {
      // The member is reported when its turn comes.
      continue;
    }
    // A grid past its limit is resampled to a fixed size and kept as approximate; a surface that alone asks
    // for more than the plan can ever hold is broken or far too large for its units, and counts in full.
    constexpr double kResampled = 2.0 * 999.0 * 999.0;
    const bool resampled = estimate.gridPoints >= UntrimmedGridTriangulator::kMaxGridPoints &&
                           estimate.triangles <= kMaxTriangles;
    total += resampled ? kResampled : estimate.triangles;
  }
  CheckJobSize(ParameterId::Tolerance, tolerance, total, kBytesPerTriangle, kMaxTriangles, u"triangles");
}
