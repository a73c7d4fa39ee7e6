/*
 * Cuts a surface's grid mesh along its trim loops and stores those loops as polylines. The job
 * carries the state: each kept loop is sampled into job.loops, traced into the mesh w1 as spans
 * and pieces, and the spans then drive the refinement that fills w2. Flags gathered on the way end
 * the work early when a loop fails, when every loop collapses or when a lone loop merely follows
 * the box. The parameter box of the loops is worked out separately, and the size check uses it as
 * well.
 */
#include "Plans/Tessellation/TrimmedTriangulation.h"

#include <algorithm>

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Geometry/Polylines/PointStore.h"
#include "Plans/Tessellation/CurveSampling.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Tessellation/TrimExteriorChoice.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Tessellation/Surfaces/TrimLoopRefiner.h"
#include "Tessellation/Surfaces/TrimmedMeshTolerance.h"
#include "Runtime/Ids.h"

// On false the two ranges may already hold the box of the earlier loops, so the caller must not
// use them.
bool GetTrimLoopParameterBox(EvaTrimmedSurface& trimmed, EvaSurface& surface, CInterval& uRange, CInterval& vRange,
                             bool widen) {
  std::vector<EvaPCurve*> loops;
  if (trimmed.ExteriorBoundaryIndicator() > 0) loops.push_back(trimmed.OuterBoundary());
  for (const EvaluatorHolder<EvaPCurve>& inner : trimmed.InnerBoundaries()) loops.push_back(inner.get());
  if (loops.empty()) return false;
  bool first = true;
  for (EvaPCurve* loop : loops) {
    CInterval u{kEmptyRangeLo, kEmptyRangeHi}, v{kEmptyRangeLo, kEmptyRangeHi};
    // One loop without a usable parameter box spoils the whole result, since a box that left it
    // out could cut part of the face away.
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
    // The margin is one percent of the surface's range, at most 1.0: a range of 50 gives 0.5, a
    // range of 400 gives 1. The box can then reach past the surface's own range, so a caller that
    // needs to stay inside has to clamp it, as the size check does.
    const double du = std::min(0.01 * (surface.URange().hi - surface.URange().lo), 1.0);
    const double dv = std::min(0.01 * (surface.VRange().hi - surface.VRange().lo), 1.0);
    uRange = CInterval{uRange.lo - du, uRange.hi + du};
    vRange = CInterval{vRange.lo - dv, vRange.hi + dv};
  }
  return true;
}

void EvaSurfaceTessellationPlan::TrimTriangulation(SurfaceTriangulationJob& job, double loopChordTolerance,
                                                    bool naturalOuter, int loopCount, CProgressScope& progress) {
  ParamSpaceTriangulationResult& r = job.result;
  EvaTrimmedSurface& trimmed = *job.trimmedSurface;
  // The loops considered, in order: the outer boundary first when there is one.
  std::vector<EvaPCurve*> loops;
  bool edit = false;
  IntList dropped;
  GetParameter(ParameterId::NewTessellationEditTrimSurfaces, edit);
  GetListParameter(ParameterId::NewTessellationEditTrimBoundaryList, dropped);
  // The numbers in dropped index this list, in which the outer boundary is 0 when there is one and
  // the first inner loop is 0 otherwise.
  std::vector<EvaPCurve*> all;
  if (trimmed.ExteriorBoundaryIndicator() > 0) all.push_back(trimmed.OuterBoundary());
  for (const EvaluatorHolder<EvaPCurve>& inner : trimmed.InnerBoundaries()) all.push_back(inner.get());
  // Editing with an empty list keeps just the first loop, or none when the outer boundary is the
  // natural one. In the other cases the list is applied whether or not edit is set: with four
  // loops and a list of 2, loops 0, 1 and 3 remain.
  if (edit && dropped.IsEmpty()) {
    if (!naturalOuter && !all.empty()) loops.push_back(all.front());
  } else {
    for (std::size_t j = 0; j < all.size(); ++j)
      if (!dropped.Contains(static_cast<std::int32_t>(j))) loops.push_back(all[j]);
  }
  (void)loopCount;
  job.loops.assign(loops.size(), TrimLoopSamples());

  // With no loops allDegenerate starts false, so an empty list is not reported as collapsed;
  // singleLoop stays true and the method returns without trimming.
  bool singleLoop = true, allDegenerate = !loops.empty();
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageLineariseStage, 0.55f);
    for (std::size_t j = 0; j < loops.size() && !r.failed; ++j) {
      EvaPCurve* curve = loops[j];
      if (!curve) ThrowAtSourceLocation("Plans\\TrimmedTriangulation", 70, MessageId::EntityWrongTypeInEvaluator);
      const std::vector<CurveSample> samples = SampleCurveByChordTolerance(*curve, loopChordTolerance);
      TrimLoopSamples& loop = job.loops[j];
      for (const CurveSample& sample : samples) loop.points.push_back(sample.point);
      bool onEdges = false, zeroTurning = false;
      // Curves in other representations leave loop.parameters empty and count as not lying on the
      // box edges.
      if (curve->Representation() == PCurveRepresentation::ParameterSpace)
        onEdges = TestParameterBoxEdges(*curve, samples, zeroTurning, loop.parameters);
      if (j > 0 || !onEdges) singleLoop = false;
      if (!zeroTurning) allDegenerate = false;
      if (samples.empty()) r.failed = true;
    }
  }
  // The check takes the first loop as the named exterior, which is certain only while no loop has
  // been dropped. It also needs parameters for every loop.
  if (!r.failed && trimmed.ExteriorBoundaryIndicator() > 0 && loops.size() == all.size()) {
    std::vector<const std::vector<CVector2d>*> uv;
    for (const TrimLoopSamples& loop : job.loops)
      if (!loop.parameters.empty()) uv.push_back(&loop.parameters);
    if (uv.size() == job.loops.size()) CheckNamedExterior(job, GetDatabase(), uv);
  }
  bool crossing = false;
  if (!singleLoop && !allDegenerate) {
    // Both flags were a first guess from the samples; from here they are worked out again from
    // what the tracer finds.
    singleLoop = true;
    allDegenerate = true;
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageBoundariesStage, 0.6f);
    for (std::size_t j = 0; j < loops.size() && !r.failed; ++j) {
      CProgressScope loopStage = CProgressScope::ConstructStage(
          stage, MessageId::StageBoundariesStage, static_cast<float>(j + 1) / static_cast<float>(loops.size()));
      TrimLoopSamples& loop = job.loops[j];
      MsArray store;
      for (const CVector3f& p : loop.points) store.Append(p);
      HeapVector<CVector2d> parameters(loop.parameters.begin(), loop.parameters.end());
      ParamBoundaryTracer tracer;
      bool odd = false, alongBox = false, failed = false;
      // Every loop is traced into the same w1, so the refinement later sees all the boundaries in
      // one mesh.
      tracer.TraceBoundary(job.w1, *job.surface, store.View(), parameters, job.boundaryChordTolerance,
                           job.tolerance, loop.spans, loop.pieces, odd, alongBox, failed, loopStage);
      crossing |= odd;
      r.failed |= failed;
      if (r.failed) break;
      // A loop without spans is only warned about; the face counts as collapsed when no loop
      // leaves any.
      if (loop.spans.empty()) {
        CLogFilePtr(LogSeverity::Warning, GetDatabase())
            .AppendString(FormatResourceString(MessageId::Collapsed, job.name));
      } else {
        allDegenerate = false;
      }
      if (!alongBox) singleLoop = false;
    }
  }
  if (allDegenerate) r.allCollapsed = true;
  CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageRefineStage, 1.0f);
  // Leaving here keeps trimmedResult unset, and w2 has not been filled by this call.
  if (r.failed || r.allCollapsed || singleLoop) return;
  std::vector<HeapVector<BoundarySpan>> boundaries;
  for (TrimLoopSamples& loop : job.loops) boundaries.push_back(loop.spans);
  TrimLoopRefiner refiner;
  bool orientationOk = false, inverted = false, failed = false;
  refiner.Refine(job.w1, boundaries, loopChordTolerance, naturalOuter, job.w2, trimmed.RefinesAsBoundedSurface(),
                 crossing, orientationOk, inverted, failed, stage);
  r.failed |= failed;
  if (r.failed) return;
  // Set before the tolerance test, whose failure only logs a warning and keeps the trimmed mesh.
  r.trimmedResult = true;
  // The cells the loops cut were triangulated in parameter space: they are measured against the surface too.
  if (!KeepInsideWithinTolerance(job.w2, *job.surface, job.tolerance))
    CLogFilePtr(LogSeverity::Warning, GetDatabase()).AppendString(FormatResourceString(MessageId::TooLarge, job.name));
}

void EvaSurfaceTessellationPlan::StoreTrimLoops(SurfaceTriangulationJob& job, CFullTriangulatedSurface& surface,
                                                double chordTolerance) {
  for (TrimLoopSamples& loop : job.loops) {
    std::vector<GridC> set;
    // Pieces come from the tracer, so they are missing when tracing was skipped; the polyline is
    // then built from the sampled parameters. A loop that has neither still adds a set with one
    // empty polyline, which keeps the sets in step with job.loops.
    if (loop.pieces.empty()) {
      GridC polyline;
      for (const CVector2d& uv : loop.parameters) {
        ParamVertex vertex;
        vertex.u = uv.x, vertex.v = uv.y;
        const CVector3d p = job.surface->PointAt(uv.x, uv.y);
        vertex.x = static_cast<float>(p.x), vertex.y = static_cast<float>(p.y), vertex.z = static_cast<float>(p.z);
        // The polyline stores vertex numbers of w1, and this call may add vertices to that mesh.
        polyline.Append(static_cast<CGridVal>(job.w1.FindOrAddVertex(vertex, chordTolerance)));
      }
      set.push_back(std::move(polyline));
    } else {
      for (const WorkGridC& piece : loop.pieces) set.push_back(GridC(piece.View()));
    }
    surface.trimCurveSets.push_back(std::move(set));
  }
}
