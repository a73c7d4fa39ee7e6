#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"

#include "Runtime/Exceptions.h"
#include "Runtime/Memory/ThreadHeap.h"
#include "Tessellation/Evaluators/EvaFullTriangulatedSurface.h"
#include "Tessellation/Evaluators/EvaTessGridSurface.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"

EvaTriangulatedSurface::EvaTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key,
                                               const CQuaternion& rotation, int depth)
    : EvaTessArea(database, key, rotation, depth), stripBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  TakeSurface();
}

EvaTriangulatedSurface::EvaTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                               int transparentDrawType, int depth)
    : EvaTessArea(database, key, drawType, transparentDrawType, depth, false),
      stripBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  TakeSurface();
}

void EvaTriangulatedSurface::TakeSurface() {
  surface_ = dynamic_cast<const CTriangulatedSurface*>(Entity());
  if (!surface_) ThrowAtSourceLocation("evatriangulatedsurface", 0, MessageId::EntityWrongTypeInEvaluator);
  stripBoxes_.reserve(surface_->strips.size());
  for (const CTessStrip& strip : surface_->strips)
    stripBoxes_.push_back(rotation_.IsIdentity() ? strip.box : rotation_.RotateBox(strip.box));
}

int EvaTriangulatedSurface::GetDrawType(float alpha) const {
  const int type = EvaTessArea::GetDrawType(alpha);
  return type == DrawType::Smooth ? DrawType::Flat : type;
}

void EvaTriangulatedSurface::Prepare() {
  if (!TakeVertices(surface_->points)) return;
  for (std::size_t i = 0; i < surface_->strips.size(); ++i) {
    stripBoxes_[i] = CBox3f();
    AddStripToBox(stripBoxes_[i], rotatedVertices_.data(), nullptr, surface_->strips[i]);
    areaBox_.AddBox(stripBoxes_[i]);
  }
}

void EvaTriangulatedSurface::DrawShaded(CGLDrawContext& context, float) {
  for (const CTessStrip& strip : surface_->strips) DrawStripFlat(context, surface_->points.data(), nullptr, strip, 0, 0);
}

void EvaTriangulatedSurface::SpoolVertices(CVertexSink& sink) {
  for (const CTessStrip& strip : surface_->strips) SendStripVertices(sink, surface_->points.data(), nullptr, strip);
}

void RegisterTriangulatedSurfaceEvaluators() {
  for (std::int32_t type : {TriangulatedSurfaceType::Plain, TriangulatedSurfaceType::Bad})
    RegisterTessEvaluatorClass<EvaTriangulatedSurface>(type);
  RegisterFullTriangulatedSurfaceEvaluators();
  RegisterTessGridSurfaceEvaluators();
}
