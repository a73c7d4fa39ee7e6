/*
 * Settles which trim loop bounds a face when the surface names none, and warns when a named
 * exterior lies inside another loop. Both entry points turn the loops into index lists over one
 * shared point list and let LoopHoldingAllOthers pick one. Loop order is kept throughout, so the
 * index it returns is also the index of the boundary. Flags on the job keep the work from being
 * repeated.
 */
#include "Plans/Tessellation/TrimExteriorChoice.h"

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Plans/Tessellation/CurveSampling.h"
#include "Plans/Tessellation/TrimmedTriangulation.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Tessellation/Surfaces/LoopNesting.h"

namespace {

constexpr std::int32_t kBoundedSurfaceType = 143;

// The loops as index words over one point list, each closed by repeating its first word; false when a loop
// has fewer than three points.
bool JoinLoops(const std::vector<const std::vector<CVector2d>*>& loops, std::vector<CVector2d>& points,
               std::vector<CBoxedVertexList>& joined) {
  for (const std::vector<CVector2d>* uv : loops) {
    if (uv->size() < 3) return false;
    CBoxedVertexList& loop = joined.emplace_back();
    for (const CVector2d& p : *uv) {
      // The index is taken before the point is added. Loops of three and four points become 0 1 2
      // 0 and 3 4 5 6 3.
      loop.words.push_back(GridVal::Make(static_cast<int>(points.size())));
      points.push_back(p);
    }
    loop.words.push_back(loop.words.front());
  }
  return true;
}

}  // namespace

void SettleBoundedSurfaceExterior(SurfaceTriangulationJob& job, CEntityDatabase* database, double chordTolerance) {
  if (job.exteriorSettled) return;
  job.exteriorSettled = true;
  EvaTrimmedSurface& trimmed = *job.trimmedSurface;
  if (trimmed.ExteriorBoundaryIndicator() != 0 || trimmed.InnerBoundaries().empty() ||
      database->GetEntityTypeNumber(job.key) != kBoundedSurfaceType)
    return;
  std::vector<std::vector<CVector2d>> sampled;
  for (const EvaluatorHolder<EvaPCurve>& curve : trimmed.InnerBoundaries()) {
    if (!curve || curve->Representation() != PCurveRepresentation::ParameterSpace) return;
    bool zeroTurning = false;
    TestParameterBoxEdges(*curve, SampleCurveByChordTolerance(*curve, chordTolerance), zeroTurning,
                          sampled.emplace_back());
  }
  // Addresses are taken only now, since growing sampled in the loop above could have moved its
  // elements.
  std::vector<const std::vector<CVector2d>*> loops;
  for (const auto& uv : sampled) loops.push_back(&uv);
  std::vector<CVector2d> points;
  std::vector<CBoxedVertexList> joined;
  if (!JoinLoops(loops, points, joined)) return;
  const int n = static_cast<int>(joined.size());
  if (n == 1) {
    // Orientation decides only whether the message is logged; a single loop becomes the exterior
    // either way.
    if (LoopOrientation(points, joined[0].words) == -1)
      CLogFilePtr(LogSeverity::Information, database)
          .AppendString(FormatResourceString(MessageId::SingleBoundaryAssumedExterior, job.name));
    trimmed.TakeInteriorAsExterior(0);
    return;
  }
  bool degenerate = false;
  const int outer = LoopHoldingAllOthers(points, joined, n, degenerate);
  if (outer >= 0) {
    trimmed.TakeInteriorAsExterior(outer);
    return;
  }
  CLogFilePtr(LogSeverity::Warning, database).AppendString(FormatResourceString(MessageId::NoExteriorFound, job.name));
  job.loopsAreHoles = true;
}

void CheckNamedExterior(SurfaceTriangulationJob& job, CEntityDatabase* database,
                        const std::vector<const std::vector<CVector2d>*>& loops) {
  // Fewer than two loops leave the flag unset, so a later call with more can still run the check.
  if (job.exteriorChecked || loops.size() < 2) return;
  job.exteriorChecked = true;
  std::vector<CVector2d> points;
  std::vector<CBoxedVertexList> joined;
  if (!JoinLoops(loops, points, joined)) return;
  bool degenerate = false;
  // Index 0 is the named exterior and a negative result means that no loop holds the others, so
  // neither is warned about.
  if (LoopHoldingAllOthers(points, joined, static_cast<int>(joined.size()), degenerate) > 0)
    CLogFilePtr(LogSeverity::Warning, database).AppendString(FormatResourceString(MessageId::RelabelledExterior));
}
