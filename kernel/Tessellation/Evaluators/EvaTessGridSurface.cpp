#include "Tessellation/Evaluators/EvaTessGridSurface.h"

#include "Runtime/Exceptions.h"
#include "Runtime/Memory/ThreadHeap.h"
#include "Tessellation/Drawing/ParameterSpaceDrawing.h"
#include "Tessellation/Drawing/StripDrawing.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"

namespace {
CBox3f Framed(const CBox3f& box, const CQuaternion& rotation) {
  return rotation.IsIdentity() ? box : rotation.RotateBox(box);
}
}  // namespace

EvaTessUntrimmedSurface::EvaTessUntrimmedSurface(CEntityDatabase* database, const CEntityKey& key,
                                                 const CQuaternion& rotation, int depth)
    : EvaTessArea(database, key, rotation, depth), patchBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  TakeSurface();
}

EvaTessUntrimmedSurface::EvaTessUntrimmedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                                 int transparentDrawType, int depth)
    : EvaTessArea(database, key, drawType, transparentDrawType, depth, false),
      patchBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  TakeSurface();
}

void EvaTessUntrimmedSurface::TakeSurface() {
  surface_ = dynamic_cast<const CTessUntrimmedSurface*>(Entity());
  if (!surface_) ThrowAtSourceLocation("evatessuntrimmedsurface", 0, MessageId::EntityWrongTypeInEvaluator);
  patchBoxes_.reserve(surface_->patches.size());
  for (const CTessGridPatch& patch : surface_->patches) patchBoxes_.push_back(Framed(patch.box, rotation_));
}

bool EvaTessUntrimmedSurface::HasNormals() const {
  return surface_->normalsValid && surface_->normals.size() == surface_->vertices.size();
}

bool EvaTessUntrimmedSurface::DrawsSmooth(const CGLDrawContext& context) const {
  return HasNormals() && (context.shadeModel == GLShadeModel::Smooth || DrawSurfaceNormalsSetting());
}

int EvaTessUntrimmedSurface::GetDrawType(float alpha) const {
  const int type = EvaTessArea::GetDrawType(alpha);
  return type == DrawType::Smooth && !HasNormals() ? DrawType::Flat : type;
}

void EvaTessUntrimmedSurface::Prepare() {
  if (!TakeVertices(surface_->vertices)) return;
  for (std::size_t i = 0; i < surface_->patches.size(); ++i) {
    patchBoxes_[i] = CBox3f();
    ForEachCellVertex(surface_->patches[i],
                      [&](int v) { patchBoxes_[i].AddPoint(rotatedVertices_[static_cast<std::size_t>(v)]); });
    areaBox_.AddBox(patchBoxes_[i]);
  }
}

void EvaTessUntrimmedSurface::DrawShaded(CGLDrawContext& context, float) {
  const CVector3f* v = surface_->vertices.data();
  const bool smooth = DrawsSmooth(context);
  for (const CTessGridPatch& patch : surface_->patches) {
    if (!context.IsBoxVisible(patch.box)) continue;
    if (smooth)
      DrawPatchWithNormals(context, v, surface_->normals.data(), patch, 0, context.shadeModel == GLShadeModel::Smooth,
                           DrawSurfaceNormalsSetting());
    else
      DrawPatchFlat(context, v, patch);
  }
}

void EvaTessUntrimmedSurface::SpoolCells(CVertexSink& sink) const {
  for (const CTessGridPatch& patch : surface_->patches)
    if (sink.IsBoxInRange(patch.box)) SendCellVertices(sink, surface_->vertices.data(), patch);
}

void EvaTessUntrimmedSurface::SpoolVertices(CVertexSink& sink) { SpoolCells(sink); }

void EvaTessUntrimmedSurface::DrawGeometry(CGLDrawContext& context, float alpha) {
  const std::vector<CVector2d>& uv = surface_->parameters;
  switch (GetDrawType(alpha)) {
    case DrawType::ParameterFilled:
      for (const CTessGridPatch& patch : surface_->patches) DrawParameterPatchFaces(context, uv, patch, 1);
      break;
    case DrawType::ParameterCells:
    case DrawType::ParameterEdges:
      for (const CTessGridPatch& patch : surface_->patches) DrawParameterCellEdges(context, uv, patch, 0);
      break;
    default: EvaTessArea::DrawGeometry(context, alpha);
  }
}

EvaTessTrimmedSurface::EvaTessTrimmedSurface(CEntityDatabase* database, const CEntityKey& key,
                                             const CQuaternion& rotation, int depth)
    : EvaTessUntrimmedSurface(database, key, rotation, depth), stripBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  TakeStrips();
}

EvaTessTrimmedSurface::EvaTessTrimmedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                             int transparentDrawType, int depth)
    : EvaTessUntrimmedSurface(database, key, drawType, transparentDrawType, depth),
      stripBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  TakeStrips();
}

void EvaTessTrimmedSurface::TakeStrips() {
  trimmed_ = dynamic_cast<const CTessTrimmedSurface*>(Entity());
  if (!trimmed_) ThrowAtSourceLocation("evatesstrimmedsurface", 0, MessageId::EntityWrongTypeInEvaluator);
  stripBoxes_.reserve(trimmed_->trimStrips.size());
  for (const CTessStrip& strip : trimmed_->trimStrips) stripBoxes_.push_back(Framed(strip.box, rotation_));
}

void EvaTessTrimmedSurface::Prepare() {
  EvaTessUntrimmedSurface::Prepare();
  if (rotation_.IsIdentity()) return;
  for (std::size_t i = 0; i < trimmed_->trimStrips.size(); ++i) {
    stripBoxes_[i] = CBox3f();
    AddStripToBox(stripBoxes_[i], rotatedVertices_.data(), nullptr, trimmed_->trimStrips[i]);
    areaBox_.AddBox(stripBoxes_[i]);
  }
}

void EvaTessTrimmedSurface::DrawShaded(CGLDrawContext& context, float alpha) {
  EvaTessUntrimmedSurface::DrawShaded(context, alpha);
  const CVector3f* v = trimmed_->vertices.data();
  const bool smooth = DrawsSmooth(context);
  for (const CTessStrip& strip : trimmed_->trimStrips) {
    if (!context.IsBoxVisible(strip.box)) continue;
    if (smooth)
      DrawStripWithNormals(context, v, trimmed_->normals.data(), strip, 0, context.shadeModel == GLShadeModel::Smooth,
                           DrawSurfaceNormalsSetting());
    else
      DrawStripFlat(context, v, nullptr, strip, 0, 0);
  }
}

void EvaTessTrimmedSurface::SpoolVertices(CVertexSink& sink) {
  const int type = GetDrawType(1.0f);
  if (type == DrawType::ParameterCells || type == DrawType::ParameterFilled) {
    for (const CTessGridPatch& patch : trimmed_->patches) SendParameterCellEdges(sink, trimmed_->parameters, patch);
    for (const CTessStrip& strip : trimmed_->trimStrips) SendParameterEdges(sink, trimmed_->parameters, strip, false);
    return;
  }
  SpoolCells(sink);
  for (const CTessStrip& strip : trimmed_->trimStrips)
    if (sink.IsBoxInRange(strip.box)) SendStripVertices(sink, trimmed_->vertices.data(), nullptr, strip);
}

void EvaTessTrimmedSurface::DrawGeometry(CGLDrawContext& context, float alpha) {
  const std::vector<CVector2d>& uv = trimmed_->parameters;
  const std::vector<CTessStrip>& strips = trimmed_->trimStrips;
  const std::vector<CTessGridPatch>& patches = trimmed_->patches;
  const int type = GetDrawType(alpha);
  switch (type) {
    case DrawType::ParameterFilled: {
      constexpr int kKindColours[4] = {1, 2, 3, 5};
      for (const CTessStrip& strip : strips)
        for (int kind = 1; kind <= 4; ++kind) DrawParameterFaces(context, uv, strip, kind, kKindColours[kind - 1]);
      for (const CTessGridPatch& patch : patches) DrawParameterPatchFaces(context, uv, patch, 4);
      context.SetPolygonModeLines(true);
      for (const CTessStrip& strip : strips) DrawParameterFaces(context, uv, strip, 0, 6);
      for (const CTessGridPatch& patch : patches) DrawParameterMarkedCellEdges(context, uv, patch, 5);
      context.SetPolygonModeLines(false);
      break;
    }
    case DrawType::ParameterCells:
    case DrawType::ParameterEdges:
      for (const CTessGridPatch& patch : patches) DrawParameterCellEdges(context, uv, patch, 0);
      for (const CTessStrip& strip : strips)
        DrawParameterEdges(context, uv, strip, type == DrawType::ParameterCells, 0);
      for (const CTessGridPatch& patch : patches) DrawParameterMarkedCellEdges(context, uv, patch, 5);
      break;
    default: EvaTessArea::DrawGeometry(context, alpha);
  }
}

void RegisterTessGridSurfaceEvaluators() {
  for (std::int32_t type : {TessGridSurfaceType::Untrimmed, TessGridSurfaceType::UnparametrizedQuad,
                            TessGridSurfaceType::UnparametrizedTria})
    RegisterTessEvaluatorClass<EvaTessUntrimmedSurface>(type);
  for (std::int32_t type : {TessGridSurfaceType::Trimmed, TessGridSurfaceType::BrokenTrimmed})
    RegisterTessEvaluatorClass<EvaTessTrimmedSurface>(type);
}
