/*
 * Assembles trimmed surfaces from a base surface evaluator and one boundary evaluator per loop.
 * Both constructors make the base first, because each boundary is built on that same shared
 * holder, and then fill the loop lists and counts of EvaTrimmedSurface. They differ in how they
 * sort the loops and in what a failing one does.
 */
#include "Formats/IGES/Evaluators/EvaIGESTrimmedSurfaces.h"

#include "Database/EntityAttributesHolder.h"
#include "Evaluator/EvaluatorLog.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundedSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESTrimmedParametricSurface.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

// The empty holder stands where MakeBoundary passes the shared surface, as a base surface lies on
// no other.
EvaluatorHolder<EvaSurface> MakeSurface(const CGeometryEvaluatorArgs& args, CEntityKey surface) {
  EvaluatorHolder<EvaSurface> none, made;
  made.Assign(CreateGeometryEvaluator(args.database, surface, args.workPlane, args.depth, args.reserved, none, -1,
                                      args.key));
  return made;
}

// A boundary on the shared surface, with the caller's trimming preference.
EvaluatorHolder<EvaPCurve> MakeBoundary(const CGeometryEvaluatorArgs& args, CEntityKey boundary,
                                        EvaluatorHolder<EvaSurface>& surface) {
  EvaluatorHolder<EvaPCurve> made;
  made.Assign(CreateGeometryEvaluator(args.database, boundary, args.workPlane, args.depth, args.reserved, surface,
                                      args.representation, args.key));
  return made;
}

}  // namespace

EvaIGESBoundedSurface::EvaIGESBoundedSurface(const CGeometryEvaluatorArgs& args)
    : EvaTrimmedSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* bounded = dynamic_cast<const IGESBoundedSurface*>(Entity());
  if (!bounded) ThrowAtSourceLocation("IGES Geometry\\EvaIGESBoundedSurface", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  // No boundary is marked as the outer one, so the whole set goes into innerBoundaries_.
  outerBoundaryGiven_ = 0;
  readFromFile_ = bounded->IsReadFromFile();
  baseSurface_ = MakeSurface(args, bounded->surface);
  for (CEntityKey boundary : bounded->boundaries) {
    // A throw comes before push_back, so a failed boundary leaves no empty slot in the list. Only
    // CExceptionSourceLocation is caught; other exceptions still end the construction.
    try {
      innerBoundaries_.push_back(MakeBoundary(args, boundary, baseSurface_));
    } catch (const CExceptionSourceLocation&) {
      boundaryFailed_ = true;
    }
  }
  // Counted after the loop: four boundaries with one failure give 3.
  innerBoundaryCount_ = static_cast<int>(innerBoundaries_.size());
}

EvaIGESTrimmedParametricSurface::EvaIGESTrimmedParametricSurface(const CGeometryEvaluatorArgs& args)
    : EvaTrimmedSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* trimmed = dynamic_cast<const IGESTrimmedParametricSurface*>(Entity());
  if (!trimmed)
    ThrowAtSourceLocation("IGES Geometry\\EvaIGESTrimmedParametricSurface", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  baseSurface_ = MakeSurface(args, trimmed->surface);
  if (trimmed->n1 != 0) {
    if (!trimmed->outer.IsNull()) {
      outerBoundary_ = MakeBoundary(args, trimmed->outer, baseSurface_);
      outerBoundaryGiven_ = 1;
    } else {
      // An outer loop is announced but its key is null: this is logged, outerBoundaryGiven_ is not
      // set, and the inner loops are still built.
      const CEntityAttributesHolderR attributes(*trimmed, true);
      LogEvaluatorMessage(EvaluatorLogSeverity::Warning,
                          FormatResourceString(MessageId::InvalidOuterBoundary, trimmed->GetDirectorySequenceNumber(),
                                               attributes->GetDisplayName()));
    }
  }
  for (CEntityKey boundary : trimmed->inner) innerBoundaries_.push_back(MakeBoundary(args, boundary, baseSurface_));
  innerBoundaryCount_ = static_cast<int>(innerBoundaries_.size());
}
