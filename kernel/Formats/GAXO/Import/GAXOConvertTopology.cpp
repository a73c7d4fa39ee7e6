// The topology converters (vertices, edges, loops, face bounds, faces, shells) and the geometric sets.

#include "Formats/GAXO/Entities/GAXOTopology.h"
#include "Formats/GAXO/Import/GAXOFileMake.h"
#include "Runtime/ProgressScope.h"

// Accepts a Cartesian point; another kind of vertex geometry gives an empty key without a warning.
CEntityKey CGAXOFile::ConvertVertexPoint(const TkSelect* r) {
  if (!r || r->kind != ToolkitKind::CartesianPoint) return {};
  return ConvertCartesianPoint(static_cast<TkCartesianPoint*>(r->record));
}

// A vertex gets no entity of its own: it is represented by the key of its point, and the name,
// colour and level in the vertex header are not carried over.
CEntityKey CGAXOFile::ConvertVertex(const TkVertex* r) { return r ? ConvertVertexPoint(r->vertexPoint) : CEntityKey(); }

// The ends and the curve are converted independently. If one fails, its key is empty and the edge
// is still made, so users of an edge must expect missing parts.
CEntityKey CGAXOFile::ConvertEdgeCurve(const TkEdgeCurve* r) {
  if (!r) return {};
  const Visit visit(*this, r, "edge curve");
  if (!visit) return {};
  const CEntityKey start = ConvertVertex(r->start);
  const CEntityKey end = ConvertVertex(r->end);
  const CEntityKey geometry = ConvertCurveRecord(r->geometry);
  return Make<CGAXOEdgeCurve>(&r->header, [&](CGAXOEdgeCurve& e) {
    e.edgeStart = start;
    e.edgeEnd = end;
    e.element = geometry;
    // The toolkit's flag is an integer and a nonzero value counts as true, meaning that the edge
    // runs in the same direction as its curve.
    e.sense = r->sameSense != 0;
  });
}

// Picks the converter by kind. An oriented edge is accepted as well as an edge curve, so oriented
// edges can be stacked on each other.
CEntityKey CGAXOFile::ConvertEdge(const TkSelect* r) {
  if (!r) return {};
  switch (r->kind) {
    case ToolkitKind::EdgeCurve: return ConvertEdgeCurve(static_cast<TkEdgeCurve*>(r->record));
    case ToolkitKind::OrientedEdge: return ConvertOrientedEdge(static_cast<TkOrientedEdge*>(r->record));
    default: return {};
  }
}

CEntityKey CGAXOFile::ConvertOrientedEdge(const TkOrientedEdge* r) {
  if (!r) return {};
  // Needed because ConvertEdge can come straight back here: an oriented edge that refers to
  // itself, directly or through others, is stopped at the second visit.
  const Visit visit(*this, r, "oriented edge");
  if (!visit) return {};
  const CEntityKey start = ConvertVertex(r->start);
  const CEntityKey end = ConvertVertex(r->end);
  const CEntityKey edge = ConvertEdge(r->edge);
  return Make<CGAXOOrientedEdge>(&r->header, [&](CGAXOOrientedEdge& e) {
    e.edgeStart = start;
    e.edgeEnd = end;
    e.element = edge;
    e.sense = r->orientation != 0;
  });
}

CEntityKey CGAXOFile::ConvertEdgeLoop(const TkEdgeLoop* r) {
  if (!r) return {};
  const Visit visit(*this, r, "edge loop");
  if (!visit || !CountIsSound("edge loop", r->count, r->edges)) return {};
  std::vector<CEntityKey> edges;
  // A null or refused edge still adds an empty key, so the position in the loop matches the record
  // and the gap stays visible.
  for (std::int32_t i = 0; i < r->count; ++i) edges.push_back(ConvertOrientedEdge(r->edges[i]));
  return Make<CGAXOEdgeLoop>(&r->header, [&](CGAXOEdgeLoop& e) { e.edges = std::move(edges); });
}

// Only edge loops are converted. For another kind of loop the caller gets an empty key, and the
// face bound is made without a loop.
CEntityKey CGAXOFile::ConvertLoop(const TkSelect* r) {
  if (!r || r->kind != ToolkitKind::EdgeLoop) return {};
  return ConvertEdgeLoop(static_cast<TkEdgeLoop*>(r->record));
}

CEntityKey CGAXOFile::ConvertFaceBound(const TkFaceBound* r) {
  if (!r) return {};
  const Visit visit(*this, r, "face bound");
  if (!visit) return {};
  const CEntityKey loop = ConvertLoop(r->loop);
  // One lambda fills both classes, which works because an outer bound can be passed as a
  // CGAXOFaceBound. A field added here reaches both.
  const auto fill = [&](CGAXOFaceBound& e) {
    e.bound = loop;
    e.orientation = r->orientation != 0;
  };
  // The distinction between outer and other bounds survives only in the entity's class. A kind
  // other than FaceOuterBound gives a plain bound.
  if (r->kind == ToolkitKind::FaceOuterBound) return Make<CGAXOFaceOuterBound>(&r->header, fill);
  return Make<CGAXOFaceBound>(&r->header, fill);
}

namespace {

// Converts the bound list shared by advanced and oriented faces. The caller must have passed count
// and bounds through CountIsSound: a negative count would turn into a huge size in reserve.
void Bounds(CGAXOFile& file, std::int32_t count, TkFaceBound* const* bounds, std::vector<CEntityKey>& keys) {
  keys.reserve(count);
  for (std::int32_t i = 0; i < count; ++i) keys.push_back(file.ConvertFaceBound(bounds[i]));
}

}  // namespace

CEntityKey CGAXOFile::ConvertAdvancedFace(const TkAdvancedFace* r) {
  if (!r) return {};
  const Visit visit(*this, r, "advanced face");
  if (!visit || !CountIsSound("advanced face", r->count, r->bounds)) return {};
  std::vector<CEntityKey> bounds;
  Bounds(*this, r->count, r->bounds, bounds);
  // A surface that cannot be converted leaves faceGeometry empty, while the face is kept with its
  // bounds.
  const CEntityKey geometry = ConvertSurfaceRecord(r->faceGeometry);
  return Make<CGAXOAdvancedFace>(&r->header, [&](CGAXOAdvancedFace& e) {
    e.bounds = std::move(bounds);
    e.faceGeometry = geometry;
    e.sameSense = r->sameSense != 0;
  });
}

// Converts the bounds stored in the oriented face's own record as well as the face it orients. The
// bounds are not taken from the underlying face.
CEntityKey CGAXOFile::ConvertOrientedFace(const TkOrientedFace* r) {
  if (!r) return {};
  const Visit visit(*this, r, "oriented face");
  if (!visit || !CountIsSound("oriented face", r->count, r->bounds)) return {};
  std::vector<CEntityKey> bounds;
  Bounds(*this, r->count, r->bounds, bounds);
  // ConvertFace can return here when the element is itself an oriented face, and the Visit above
  // ends a chain that closes on itself.
  const CEntityKey element = ConvertFace(r->faceElement);
  return Make<CGAXOOrientedFace>(&r->header, [&](CGAXOOrientedFace& e) {
    e.bounds = std::move(bounds);
    e.faceElement = element;
    e.orientation = r->orientation != 0;
  });
}

CEntityKey CGAXOFile::ConvertFace(const TkFace* r) {
  if (!r) return {};
  // A face given as a curve-bounded surface is made and registered, but stands for nothing in its shell.
  if (r->boundedSurface) {
    // The returned key is dropped on purpose: the empty key below is what the shell receives for
    // this face.
    ConvertFaceBoundaries(r->boundedSurface);
    return {};
  }
  // The inner record may be null, since both converters test for that. Neither case makes a Visit
  // here because the converters make their own.
  switch (r->kind) {
    case ToolkitKind::OrientedFace: return ConvertOrientedFace(static_cast<TkOrientedFace*>(r->record));
    case ToolkitKind::AdvancedFace: return ConvertAdvancedFace(static_cast<TkAdvancedFace*>(r->record));
    default: return {};
  }
}

namespace {

// Each face in turn, reporting progress after each (which ends the read when the plan was cancelled).
void ConvertFaces(CGAXOFile& file, const TkConnectedFaceSet* r, CProgressScope* progress,
                  std::vector<CEntityKey>& faces) {
  for (std::int32_t i = 0; i < r->count; ++i) {
    faces.push_back(file.ConvertFace(r->faces[i]));
    // With 4 faces the reported values are 0.25, 0.5, 0.75 and 1. The division is reached only
    // when count is at least 1, so an empty shell reports nothing and does not divide by zero.
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(r->count));
  }
}

}  // namespace

// Open and closed shells use the same record type. Faces that gave no entity remain in the list as
// empty keys, so the list is as long as the record's count.
CEntityKey CGAXOFile::ConvertOpenShell(const TkConnectedFaceSet* r, CProgressScope* progress) {
  if (!r) return {};
  const Visit visit(*this, r, "open shell");
  if (!visit || !CountIsSound("open shell", r->count, r->faces)) return {};
  std::vector<CEntityKey> faces;
  ConvertFaces(*this, r, progress, faces);
  return Make<CGAXOOpenShell>(&r->header, [&](CGAXOOpenShell& e) { e.faces = std::move(faces); });
}

// Being closed is taken from the kind of the record; the faces are not examined to confirm it.
CEntityKey CGAXOFile::ConvertClosedShell(const TkConnectedFaceSet* r, CProgressScope* progress) {
  if (!r) return {};
  const Visit visit(*this, r, "closed shell");
  if (!visit || !CountIsSound("closed shell", r->count, r->faces)) return {};
  std::vector<CEntityKey> faces;
  ConvertFaces(*this, r, progress, faces);
  return Make<CGAXOClosedShell>(&r->header, [&](CGAXOClosedShell& e) { e.faces = std::move(faces); });
}

// Passes progress on unchanged; it may be null, which ConvertFaces tests before reporting.
CEntityKey CGAXOFile::ConvertShell(const TkSelect* r, CProgressScope* progress) {
  if (!r) return {};
  switch (r->kind) {
    case ToolkitKind::OpenShell: return ConvertOpenShell(static_cast<TkConnectedFaceSet*>(r->record), progress);
    case ToolkitKind::ClosedShell: return ConvertClosedShell(static_cast<TkConnectedFaceSet*>(r->record), progress);
    default: return {};
  }
}

CEntityKey CGAXOFile::ConvertGeometricCurveSet(const TkGeometricCurveSet* r) {
  if (!r) return {};
  const Visit visit(*this, r, "geometric curve set");
  if (!visit || !CountIsSound("geometric curve set", r->count, r->items)) return {};
  std::vector<CEntityKey> items;
  // Items go through ConvertGeometricItem, which also accepts further sets, so a set may contain
  // itself. The Visit above guards against that.
  for (std::int32_t i = 0; i < r->count; ++i) items.push_back(ConvertGeometricItem(r->items[i]));
  return Make<CGAXOGeometricCurveSet>(&r->header, [&](CGAXOGeometricCurveSet& e) {
    e.elementCount = r->count;
    e.elements = std::move(items);
  });
}

// Resolves the kind before making a Visit. Subtypes are handed to their own converters with the
// inner record, and the remaining two kinds are converted from this record's element list.
CEntityKey CGAXOFile::ConvertGeometricSet(const TkGeometricSet* r) {
  if (!r) return {};
  switch (r->kind) {
    case ToolkitKind::GeometricCurveSet: return ConvertGeometricCurveSet(static_cast<TkGeometricCurveSet*>(r->record));
    case ToolkitKind::GeometricSetReplica:
      return ConvertGeometricSetReplica(static_cast<TkGeometricSetReplica*>(r->record));
    case ToolkitKind::GeometricSet: case ToolkitKind::AnySet: break;
    default: return {};
  }
  const Visit visit(*this, r, "geometric set");
  if (!visit || !CountIsSound("geometric set", r->count, r->elements)) return {};
  std::vector<CEntityKey> elements;
  for (std::int32_t i = 0; i < r->count; ++i) elements.push_back(ConvertGeometricItem(r->elements[i]));
  return Make<CGAXOGeometricSet>(&r->header, [&](CGAXOGeometricSet& e) {
    // The count equals the number of keys, empty ones included, since the loop pushes one for each
    // element.
    e.elementCount = r->count;
    e.elements = std::move(elements);
  });
}

CEntityKey CGAXOFile::ConvertGeometricSetReplica(const TkGeometricSetReplica* r) {
  if (!r) return {};
  const Visit visit(*this, r, "geometric set replica");
  if (!visit) return {};
  // The parent may be another replica, reached again through ConvertGeometricSet. That route makes
  // no Visit of its own for a replica, so the one above is what breaks a loop.
  const CEntityKey parent = ConvertGeometricSet(r->parentSet);
  const CEntityKey transformation = ConvertTransformationOperator(r->transformation);
  return Make<CGAXOGeometricSetReplica>(&r->header, [&](CGAXOGeometricSetReplica& e) {
    e.parentSet = parent;
    e.transformation = transformation;
  });
}
