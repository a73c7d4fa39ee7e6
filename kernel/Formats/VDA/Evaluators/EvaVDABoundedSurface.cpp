/*
 * Builds a trimmed surface in the constructor: first the evaluator of the face's surface, then one
 * for each boundary. The order matters, because every boundary evaluator is given baseSurface_.
 * All of them get the same parent key, so that surface and loops are placed alike.
 */
#include "Formats/VDA/Evaluators/EvaVDABoundedSurface.h"

#include "Database/GeometryBase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Formats/VDA/Entities/VDABoundedSurface.h"

EvaVDABoundedSurface::EvaVDABoundedSurface(const CGeometryEvaluatorArgs& args)
    : EvaTrimmedSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* face = dynamic_cast<const VDABoundedSurface*>(Entity());
  if (!face) ThrowAtSourceLocation("VDA Geometry\\VDABoundedSurface", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  // A transformation the face itself carries moves its surface and loops into place, but only once: not again
  // when the surface carries the same one.
  CEntityKey parent;
  // parent stays null unless the face has a transformation that differs from the surface's own.
  if (!face->GetSecondReference().IsNull() && !face->surface.IsNull()) {
    CEntityKey surfaceTransformation;
    {
      // The block ends this read access before an evaluator is created for the same surface. If
      // the surface cannot be opened, its transformation counts as null and the face's is passed
      // on.
      CTypedDtbObjectPtrR<CGeometryBase> surface(args.database, face->surface, true);
      if (surface) surfaceTransformation = surface->GetSecondReference();
    }
    if (surfaceTransformation != face->GetSecondReference()) parent = args.key;
  }
  EvaluatorHolder<EvaSurface> none;
  baseSurface_.Assign(CreateGeometryEvaluator(args.database, face->surface, args.workPlane, args.depth, args.reserved,
                                              none, -1, parent));
  if (face->boundaries.empty()) return;
  const auto boundary = [&](CEntityKey key) {
    EvaluatorHolder<EvaPCurve> loop;
    loop.Assign(CreateGeometryEvaluator(args.database, key, args.workPlane, args.depth, args.reserved, baseSurface_,
                                        args.representation, parent));
    return loop;
  };
  outerBoundaryGiven_ = 1;
  outerBoundary_ = boundary(face->boundaries.front());
  // Three boundaries give one outer boundary and an inner count of 2, taken from indices 1 and 2.
  innerBoundaryCount_ = static_cast<int>(face->boundaries.size()) - 1;
  for (std::size_t i = 1; i < face->boundaries.size(); ++i) innerBoundaries_.push_back(boundary(face->boundaries[i]));
}
