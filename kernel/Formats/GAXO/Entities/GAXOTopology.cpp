#include "Formats/GAXO/Entities/GAXOTopology.h"

void CGAXOTopologicalRepresentationItem::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOBase::Fields(fields);
}

void CGAXOEdge::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
  fields.Ref(edgeStart);
  fields.Ref(edgeEnd);
}

void CGAXOEdge::ElementFields(GAXOFields& fields) {
  fields.Version();
  CGAXOEdge::Fields(fields);
  fields.Ref(element);
  fields.Bool(sense);
}

void CGAXOLoop::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
}

void CGAXOEdgeLoop::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOLoop::Fields(fields);
  fields.Keys(edges);
}

void CGAXOFaceBound::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
  fields.Ref(bound);
  fields.Bool(orientation);
}

void CGAXOFaceOuterBound::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOFaceBound::Fields(fields);
}

void CGAXOFace::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
  fields.Keys(bounds);
}

void CGAXOFace::ElementFields(GAXOFields& fields, CEntityKey& element, bool& sense) {
  fields.Version();
  CGAXOFace::Fields(fields);
  fields.Ref(element);
  fields.Bool(sense);
}

void CGAXOConnectedFaceSet::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOTopologicalRepresentationItem::Fields(fields);
  fields.Keys(faces);
}

void CGAXOOpenShell::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOConnectedFaceSet::Fields(fields);
}

void CGAXOClosedShell::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOConnectedFaceSet::Fields(fields);
}

void CGAXOGeometricSet::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOGeometricRepresentationItem::Fields(fields);
  fields.Int(elementCount);
  fields.Keys(elements);
  fields.Int(further1);
  fields.Int(further2);
}

void CGAXOGeometricCurveSet::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOGeometricSet::Fields(fields);
}

void CGAXOGeometricSetReplica::AddDependents(EntityList& keys) const {
  AddKey(keys, parentSet);
  AddKey(keys, transformation);
}

void CGAXOGeometricSetReplica::Fields(GAXOFields& fields) {
  fields.Version();
  CGAXOGeometricSet::Fields(fields);
  fields.Ref(parentSet);
  fields.Ref(transformation);
  fields.Int(further1);
}
