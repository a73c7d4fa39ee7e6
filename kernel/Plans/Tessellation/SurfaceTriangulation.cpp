// The parameter-space triangulation of the surface tessellation plan: an untrimmed grid of the surface's
// parameter box, cut by the trim loops where the surface is trimmed, retried once at half the tolerances,
// measured when asked and stored as a triangulated surface.

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/SurfaceEvaluators.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Tessellation/TrimExteriorChoice.h"
#include "Plans/Tessellation/TrimmedTriangulation.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Tessellation/Surfaces/ParamMesh.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"

namespace {

// The triangles of one region of a workspace (any region when region is -1) as independent triangles.
CTessStrip StripOf(const ParamMesh& mesh, std::int32_t region) {
  // Writes three words per triangle, so triangles (0, 1, 2) and (2, 1, 3) give six words, of which
  // only the first carries the kTriangles tag. A region without triangles gives an empty strip.
  CTessStrip strip;
  for (const ParamTriangle& t : mesh.triangles) {
    if (region >= 0 && t.region != region) continue;
    // The test is on the strip and not on the loop position, because the first triangles of the
    // mesh may have been skipped as another region's.
    strip.words.push_back(StripWord::Make(t.c0, strip.words.empty() ? StripWord::kTriangles : 0));
    strip.words.push_back(StripWord::Make(t.c1));
    strip.words.push_back(StripWord::Make(t.c2));
  }
  return strip;
}

// Copies all vertices in their workspace order, even those that no triangle of the stored region
// uses, because the strip words are indices into this array.
std::vector<CVector3f> PointsOf(const ParamMesh& mesh) {
  std::vector<CVector3f> points;
  points.reserve(mesh.vertices.size());
  for (const ParamVertex& v : mesh.vertices) points.push_back(v.Point());
  return points;
}

}  // namespace

CEntityKey EvaSurfaceTessellationPlan::TriangulateSurface(CEntityKey key, TessellationReuseMap& map,
                                                          CProgressScope& stage) {
  // Asks for the plain type only, so a 5046 entered after a failed retry is not returned here and
  // the surface is tried again.
  const CEntityKey found = FindReusable(map, key, TriangulatedSurfaceType::Plain, GetDatabase());
  if (!found.IsNull()) return found;
  const CEntityKey made = BuildTriangulatedSurface(key, map, false, stage);
  EnterReusable(map, key, made);
  return made;
}

CEntityKey EvaSurfaceTessellationPlan::FindOrMakeFullTriangulation(CEntityKey key, TessellationReuseMap& map,
                                                                   CProgressScope& stage) {
  CEntityDatabase* database = GetDatabase();
  EntityList full;
  // Searches the whole database and not the map, since a full triangulation records its producer
  // and can be judged by that plan's parameters. One that this plan made itself also qualifies, as
  // its parameters equal its own.
  database->GetKeysOfType(full, TriangulatedSurfaceType::Full);
  for (CEntityKey candidate : full) {
    CEntityKey producer;
    {
      CTypedDtbObjectPtrR<CFullTriangulatedSurface> surface(database, candidate, true);
      if (surface->sourceKey != key) continue;
      producer = surface->producerKey;
    }
    // The producer's type is checked before an EvaPlan is built on its key.
    if (producer.IsNull() || database->GetEntityTypeNumber(producer) != CSurfaceTessellationPlan::kTypeNumber) continue;
    EvaPlan other(database, producer);
    if (IsCompatiblePlan(other)) return candidate;
  }
  const CEntityKey made = BuildTriangulatedSurface(key, map, true, stage);
  EnterReusable(map, key, made);
  return made;
}

// Makes one attempt at the given tolerances and leaves the outcome in the job, where
// BuildTriangulatedSurface reads result.failed and decides on a second attempt.
void EvaSurfaceTessellationPlan::TriangulateBoundedSurface(SurfaceTriangulationJob& job, double tolerance,
                                                           double loopChordTolerance, CProgressScope& progress) {
  ParamSpaceTriangulationResult& r = job.result;
  job.tolerance = tolerance;
  // Has to run before naturalOuter is worked out, which reads the job's loopsAreHoles.
  if (job.trimmed) SettleBoundedSurfaceExterior(job, GetDatabase(), loopChordTolerance);
  // The surface's own domain bounds the face: a trimmed surface without its outer loop, or a bounded one none
  // of whose loops holds the others.
  const bool naturalOuter = job.trimmed && job.trimmedSurface->ExteriorBoundaryIndicator() == 0 &&
                            (GetDatabase()->GetEntityTypeNumber(job.key) == 144 || job.loopsAreHoles);
  // The indicator counts as one loop when there is an outer boundary: 1 with two holes gives 3, 0
  // with two holes gives 2.
  const int loopCount =
      job.trimmed ? job.trimmedSurface->ExteriorBoundaryIndicator() + job.trimmedSurface->InteriorBoundaryCount() : 0;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageUntrimmedStage, 0.5f);
    GridCellSizeSettings grid;
    GetParameter(ParameterId::NewTessellationAdjustGridCellSizes, grid.adjustGridCellSizes);
    GetParameter(ParameterId::NewTessellationMaxCellSize, grid.maxCellSize);
    GetParameter(ParameterId::NewTessellationMaxCellAspectRatio, grid.maxCellAspectRatio);
    GetParameter(ParameterId::NewTessellationMinLengthForAspectCheck, grid.minLengthForAspectCheck);
    GetParameter(ParameterId::NewTessellationMaxSplitsForCellSize, grid.maxSplitsForCellSize);
    GetParameter(ParameterId::NewTessellationMaxSplitsForAspectRatio, grid.maxSplitsForAspectRatio);
    GridCurvatureThresholds thresholds;
    GetParameter(ParameterId::NewTessellationTolAdjustAreaThreshold, thresholds.first);
    GetParameter(ParameterId::NewTessellationTolAdjustAngleThreshold, thresholds.second);
    UntrimmedGridTriangulator::Triangulate(*job.surface, tolerance, grid, thresholds, job.boxSet, job.uRange,
                                           job.vRange, job.w1, r.tooLarge, loopCount, naturalOuter, stage);
    // A grid that is too large is only reported; the work goes on with what W1 holds.
    if (r.tooLarge)
      CLogFilePtr(LogSeverity::Warning, GetDatabase())
          .AppendString(FormatResourceString(MessageId::TooLarge, job.name));
  }
  // Trimming starts from the grid in W1, so it can only follow the grid stage.
  if (job.trimmed) TrimTriangulation(job, loopChordTolerance, naturalOuter, loopCount, progress);
  progress.SetProgress(1.0f);
}

// Runs from evaluator to stored entity: choose the surface, bound it, triangulate with one retry,
// measure, store. The job carries the evaluators, both workspaces and the result between these
// steps.
CEntityKey EvaSurfaceTessellationPlan::BuildTriangulatedSurface(CEntityKey key, TessellationReuseMap& map, bool full,
                                                                CProgressScope& stage) {
  CEntityDatabase* database = GetDatabase();
  SurfaceTriangulationJob job;
  job.key = key;
  job.name = DisplayNameOf(database, key);
  CString only;
  GetParameter(ParameterId::NewTessellationSurface, only);
  // Tested before an evaluator is built, so surfaces that were not asked for cost almost nothing.
  if (!only.IsEmpty() && only != job.name) return CEntityKey();
  job.trimmed = IsTrimmedSurfaceType(database->GetEntityTypeNumber(key));
  EvaluatorHolder<EvaSurface> untrimmed;
  if (job.trimmed) {
    std::int32_t preference = 0;
    GetParameter(ParameterId::TrimmingPreference, preference);
    job.trimmedHolder = MakeTrimmedSurfaceEvaluator(database, key, workPlaneKey_, preference);
    job.trimmedSurface = job.trimmedHolder.get();
    job.surface = job.trimmedSurface->BaseSurface();
    if (!job.surface) ThrowAtSourceLocation("Plans\\SurfaceTriangulation", 119, MessageId::EntityWrongTypeInEvaluator);
    // The rails are measured before the grid evaluates the surface, since measuring them changes
    // the surface's points.
    MeasureRuledRails(job.surface, map);
    // Taken before value 1 can clear job.trimmed below, so the box of the loops bounds the grid in
    // that case too.
    job.boxSet = GetTrimLoopParameterBox(*job.trimmedSurface, *job.surface, job.uRange, job.vRange, true);
  } else {
    untrimmed = MakeSurfaceEvaluator(database, key, workPlaneKey_);
    job.surface = untrimmed.get();
    MeasureRuledRails(job.surface, map);
  }
  double tolerance = 0.0, curveTolerance = 0.0;
  std::int32_t value = 0;
  GetParameter(ParameterId::Tolerance, tolerance);
  GetParameter(ParameterId::CurveTolerance, curveTolerance);
  GetParameter(ParameterId::NewTessellationValue, value);
  // Value 1 triangulates a trimmed surface over its whole parameter box.
  if (value == 1) job.trimmed = false;
  job.boundaryChordTolerance = curveTolerance;

  {
    CProgressScope attempt = CProgressScope::ConstructStage(stage, MessageId::StageTriangulateStage, 0.9f);
    TriangulateBoundedSurface(job, tolerance, curveTolerance, attempt);
  }
  if (job.result.failed) {
    // The first attempt's leftovers have to go before the retry. With a tolerance of 0.1 the
    // second attempt runs at 0.05, and a second failure is final.
    job.Reset();
    CProgressScope attempt = CProgressScope::ConstructStage(stage, MessageId::StageTriangulateStage, 0.901f);
    TriangulateBoundedSurface(job, tolerance * 0.5, curveTolerance * 0.5, attempt);
  }
  const ParamSpaceTriangulationResult& r = job.result;

  // A stored -1 means not measured; a fully collapsed surface gets 0 for both values without
  // measuring.
  double deviation = -1.0;
  std::int32_t count = -1;
  {
    CProgressScope analyse = CProgressScope::ConstructStage(stage, MessageId::StageAnalyseStage, 0.99f);
    bool wanted = false;
    GetParameter(ParameterId::NewTessellationAnalyse, wanted);
    if (r.allCollapsed) {
      deviation = 0.0;
      count = 0;
    } else if (wanted || full) {
      int out = 0;
      // Measured against the plan's tolerance even when the retry ran at half of it, and on W2
      // only when trimming gave a result.
      deviation = (r.trimmedResult ? job.w2 : job.w1).MeasureDeviation(*job.surface, tolerance, &out);
      count = out;
    }
  }

  CProgressScope create = CProgressScope::ConstructStage(stage, MessageId::StageCreateStage, 1.0f);
  CEntityKey made;
  // A full request yields a 5047 even after a failure, so the bad type occurs only for plain
  // requests.
  const bool bad = !full && r.failed;
  {
    const std::int32_t type =
        full ? TriangulatedSurfaceType::Full : (bad ? TriangulatedSurfaceType::Bad : TriangulatedSurfaceType::Plain);
    CEntityHolderW<CTriangulatedSurface> entity(database, made, type);
    if (full) {
      auto& surface = dynamic_cast<CFullTriangulatedSurface&>(*entity);
      surface.uRange = CInterval{job.w1.uMin, job.w1.uMax};
      surface.vRange = CInterval{job.w1.vMin, job.w1.vMax};
      surface.producerKey = Plan().Key();
      // Points, parameters and main strips all have to come from this one workspace, because the
      // strips index its vertices. W1 steps in when trimming left W2 without vertices.
      const ParamMesh& taken = (job.trimmed && !job.w2.vertices.empty()) ? job.w2 : job.w1;
      surface.isTrimmed = &taken == &job.w2;
      if (job.trimmed) StoreTrimLoops(job, surface, curveTolerance);
      surface.points = PointsOf(taken);
      for (const ParamVertex& v : taken.vertices) surface.parameterPoints.push_back(v.Param());
      if (surface.isTrimmed) {
        surface.strips.push_back(StripOf(job.w2, ParamTriangle::kInside));
        surface.regionTwoStrips.push_back(StripOf(job.w2, ParamTriangle::kOutside));
        surface.regionZeroStrips.push_back(StripOf(job.w2, 0));
      } else {
        // Without trimming all triangles count as the surface; the empty strips give both region
        // lists one entry, as in the trimmed case.
        surface.strips.push_back(StripOf(job.w1, -1));
        surface.regionTwoStrips.emplace_back();
        surface.regionZeroStrips.emplace_back();
      }
      surface.untrimmedStrips.push_back(StripOf(job.w1, -1));
      // Having no strips at all marks a surface on which no triangle was kept.
      if (surface.strips.front().words.empty()) surface.strips.clear();
    } else if (!r.allCollapsed) {
      // For a collapsed surface this is skipped, and the entity is stored without points or
      // strips.
      entity->points = PointsOf(r.trimmedResult ? job.w2 : job.w1);
      entity->strips.push_back(r.trimmedResult ? StripOf(job.w2, ParamTriangle::kInside) : StripOf(job.w1, -1));
    }
    // Comes after the points are filled in, since the boxes depend on them.
    entity->RecomputeBoxes();
    entity->maxDeviation = deviation;
    entity->outOfToleranceCount = count;
    entity->sourceKey = key;
  }
  CopyAttributes(database, key, made);
  database->MarkEntityChanged(made);
  // A bad surface is listed as broken and its key is still returned, so the caller receives it
  // like any other.
  if (bad) AddKeyToOutputCollection(ParameterId::BrokenSurfaces, made);
  create.SetProgress(1.0f);
  return made;
}
