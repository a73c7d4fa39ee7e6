/*
 * Builds the evaluator of a bounded VDA surface from its entity: first the surface underneath,
 * then a curve loop for each boundary. The surface has to come first because each loop is created
 * on baseSurface_. The first boundary is the outer one, the others are inner.
 */
#include "VDAGeometry/EvaVDABoundedSurface.h"

#include "VDAGeometry/VDABoundedSurface.h"

EvaVDABoundedSurface::EvaVDABoundedSurface(const CGeometryEvaluatorArgs& args)
    : EvaTrimmedSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* face = dynamic_cast<const VDABoundedSurface*>(Entity());
  if (!face) ThrowAtSourceLocation("VDA Geometry\\VDABoundedSurface", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  EvaluatorHolder<EvaSurface> none;
  baseSurface_.Assign(CreateGeometryEvaluator(args.database, face->surface, args.workPlane, args.depth, args.reserved,
                                              none, -1, CEntityKey()));
  if (face->boundaries.empty()) return;
  const auto boundary = [&](CEntityKey key) {
    EvaluatorHolder<EvaPCurve> loop;
    loop.Assign(CreateGeometryEvaluator(args.database, key, args.workPlane, args.depth, args.reserved, baseSurface_,
                                        args.representation, CEntityKey()));
    return loop;
  };
  outerBoundaryGiven_ = 1;
  outerBoundary_ = boundary(face->boundaries.front());
  // With three boundaries, one is outer and two are inner.
  innerBoundaryCount_ = static_cast<int>(face->boundaries.size()) - 1;
  for (std::size_t i = 1; i < face->boundaries.size(); ++i) innerBoundaries_.push_back(boundary(face->boundaries[i]));
}
