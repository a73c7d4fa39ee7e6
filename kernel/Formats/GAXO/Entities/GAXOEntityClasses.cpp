/*
 * Registers a creator for each concrete entity class of this family under its type number, so that
 * an entity can be made from the number alone. RegisterGAXOEntityClasses is the guarded entry: it
 * runs the installation once per process, and the lists in that function decide which classes are
 * covered.
 */
#include "Formats/GAXO/Entities/GAXOEntityClasses.h"

#include <mutex>

#include "Database/EntityFactory.h"
#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/Entities/GAXOTopology.h"

namespace {

// The fold makes one registration per class, in list order. A listed class needs a constructor
// callable without arguments; the creator ignores the number it is passed, because that
// constructor supplies its own.
template <class... Classes>
void RegisterClasses() {
  (RegisterEntityClass(Classes::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new Classes(); }), ...);
}

}  // namespace

void InstallGAXOEntityClasses() {
  RegisterClasses<CGAXOCartesianPoint, CGAXODirection, CGAXOVector, CGAXOAxis1Placement, CGAXOAxisPlacement2D,
                  CGAXOAxisPlacement3D, CGAXOCartesianTransformationOperator,
                  CGAXOCartesianTransformationOperator2D, CGAXOCartesianTransformationOperator3D>();
  // CGAXOCurve and CGAXOBoundedCurve are absent because their constructors demand a type; they
  // serve only as bases.
  RegisterClasses<CGAXOLine, CGAXOConic, CGAXOCircle, CGAXOEllipse, CGAXOHyperbola, CGAXOParabola, CGAXOPolyline,
                  CGAXOTrimmedCurve, CGAXOTrimmingSelect, CGAXOOffsetCurve2D, CGAXOOffsetCurve3D,
                  CGAXOCompositeCurveSegment, CGAXOCompositeCurve, CGAXOCompositeCurveOnSurface,
                  CGAXOBoundaryCurve, CGAXOOuterBoundaryCurve, CGAXOCurveReplica, CGAXOPCurve,
                  CGAXODefinitionalRepresentationItem, CGAXOParametricRepresentationContext, CGAXOSurfaceCurve,
                  CGAXOIntersectionCurve, CGAXOSeamCurve>();
  RegisterClasses<CGAXOBSplineCurve, CGAXOBezierCurve, CGAXOQuasiUniformCurve, CGAXOUniformCurve,
                  CGAXOBSplineCurveWithKnots, CGAXORationalBSplineCurve, CGAXORationalBSplineCurveWithKnots,
                  CGAXOBSplineSurface, CGAXOBezierSurface, CGAXOQuasiUniformSurface, CGAXOUniformSurface,
                  CGAXOBSplineSurfaceWithKnots, CGAXORationalBSplineSurface,
                  CGAXORationalBSplineSurfaceWithKnots>();
  RegisterClasses<CGAXOPlane, CGAXOCylindricalSurface, CGAXOConicalSurface, CGAXOSphericalSurface,
                  CGAXOToroidalSurface, CGAXOSweptSurface, CGAXOSurfaceOfLinearExtrusion, CGAXOSurfaceOfRevolution,
                  CGAXOOffsetSurface, CGAXOSurfaceReplica, CGAXOCurveBoundedSurface,
                  CGAXORectangularTrimmedSurface, CGAXORectangularCompositeSurface, CGAXOSurfacePatch,
                  CGAXOParametricSurface, CGAXOParametricPatch>();
  RegisterClasses<CGAXOEdgeCurve, CGAXOOrientedEdge, CGAXOEdgeLoop, CGAXOFaceBound, CGAXOFaceOuterBound,
                  CGAXOFace, CGAXOAdvancedFace, CGAXOOrientedFace, CGAXOOpenShell, CGAXOClosedShell,
                  CGAXOGeometricSet, CGAXOGeometricCurveSet, CGAXOGeometricSetReplica>();
}

void RegisterGAXOEntityClasses() {
  // Threads that call at the same time wait until the installation has finished. If it throws, the
  // flag stays unset and the next call runs it again from the start.
  static std::once_flag once;
  std::call_once(once, InstallGAXOEntityClasses);
}
