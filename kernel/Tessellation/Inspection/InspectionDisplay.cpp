#include "Tessellation/Inspection/InspectionDisplay.h"

#include "Tessellation/Evaluators/HeldAs.h"
#include "Tessellation/Inspection/InspectionResult.h"
#include "Tessellation/Inspection/InspectionVector.h"

namespace {

constexpr int kMarkerPaletteIndex = 2;
constexpr int kCirclePaletteIndex = 1;

}  // namespace

EvaInspectionVector::EvaInspectionVector(CEntityDatabase* database, const CEntityKey& key,
                                         const CQuaternion& rotation, int depth)
    : EvaTessBase(database, key, rotation, depth), vector_(HeldAs<CInspectionVector>(Entity())) {}
EvaInspectionVector::EvaInspectionVector(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                         int transparentDrawType, int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth),
      vector_(HeldAs<CInspectionVector>(Entity())) {}

void EvaInspectionVector::DrawGeometry(CGLDrawContext& context, float) {
  context.DrawLineSegment(vector_->outerPoint, vector_->surfacePoint, false, 0);
  context.EndPrimitive();
  if (vector_->excluded) {
    const float radius = static_cast<float>(vector_->markerRadius);
    context.DrawSphereInPaletteColour(vector_->marker1, radius, kMarkerPaletteIndex, 1.0f);
    context.DrawSphereInPaletteColour(vector_->marker2, radius, kMarkerPaletteIndex, 1.0f);
  }
  if (vector_->hasCircle)
    context.DrawCircle(ToVector3d(vector_->circleCentre), vector_->circleAxis, vector_->circleRadius,
                       kCirclePaletteIndex);
}

void EvaInspectionVector::SpoolVertices(CVertexSink& sink) {
  sink.AddVertex(vector_->outerPoint, nullptr);
  sink.AddVertex(vector_->surfacePoint, nullptr);
  if (!vector_->excluded) return;
  sink.AddVertex(vector_->marker1, nullptr);
  sink.AddVertex(vector_->marker2, nullptr);
}

EvaInspectionResult::EvaInspectionResult(CEntityDatabase* database, const CEntityKey& key,
                                         const CQuaternion& rotation, int depth)
    : EvaTessBase(database, key, rotation, depth), result_(HeldAs<CInspectionResult>(Entity())) {}
EvaInspectionResult::EvaInspectionResult(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                         int transparentDrawType, int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth),
      result_(HeldAs<CInspectionResult>(Entity())) {}

void EvaInspectionResult::SpoolVertices(CVertexSink& sink) {
  sink.AddVertex(result_->GetCorrectedEnd(), nullptr);
  sink.AddVertex(result_->GetDisplayPoint(), nullptr);
}
