#include "Tessellation/Evaluators/EvaTriangulatedSurfacePCurve.h"

#include "Runtime/Exceptions.h"
#include "Tessellation/Evaluators/PolylineWalk.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"

EvaTriangulatedSurfacePCurve::EvaTriangulatedSurfacePCurve(CEntityDatabase* database, const CEntityKey& key,
                                                           int drawType, int transparentDrawType, int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth) {
  OpenSurface();
}

EvaTriangulatedSurfacePCurve::EvaTriangulatedSurfacePCurve(CEntityDatabase* database, const CEntityKey& key,
                                                           const CQuaternion& rotation, int depth)
    : EvaTessBase(database, key, rotation, depth) {
  OpenSurface();
}

void EvaTriangulatedSurfacePCurve::OpenSurface() {
  pcurve_ = dynamic_cast<const CTriangulatedSurfacePCurve*>(Entity());
  if (!pcurve_) ThrowAtSourceLocation("evatriangulatedsurfacepcurve", 0, MessageId::EntityWrongTypeInEvaluator);
  fullSurface_.Assign(GetDatabase(), pcurve_->surfaceKey, true);
}

// A set index that the surface does not have shows nothing rather than reading past its sets.
const std::vector<GridC>* EvaTriangulatedSurfacePCurve::CurveSet() const {
  const auto& sets = fullSurface_->trimCurveSets;
  const std::int32_t i = pcurve_->curveSetIndex;
  return (i >= 0 && static_cast<std::size_t>(i) < sets.size()) ? &sets[static_cast<std::size_t>(i)] : nullptr;
}

void EvaTriangulatedSurfacePCurve::DrawGeometry(CGLDrawContext& context, float alpha) {
  const std::vector<GridC>* set = CurveSet();
  if (!set) return;
  const int type = GetDrawType(alpha);
  if (type == DrawType::PCurve3D) {
    for (const GridC& p : *set) DrawPolyline(context, CPolylinePointSource(fullSurface_->points), p.View(), true);
    return;
  }
  if (type == DrawType::ParameterVertices) context.lineStripMode = 2;
  if (!fullSurface_->parameterPoints.empty())
    for (const GridC& p : *set) DrawPolyline(context, CPolylinePointSource(fullSurface_->parameterPoints), p.View(), true);
  if (type == DrawType::ParameterVertices) context.lineStripMode = 0;
}

void EvaTriangulatedSurfacePCurve::SpoolVertices(CVertexSink& sink) {
  const std::vector<GridC>* set = CurveSet();
  if (!set) return;
  const bool threeD = GetDrawType(1.0f) == DrawType::PCurve3D;
  for (const GridC& p : *set) {
    if (threeD) {
      SpoolPolyline(sink, CPolylinePointSource(fullSurface_->points), p.View());
    } else {
      SpoolPolyline(sink, CPolylinePointSource(fullSurface_->parameterPoints), p.View());
    }
  }
}

void RegisterTriangulatedSurfacePCurveEvaluator() {
  RegisterTessEvaluatorClass<EvaTriangulatedSurfacePCurve>(TriangulatedSurfaceType::PCurve);
}
