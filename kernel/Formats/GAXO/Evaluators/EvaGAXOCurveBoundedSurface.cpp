/*
 * Assembles a face evaluator in its constructor: the basis surface is made first, because each
 * boundary's evaluator is then created on that same surface in parameter space.
 */
#include "Formats/GAXO/Evaluators/EvaGAXOCurveBoundedSurface.h"

#include "Formats/GAXO/Entities/GAXOSurfaces.h"
#include "Formats/GAXO/Evaluators/GAXOEvaluatorSupport.h"
#include "Runtime/Exceptions.h"

EvaGAXOCurveBoundedSurface::EvaGAXOCurveBoundedSurface(const CGeometryEvaluatorArgs& args)
    : EvaTrimmedSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  constexpr const char* kSource = "gaxo geometry\\EvaGAXOCurveBoundedSurface";
  const auto* face = RequireEntity<CGAXOCurveBoundedSurface>(Entity(), kSource, 26);
  // Checked before anything is counted or read, since front() needs an element and the inner count
  // is the size less one.
  if (face->boundaries.empty()) ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);
  outerBoundaryGiven_ = 1;
  innerBoundaryCount_ = static_cast<int>(face->boundaries.size()) - 1;
  // The face's key goes along as parent, which lets a surface of revolution take its angle range
  // from this face's boundaries.
  baseSurface_ = NestedEvaluator<EvaSurface>(args.database, face->basisSurface, args.depth, args.key);
  const auto boundary = [&](CEntityKey key) {
    EvaluatorHolder<EvaPCurve> holder;
    holder.Assign(CreateGeometryEvaluator(args.database, key, CEntityKey(), args.depth, 0, baseSurface_,
                                          PCurveRepresentation::ParameterSpace, args.key));
    return holder;
  };
  outerBoundary_ = boundary(face->boundaries.front());
  for (std::size_t i = 1; i < face->boundaries.size(); ++i) innerBoundaries_.push_back(boundary(face->boundaries[i]));
}
