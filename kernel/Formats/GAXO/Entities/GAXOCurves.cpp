/*
 * Lists the stored members of each curve class for a RecordFields and collects the keys some of
 * them reference. Each Fields takes its own version, then runs the base class's Fields, then
 * passes its own members; moving, adding or dropping a call changes the record layout. Counts and
 * lists are passed as they stand, and neither is adjusted to the other.
 */
#include "Formats/GAXO/Entities/GAXOCurves.h"

namespace {

// Flag, parameter and point are all passed whichever of the two is in use, so the layout does not
// depend on the flag.
void TrimFields(RecordFields& fields, GAXOTrim& trim) {
  fields.Bool(trim.isPoint);
  fields.Real(trim.parameter);
  fields.Point(trim.point);
}

}  // namespace

// Versions nest: a circle takes its own, then the conic's, then this one, before the geometry base
// part.
void CGAXOCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
}

// Nothing is computed: ratios and magnitude are taken as given and not derived from the two
// points. The dimension belongs to a base class and is not among the fields the line itself
// passes.
void CGAXOLine::Set(const CVector3d& pointGiven, const CVector3d& secondPointGiven, const CVector3d& ratiosGiven,
                    double magnitudeGiven, std::int32_t dimensionGiven) {
  point = pointGiven;
  secondPoint = secondPointGiven;
  ratios = ratiosGiven;
  magnitude = magnitudeGiven;
  dimension = dimensionGiven;
}

void CGAXOLine::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCurve::Fields(fields);
  fields.Point(point);
  fields.Point(secondPoint);
  fields.Point(ratios);
  fields.Real(magnitude);
}

void CGAXOConic::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCurve::Fields(fields);
  fields.Ref(position);
}

void CGAXOCircle::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOConic::Fields(fields);
  fields.Real(radius);
}

void CGAXOEllipse::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOConic::Fields(fields);
  fields.Real(semiAxis1);
  fields.Real(semiAxis2);
}

void CGAXOHyperbola::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOConic::Fields(fields);
  fields.Real(semiAxis);
  fields.Real(imaginarySemiAxis);
}

void CGAXOParabola::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOConic::Fields(fields);
  fields.Real(focalDistance);
}

// Going through the conic puts its position key into every polyline, trimmed curve and B-spline
// record, although bounded curves leave it 0.
void CGAXOBoundedCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOConic::Fields(fields);
}

void CGAXOPolyline::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundedCurve::Fields(fields);
  fields.Int(pointCount);
  fields.Reals(x);
  fields.Reals(y);
  fields.Reals(z);
}

void CGAXOTrimmedCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundedCurve::Fields(fields);
  fields.Ref(basisCurve);
  TrimFields(fields, trim1);
  TrimFields(fields, trim2);
  fields.Bool(senseAgreement);
  fields.Int(masterRepresentation);
}

// The point comes before the parameter here, the reverse of TrimFields, so that helper does not
// fit.
void CGAXOTrimmingSelect::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBase::Fields(fields);
  fields.Bool(isPoint);
  fields.Point(point);
  fields.Real(parameter);
}

void CGAXOOffsetCurve2D::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCurve::Fields(fields);
  fields.Ref(basisCurve);
  fields.Real(distance);
  fields.Int(selfIntersect);
}

// Repeats the 2D layout and adds the direction at the end; the two classes are siblings, so a
// change to one does not reach the other.
void CGAXOOffsetCurve3D::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCurve::Fields(fields);
  fields.Ref(basisCurve);
  fields.Real(distance);
  fields.Int(selfIntersect);
  fields.Point(referenceDirection);
}

// Segments build on CGAXOBase directly, so their records hold no curve or representation item
// part.
void CGAXOCompositeCurveSegment::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBase::Fields(fields);
  fields.Int(transition);
  fields.Int(sameSense);
  fields.Ref(parentCurve);
}

// The segment keys come before their count, with selfIntersect between them; the representation
// item below passes its count first.
void CGAXOCompositeCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCurve::Fields(fields);
  fields.Keys(segments);
  fields.Int(selfIntersect);
  fields.Int(segmentCount);
  fields.Bool(closed);
}

void CGAXOCompositeCurveOnSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCompositeCurve::Fields(fields);
  fields.Ref(surface);
}

// Surface and closed are set again on each call, so an object used before keeps neither from its
// earlier state. The count is stored as given, not taken from segmentKeys.
void CGAXOBoundaryCurve::Set(std::int32_t count, const std::vector<CEntityKey>& segmentKeys,
                             std::int32_t selfIntersectGiven) {
  segmentCount = count;
  segments = segmentKeys;
  selfIntersect = selfIntersectGiven;
  surface = CEntityKey();
  closed = true;
}

void CGAXOBoundaryCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCompositeCurveOnSurface::Fields(fields);
}

void CGAXOOuterBoundaryCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundaryCurve::Fields(fields);
}

void CGAXOCurveReplica::AddDependents(EntityList& keys) const {
  AddKey(keys, parentCurve);
  AddKey(keys, transformation);
}

void CGAXOCurveReplica::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCurve::Fields(fields);
  fields.Ref(parentCurve);
  fields.Ref(transformation);
}

// Reports both references in the order in which they are stored.
void CGAXOPCurve::AddDependents(EntityList& keys) const {
  AddKey(keys, basisSurface);
  AddKey(keys, referenceToCurve);
}

void CGAXOPCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCurve::Fields(fields);
  fields.Ref(basisSurface);
  fields.Ref(referenceToCurve);
}

void CGAXODefinitionalRepresentationItem::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBase::Fields(fields);
  fields.Int(itemCount);
  fields.Keys(items);
}

void CGAXOParametricRepresentationContext::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBase::Fields(fields);
  fields.Text(identifier);
  fields.Text(contextType);
  fields.Int(value);
}

// The 3D curve is reported before the surface, although the record holds the surface first; the
// two orders are independent.
void CGAXOSurfaceCurve::AddDependents(EntityList& keys) const {
  AddKey(keys, curve3D);
  AddKey(keys, surface);
  AddKeys(keys, associatedGeometry);
}

void CGAXOSurfaceCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCurve::Fields(fields);
  fields.Ref(surface);
  fields.Ref(curve3D);
  fields.Int(associatedGeometryCount);
  fields.Keys(associatedGeometry);
  fields.Int(masterRepresentation);
}

void CGAXOIntersectionCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSurfaceCurve::Fields(fields);
}

void CGAXOSeamCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSurfaceCurve::Fields(fields);
}
