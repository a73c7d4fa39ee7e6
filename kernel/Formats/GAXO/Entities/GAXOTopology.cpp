/*
 * Walks the records of edges, loops, bounds, faces, shells and geometric sets. Each level takes
 * its version, lets its base go first and then names its keys and flags, so the call order is the
 * layout. Kinds that differ only in what one reference means share an ElementFields helper.
 */
#include "Formats/GAXO/Entities/GAXOTopology.h"

void CGAXOTopologicalRepresentationItem::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBase::Fields(fields);
}

void CGAXOEdge::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
  fields.Ref(edgeStart);
  fields.Ref(edgeEnd);
}

// Supplies the version level of the edge curve or oriented edge that calls it, then the common
// edge part.
void CGAXOEdge::ElementFields(RecordFields& fields) {
  fields.Version();
  // The qualified name turns off virtual dispatch. A plain Fields(fields) would reach the derived
  // override, which calls ElementFields again without end.
  CGAXOEdge::Fields(fields);
  fields.Ref(element);
  fields.Bool(sense);
}

void CGAXOLoop::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
}

void CGAXOEdgeLoop::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOLoop::Fields(fields);
  fields.Keys(edges);
}

void CGAXOFaceBound::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
  fields.Ref(bound);
  fields.Bool(orientation);
}

void CGAXOFaceOuterBound::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOFaceBound::Fields(fields);
}

void CGAXOFace::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
  fields.Keys(bounds);
}

void CGAXOFace::ElementFields(RecordFields& fields, CEntityKey& element, bool& sense) {
  fields.Version();
  // Qualified for the same reason as in the edge: the derived face's Fields leads back here.
  CGAXOFace::Fields(fields);
  fields.Ref(element);
  fields.Bool(sense);
}

void CGAXOConnectedFaceSet::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
  fields.Keys(faces);
}

void CGAXOOpenShell::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOConnectedFaceSet::Fields(fields);
}

// Same layout as an open shell; the type number tells the two apart.
void CGAXOClosedShell::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOConnectedFaceSet::Fields(fields);
}

void CGAXOGeometricSet::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
  fields.Int(elementCount);
  fields.Keys(elements);
  fields.Int(further1);
  fields.Int(further2);
}

void CGAXOGeometricCurveSet::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricSet::Fields(fields);
}

void CGAXOGeometricSetReplica::AddDependents(EntityList& keys) const {
  AddKey(keys, parentSet);
  AddKey(keys, transformation);
}

void CGAXOGeometricSetReplica::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOGeometricSet::Fields(fields);
  fields.Ref(parentSet);
  fields.Ref(transformation);
  // The set level above has already visited this member. The repeat takes up its own place in the
  // record and cannot be dropped as a duplicate.
  fields.Int(further1);
}
