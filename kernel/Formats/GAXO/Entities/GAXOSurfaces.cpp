/*
 * Walks the records of the toolkit surfaces and reports the entities that the composite ones refer
 * to. A Fields override takes its version, hands over to its direct base and then names its own
 * members, so common data such as an elementary surface's position comes before a radius or an
 * angle. AddDependents works apart from this: it collects keys only, and a key named in Fields is
 * not reported unless AddDependents adds it too. The order in Fields is the record layout and in
 * places differs from the order in which the header declares the members.
 */
#include "Formats/GAXO/Entities/GAXOSurfaces.h"

namespace {

// Flattens the grid row by row into one key list, so the row and column of a key are lost to the
// caller. Empty grids and empty rows add nothing.
void AddGrid(EntityList& keys, const GAXOKeyGrid& grid) {
  for (const auto& row : grid) AddKeys(keys, row);
}

}  // namespace

// The base level brings the dimension with it, so a surface record holds that value too, at -1
// unless something has set it.
void CGAXOSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
}

void CGAXOElementarySurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSurface::Fields(fields);
  fields.Ref(position);
}

void CGAXOPlane::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOElementarySurface::Fields(fields);
}

void CGAXOCylindricalSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOElementarySurface::Fields(fields);
  fields.Real(radius);
}

void CGAXOConicalSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOElementarySurface::Fields(fields);
  fields.Real(radius);
  fields.Real(semiAngle);
}

void CGAXOSphericalSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOElementarySurface::Fields(fields);
  fields.Real(radius);
}

// Takes the major radius first, the reverse of the record order in Fields. Both are doubles, so
// swapped arguments would compile without a warning.
void CGAXOToroidalSurface::Set(CEntityKey positionGiven, double major, double minor) {
  position = positionGiven;
  majorRadius = major;
  minorRadius = minor;
}

void CGAXOToroidalSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOElementarySurface::Fields(fields);
  fields.Real(minorRadius);
  fields.Real(majorRadius);
}

void CGAXOSweptSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSurface::Fields(fields);
  fields.Ref(sweptCurve);
}

void CGAXOSurfaceOfLinearExtrusion::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSweptSurface::Fields(fields);
  fields.Ref(extrusionAxis);
}

void CGAXOSurfaceOfRevolution::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSweptSurface::Fields(fields);
  fields.Ref(axisPosition);
}

// Reports both references; the distance and the self-intersection value are plain numbers and stay
// out.
void CGAXOOffsetSurface::AddDependents(EntityList& keys) const {
  AddKey(keys, basisSurface);
  AddKey(keys, direction);
}

void CGAXOOffsetSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSurface::Fields(fields);
  fields.Ref(basisSurface);
  fields.Real(distance);
  fields.Int(selfIntersect);
  fields.Ref(direction);
}

void CGAXOSurfaceReplica::AddDependents(EntityList& keys) const {
  AddKey(keys, parentSurface);
  AddKey(keys, transformation);
}

void CGAXOSurfaceReplica::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSurface::Fields(fields);
  fields.Ref(parentSurface);
  fields.Ref(transformation);
}

void CGAXOBoundedSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSurface::Fields(fields);
}

// The basis surface goes in ahead of the boundary curves.
void CGAXOCurveBoundedSurface::AddDependents(EntityList& keys) const {
  AddKey(keys, basisSurface);
  AddKeys(keys, boundaries);
}

void CGAXOCurveBoundedSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundedSurface::Fields(fields);
  fields.Ref(basisSurface);
  // The count is a value of its own in the record, beside the key list, and is not worked out from
  // it here.
  fields.Int(boundaryCount);
  fields.Keys(boundaries);
  fields.Int(implicitOuter);
}

void CGAXORectangularTrimmedSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundedSurface::Fields(fields);
  fields.Ref(basisSurface);
  fields.Real(u1);
  fields.Real(u2);
  fields.Real(v1);
  fields.Real(v2);
  fields.Int(uSense);
  fields.Int(vSense);
}

void CGAXORectangularCompositeSurface::AddDependents(EntityList& keys) const { AddGrid(keys, segments); }

void CGAXORectangularCompositeSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundedSurface::Fields(fields);
  // The grid precedes its row and column counts here, while a parametric surface names its counts
  // before its grid.
  fields.KeyGrid(segments);
  fields.Int(rowCount);
  fields.Int(columnCount);
}

void CGAXOSurfacePatch::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundedSurface::Fields(fields);
  fields.Ref(parentSurface);
  fields.Int(uTransition);
  fields.Int(vTransition);
  fields.Int(uSense);
  fields.Int(vSense);
}

void CGAXOParametricSurface::AddDependents(EntityList& keys) const { AddGrid(keys, patches); }

void CGAXOParametricSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOSurface::Fields(fields);
  fields.Bool(flag);
  fields.Int(uPatches);
  fields.Int(vPatches);
  fields.Real(uStart);
  fields.Real(uEnd);
  fields.Real(vStart);
  fields.Real(vEnd);
  // The second toolkit value comes before the first in the record; putting them in the order of
  // their names would swap the two.
  fields.Int(secondToolkitValue);
  fields.Int(firstToolkitValue);
  fields.KeyGrid(patches);
}

void CGAXOParametricPatch::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBase::Fields(fields);
  fields.RealGrid(x);
  fields.RealGrid(y);
  fields.RealGrid(z);
  fields.Int(uTerms);
  fields.Int(vTerms);
  // Both loops bind by reference because Fields may fill the members as well as hand them out; a
  // copy would lose what was read. The array lengths fix how many values the record holds.
  for (std::int32_t& value : toolkitInts) fields.Int(value);
  for (double& value : toolkitReals) fields.Real(value);
}
