// The positional converters: directions, vectors, axis placements and transformation operators. Their values
// are copied from the direction and point records they name; a missing record copies as zero.

#include <cmath>

#include "Formats/GAXO/Entities/GAXOPlacements.h"
#include "Formats/GAXO/Import/GAXOFileMake.h"

namespace {

// Takes a list so that a converter can test all its vectors at once; a single infinite or NaN
// component fails the whole set.
bool Finite(std::initializer_list<CVector3d> vectors) {
  for (const CVector3d& v : vectors)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  return true;
}

}  // namespace

CEntityKey CGAXOFile::ConvertDirection(const TkDirection* r) {
  if (!r) return {};
  const CVector3d ratios = Ratios(r);
  // The warning is given first, then the comma expression yields the empty key. No entity has been
  // made at this point.
  if (!Finite({ratios})) return WarnMalformed("direction", "a ratio is not a number"), CEntityKey();
  return Make<CGAXODirection>(&r->header, [&](CGAXODirection& e) { e.ratios = ratios; });
}

CEntityKey CGAXOFile::ConvertVector(const TkVector* r) {
  if (!r) return {};
  // A missing orientation copies as zero and passes the test below, so such a vector is made with
  // zero ratios and its own magnitude.
  const CVector3d orientation = Ratios(r->orientation);
  if (!Finite({orientation}) || !std::isfinite(r->magnitude))
    return WarnMalformed("vector", "a value is not a number"), CEntityKey();
  // Direction and length stay separate: the ratios are not multiplied by the magnitude, so readers
  // have to combine them.
  return Make<CGAXOVector>(&r->header, [&](CGAXOVector& e) {
    e.orientation = orientation;
    e.magnitude = r->magnitude;
  });
}

CEntityKey CGAXOFile::ConvertAxis1Placement(const TkAxis1Placement* r) {
  if (!r) return {};
  // Values are copied instead of keys, so the placement does not depend on separate direction or
  // point entities.
  const CVector3d axis = Ratios(r->axis), location = Location(r->location);
  if (!Finite({axis, location})) return WarnMalformed("axis 1 placement", "a value is not a number"), CEntityKey();
  return Make<CGAXOAxis1Placement>(&r->header, [&](CGAXOAxis1Placement& e) {
    e.axis = axis;
    e.location = location;
  });
}

CEntityKey CGAXOFile::ConvertAxisPlacement2D(const TkAxisPlacement2D* r) {
  if (!r) return {};
  // The zero left by a missing reference direction is not replaced by a default axis here, so
  // readers can meet a direction of no length.
  const CVector3d reference = Ratios(r->referenceDirection), location = Location(r->location);
  if (!Finite({reference, location}))
    return WarnMalformed("axis placement 2D", "a value is not a number"), CEntityKey();
  return Make<CGAXOAxisPlacement2D>(&r->header, [&](CGAXOAxisPlacement2D& e) {
    e.referenceDirection = reference;
    e.location = location;
  });
}

CEntityKey CGAXOFile::ConvertAxisPlacement3D(const TkAxisPlacement3D* r) {
  if (!r) return {};
  // Axis and reference direction are kept as two separate vectors. Nothing here makes them
  // perpendicular or works out the third axis.
  const CVector3d axis = Ratios(r->axis), reference = Ratios(r->referenceDirection), location = Location(r->location);
  if (!Finite({axis, reference, location}))
    return WarnMalformed("axis placement 3D", "a value is not a number"), CEntityKey();
  return Make<CGAXOAxisPlacement3D>(&r->header, [&](CGAXOAxisPlacement3D& e) {
    e.axis = axis;
    e.referenceDirection = reference;
    e.location = location;
  });
}

CEntityKey CGAXOFile::ConvertTransformationOperator(const TkTransformationOperator* r) {
  if (!r) return {};
  // The 2D and 3D forms are nested records whose type depends on the kind, so each cast holds only
  // under its own case. If the nested pointer is null, the converter called returns an empty key.
  switch (r->kind) {
    case ToolkitKind::TransformationOperator2D:
      return ConvertTransformationOperator2D(static_cast<TkTransformationOperator2D*>(r->record));
    case ToolkitKind::TransformationOperator3D:
      return ConvertTransformationOperator3D(static_cast<TkTransformationOperator3D*>(r->record));
    case ToolkitKind::TransformationOperator: break;
    default: return {};
  }
  // Reached only for the plain form, whose values are in this record itself.
  const CVector3d axis1 = Ratios(r->axis1), axis2 = Ratios(r->axis2), origin = Location(r->localOrigin);
  if (!Finite({axis1, axis2, origin}) || !std::isfinite(r->scale))
    return WarnMalformed("transformation operator", "a value is not a number"), CEntityKey();
  return Make<CGAXOCartesianTransformationOperator>(&r->header, [&](CGAXOCartesianTransformationOperator& e) {
    e.axis1 = axis1;
    e.axis2 = axis2;
    e.localOrigin = origin;
    // The scale is kept apart from the axes and not multiplied into them, so whoever applies the
    // operator has to use both.
    e.scale = r->scale;
  });
}

// Makes its own entity type although it stores the same four values as the plain form, so the type
// is what tells readers that the operator is two-dimensional.
CEntityKey CGAXOFile::ConvertTransformationOperator2D(const TkTransformationOperator2D* r) {
  if (!r) return {};
  const CVector3d axis1 = Ratios(r->axis1), axis2 = Ratios(r->axis2), origin = Location(r->localOrigin);
  if (!Finite({axis1, axis2, origin}) || !std::isfinite(r->scale))
    return WarnMalformed("transformation operator", "a value is not a number"), CEntityKey();
  return Make<CGAXOCartesianTransformationOperator2D>(&r->header, [&](CGAXOCartesianTransformationOperator2D& e) {
    e.axis1 = axis1;
    e.axis2 = axis2;
    e.localOrigin = origin;
    e.scale = r->scale;
  });
}

CEntityKey CGAXOFile::ConvertTransformationOperator3D(const TkTransformationOperator3D* r) {
  if (!r) return {};
  // Only this form reads a third axis. It is taken from the record and not computed from the first
  // two, so a missing one stays zero.
  const CVector3d axis1 = Ratios(r->axis1), axis2 = Ratios(r->axis2), axis3 = Ratios(r->axis3),
                  origin = Location(r->localOrigin);
  // One bad value in an axis, the origin or the scale refuses the whole operator; it is not stored
  // in part.
  if (!Finite({axis1, axis2, axis3, origin}) || !std::isfinite(r->scale))
    return WarnMalformed("transformation operator", "a value is not a number"), CEntityKey();
  return Make<CGAXOCartesianTransformationOperator3D>(&r->header, [&](CGAXOCartesianTransformationOperator3D& e) {
    e.axis1 = axis1;
    e.axis2 = axis2;
    e.axis3 = axis3;
    e.localOrigin = origin;
    e.scale = r->scale;
  });
}
