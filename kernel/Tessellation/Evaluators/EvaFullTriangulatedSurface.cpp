/*
 * Draws and spools the parameter-space picture of a triangulated surface, and passes other draw
 * types on to the base evaluators. Both evaluators resolve their full surface once, in the
 * constructor, and throw when the entity is of another type, so the later methods use it without a
 * test. The draw type then picks the path: faces by kind, then strip outlines, all fed from the
 * surface's parameter points. The untrimmed evaluator reaches the same data through a view entity
 * that supplies only a key.
 */
#include "Tessellation/Evaluators/EvaFullTriangulatedSurface.h"

#include "Runtime/Exceptions.h"
#include "Tessellation/Drawing/ParameterSpaceDrawing.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"

namespace {
constexpr int kEdgeColour = 6;

void SendParameterStripEdges(CVertexSink& sink, const ParameterPoints& uv, const std::vector<CTessStrip>& strips) {
  for (const CTessStrip& strip : strips) SendParameterEdges(sink, uv, strip, true);
}

// Every drawing but the parameter views takes the area's own path.
bool IsParameterView(int type) {
  return type == DrawType::ParameterFilled || type == DrawType::ParameterCells || type == DrawType::ParameterEdges;
}
}  // namespace

void DrawParameterFacesByKind(CGLDrawContext& context, const ParameterPoints& uv, const std::vector<CTessStrip>& strips) {
  constexpr int kKindColours[4] = {1, 2, 3, 5};
  // Kinds run in the outer loop, so the faces of a higher kind are drawn after the lower kinds of
  // every strip, not only of their own. Kind 4 reads entry 3 and gets colour 5.
  for (int kind = 1; kind <= 4; ++kind)
    for (const CTessStrip& strip : strips) DrawParameterFaces(context, uv, strip, kind, kKindColours[kind - 1]);
}

void DrawParameterStripEdges(CGLDrawContext& context, const ParameterPoints& uv, const std::vector<CTessStrip>& strips) {
  for (const CTessStrip& strip : strips) DrawParameterEdges(context, uv, strip, true, kEdgeColour);
}

EvaFullTriangulatedSurface::EvaFullTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key,
                                                       const CQuaternion& rotation, int depth)
    : EvaTriangulatedSurface(database, key, rotation, depth) {
  TakeFullSurface();
}

EvaFullTriangulatedSurface::EvaFullTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                                       int transparentDrawType, int depth)
    : EvaTriangulatedSurface(database, key, drawType, transparentDrawType, depth) {
  TakeFullSurface();
}

void EvaFullTriangulatedSurface::TakeFullSurface() {
  // A null entity or one of another type gives null here. The pointer is not owned, and the throw
  // below keeps an evaluator with a null full_ from being constructed.
  full_ = dynamic_cast<const CFullTriangulatedSurface*>(Entity());
  if (!full_) ThrowAtSourceLocation("evafulltriangulatedsurface", 0, MessageId::EntityWrongTypeInEvaluator);
}

void EvaFullTriangulatedSurface::DrawGeometry(CGLDrawContext& context, float alpha) {
  const int type = GetDrawType(alpha);
  if (!IsParameterView(type)) {
    EvaTriangulatedSurface::DrawGeometry(context, alpha);
    return;
  }
  const ParameterPoints& uv = full_->parameterPoints;
  if (type == DrawType::ParameterFilled) {
    // Each group draws its faces first and its outlines after them. The two region lists use kind
    // 0, outside the 1 to 4 that DrawParameterFacesByKind runs through, and colours 7 and 5 tell
    // them apart.
    DrawParameterFacesByKind(context, uv, full_->strips);
    DrawParameterStripEdges(context, uv, full_->strips);
    for (const CTessStrip& strip : full_->regionTwoStrips) DrawParameterFaces(context, uv, strip, 0, 7);
    DrawParameterStripEdges(context, uv, full_->regionTwoStrips);
    for (const CTessStrip& strip : full_->regionZeroStrips) DrawParameterFaces(context, uv, strip, 0, 5);
    DrawParameterStripEdges(context, uv, full_->regionZeroStrips);
    return;
  }
  DrawParameterStripEdges(context, uv, full_->strips);
}

void EvaFullTriangulatedSurface::SpoolVertices(CVertexSink& sink) {
  // Spooling is given no alpha, so the type is the one that applies at alpha 1.
  if (DrawType::IsParameterSpace(GetDrawType(1.0f))) {
    SendParameterStripEdges(sink, full_->parameterPoints, full_->strips);
    return;
  }
  EvaTriangulatedSurface::SpoolVertices(sink);
}

EvaUntrimmedTriangulatedSurface::EvaUntrimmedTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key,
                                                                 const CQuaternion& rotation, int depth)
    : EvaTessArea(database, key, rotation, depth) {
  OpenFullSurface();
}

EvaUntrimmedTriangulatedSurface::EvaUntrimmedTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key,
                                                                 int drawType, int transparentDrawType, int depth)
    : EvaTessArea(database, key, drawType, transparentDrawType, depth, false) {
  OpenFullSurface();
}

// The entity is read only for its key; the triangles come from the surface that key names in the
// database. Both constructors have to call this, as the drawing and spooling methods dereference
// fullSurface_ unchecked.
void EvaUntrimmedTriangulatedSurface::OpenFullSurface() {
  const auto* view = dynamic_cast<const CUntrimmedTriangulatedSurface*>(Entity());
  if (!view) ThrowAtSourceLocation("evauntrimmedtriangulatedsurface", 0, MessageId::EntityWrongTypeInEvaluator);
  fullSurface_.Assign(GetDatabase(), view->surfaceKey, true);
}

int EvaUntrimmedTriangulatedSurface::GetDrawType(float alpha) const {
  const int type = EvaTessArea::GetDrawType(alpha);
  return type == DrawType::Smooth ? DrawType::Flat : type;
}

void EvaUntrimmedTriangulatedSurface::DrawGeometry(CGLDrawContext& context, float alpha) {
  const int type = GetDrawType(alpha);
  if (!IsParameterView(type)) {
    EvaTessArea::DrawGeometry(context, alpha);
    return;
  }
  const CFullTriangulatedSurface& full = *fullSurface_;
  // The filled view is the outline view with faces before it and the span grid after it; the other
  // two parameter views get the outlines alone.
  if (type == DrawType::ParameterFilled) DrawParameterFacesByKind(context, full.parameterPoints, full.untrimmedStrips);
  DrawParameterStripEdges(context, full.parameterPoints, full.untrimmedStrips);
  if (type == DrawType::ParameterFilled) DrawParameterSpanGrid(context, full.uRange, full.vRange);
}

void EvaUntrimmedTriangulatedSurface::SpoolVertices(CVertexSink& sink) {
  const CFullTriangulatedSurface& full = *fullSurface_;
  if (DrawType::IsParameterSpace(GetDrawType(1.0f))) {
    SendParameterStripEdges(sink, full.parameterPoints, full.untrimmedStrips);
    return;
  }
  // A strip that does not fit the point count is left out, so its indices cannot read past the end
  // of points.
  for (const CTessStrip& strip : full.untrimmedStrips)
    if (StripFits(strip, full.points.size())) SendStripVertices(sink, full.points.data(), nullptr, strip);
}

void EvaUntrimmedTriangulatedSurface::DrawShaded(CGLDrawContext& context, float) {
  // The strips are read straight from the full surface, since Prepare is empty and sets up no
  // vertices for this area.
  const CFullTriangulatedSurface& full = *fullSurface_;
  for (const CTessStrip& strip : full.untrimmedStrips)
    if (StripFits(strip, full.points.size())) DrawStripFlat(context, full.points.data(), nullptr, strip, 0, 0);
}

void RegisterFullTriangulatedSurfaceEvaluators() {
  RegisterTessEvaluatorClass<EvaFullTriangulatedSurface>(TriangulatedSurfaceType::Full);
  RegisterTessEvaluatorClass<EvaUntrimmedTriangulatedSurface>(TriangulatedSurfaceType::Untrimmed);
}
