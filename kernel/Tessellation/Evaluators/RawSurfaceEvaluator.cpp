/*
 * Binds a raw surface entity at construction and then boxes, draws and spools its triangles. Both
 * constructors finish in TakeSurface, which gives each strip a first box; Prepare replaces these
 * with boxes taken from the rotated vertices. An empty strip list makes preparing, drawing and
 * spooling treat the vertex array as a soup.
 */
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"

#include "Runtime/Exceptions.h"
#include "Runtime/Memory/ThreadHeap.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"

EvaTessRawSurface::EvaTessRawSurface(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                     int depth)
    : EvaTessArea(database, key, rotation, depth), stripBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  TakeSurface();
}

EvaTessRawSurface::EvaTessRawSurface(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                     int transparentDrawType, int depth)
    : EvaTessArea(database, key, drawType, transparentDrawType, depth, false),
      stripBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  TakeSurface();
}

void EvaTessRawSurface::TakeSurface() {
  surface_ = dynamic_cast<const CTessRawSurface*>(Entity());
  // The cast also gives null for a null entity. The other methods dereference surface_ unchecked,
  // so construction must not get past this point without it.
  if (!surface_) ThrowAtSourceLocation("evatessrawsurface", 0, MessageId::EntityWrongTypeInEvaluator);
  stripBoxes_.reserve(surface_->strips.size());
  // One box per strip, in strip order: Prepare later overwrites them by the same index.
  for (const CTessStrip& strip : surface_->strips)
    stripBoxes_.push_back(rotation_.IsIdentity() ? strip.box : rotation_.RotateBox(strip.box));
}

int EvaTessRawSurface::GetDrawType(float alpha) const {
  const int type = EvaTessArea::GetDrawType(alpha);
  return type == DrawType::Smooth ? DrawType::Flat : type;
}

void EvaTessRawSurface::Prepare() {
  // On false the boxes from TakeSurface stay as they are.
  if (!TakeVertices(surface_->vertices)) return;
  if (surface_->strips.empty()) {
    for (const CVector3f& p : rotatedVertices_) areaBox_.AddPoint(p);
  } else {
    for (std::size_t i = 0; i < surface_->strips.size(); ++i) {
      // Starts afresh, so the earlier box cannot widen the new one.
      stripBoxes_[i] = CBox3f();
      AddStripToBox(stripBoxes_[i], rotatedVertices_.data(), nullptr, surface_->strips[i]);
      areaBox_.AddBox(stripBoxes_[i]);
    }
  }
}

void EvaTessRawSurface::DrawShaded(CGLDrawContext& context, float) {
  const CVector3f* v = Vertices() ? Vertices() : surface_->vertices.data();
  const std::size_t count = Vertices() ? VertexCount() : surface_->vertices.size();
  // With 8 vertices i takes 0 and 3, and the last two are not drawn. Writing count - 2 instead
  // would wrap for fewer than two vertices.
  if (surface_->strips.empty()) {
    // A soup: whole vertex triples only.
    for (std::size_t i = 0; i + 2 < count; i += 3) context.DrawTriangle(v[i], v[i + 1], v[i + 2], GLPrimitive::Triangles, 0);
    context.EndPrimitive();
    return;
  }
  for (const CTessStrip& strip : surface_->strips) DrawStripFlat(context, v, nullptr, strip, 0, 0);
}

void EvaTessRawSurface::SpoolVertices(CVertexSink& sink) {
  // Takes the entity's own array, so the sink gets unrotated positions even after Prepare.
  const std::vector<CVector3f>& vertices = surface_->vertices;
  if (surface_->strips.empty()) {
    for (const CVector3f& p : vertices) sink.AddVertex(p, nullptr);
    return;
  }
  for (const CTessStrip& strip : surface_->strips) SendStripVertices(sink, vertices.data(), nullptr, strip);
}

void RegisterRawSurfaceEvaluators() {
  for (std::int32_t type : {RawSurfaceType::Raw, RawSurfaceType::StereoLithography})
    RegisterTessEvaluatorClass<EvaTessRawSurface>(type);
}
