/*
 * Lists the stored values of points, directions, vectors, placements and transformation operators
 * for a RecordFields object, and derives a frame from a 3D axis placement. Each Fields override
 * calls Version, then the Fields of its direct base, then names its own members, so a record is
 * nested by class level with the base's values first. The order of these calls is the record
 * layout: moving, adding or dropping one shifts whatever follows it.
 */
#include "Formats/GAXO/Entities/GAXOPlacements.h"

#include <cmath>

void CGAXOGeometricRepresentationItem::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBase::Fields(fields);
  fields.Int(dimension);
}

void CGAXOPoint::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
}

// The dimension is stored as given and is not checked against z, so a point of dimension 2 still
// holds three coordinates.
void CGAXOCartesianPoint::Set(std::int32_t dimensionGiven, double x, double y, double z) {
  dimension = dimensionGiven;
  point = {x, y, z};
}

void CGAXOCartesianPoint::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOPoint::Fields(fields);
  fields.Point(point);
}

void CGAXODirection::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
  fields.Point(ratios);
}

void CGAXOVector::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
  fields.Point(orientation);
  fields.Real(magnitude);
}

void CGAXOPlacement::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
  fields.Point(location);
}

void CGAXOAxis1Placement::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOPlacement::Fields(fields);
  fields.Point(axis);
}

void CGAXOAxisPlacement2D::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOPlacement::Fields(fields);
  fields.Point(referenceDirection);
}

void CGAXOAxisPlacement3D::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOPlacement::Fields(fields);
  fields.Point(axis);
  fields.Point(referenceDirection);
}

void CGAXOAxisPlacement3D::GetFrame(CVector3d* origin, CVector3d* xAxis, CVector3d* yAxis,
                                    CVector3d* zAxis) const {
  // Takes away the part of the reference direction that lies along the axis. With axis (0,0,1) and
  // reference (1,0,1) the dot product is 1, which leaves x = (1,0,0) and y = (0,1,0).
  const CVector3d x = referenceDirection - axis * axis.Dot(referenceDirection);
  const CVector3d y = CrossProduct(axis, x);
  const double xLength = std::sqrt(x.Dot(x)), yLength = std::sqrt(y.Dot(y)), zLength = std::sqrt(axis.Dot(axis));
  // The y test also catches a reference along an axis that is not of unit length: axis (0,0,2)
  // with reference (0,0,1) gives x = (0,0,-3), but y is zero. One zero length replaces all three
  // axes together, so stored and identity axes are not mixed; the origin stays the stored
  // location.
  const bool degenerate = xLength == 0.0 || yLength == 0.0 || zLength == 0.0;
  if (origin) *origin = location;
  if (xAxis) *xAxis = degenerate ? CVector3d{1, 0, 0} : x / xLength;
  if (yAxis) *yAxis = degenerate ? CVector3d{0, 1, 0} : y / yLength;
  if (zAxis) *zAxis = degenerate ? CVector3d{0, 0, 1} : axis / zLength;
}

void CGAXOCartesianTransformationOperator::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
  fields.Point(axis1);
  fields.Point(axis2);
  fields.Point(localOrigin);
  fields.Real(scale);
}

// Adds no value of its own, yet its Version call is still a level of the record.
void CGAXOCartesianTransformationOperator2D::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCartesianTransformationOperator::Fields(fields);
}

void CGAXOCartesianTransformationOperator3D::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOCartesianTransformationOperator::Fields(fields);
  fields.Point(axis3);
}
