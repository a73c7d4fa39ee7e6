#include "Tessellation/Evaluators/DrawingCollections.h"

#include <mutex>

#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Evaluators/PolylineWalk.h"
#include "Tessellation/Entities/TessCurves.h"

namespace {

std::mutex fragmentDrawingMutex;
std::shared_ptr<CFragmentDrawing> fragmentDrawing;

// Unset-tool boundaries are toolpath fragments; without the toolpath subsystem nothing can draw them.
std::shared_ptr<CFragmentDrawing> FragmentDrawing() {
  std::lock_guard lock(fragmentDrawingMutex);
  if (!fragmentDrawing)
    ThrowAtSourceLocation("Tessellation\\DrawingCollections (no toolpath fragments)", __LINE__,
                          MessageId::GenericAlgorithmFailure);
  return fragmentDrawing;
}

CBox3f FlattenedToZero(const CBox3f& box) {
  CBox3f flat = box;
  flat.zmin = flat.zmax = 0.0f;
  return flat;
}

}  // namespace

void SetFragmentDrawing(std::shared_ptr<CFragmentDrawing> drawing) {
  std::lock_guard lock(fragmentDrawingMutex);
  fragmentDrawing = std::move(drawing);
}

EvaDrawCurveCollection::EvaDrawCurveCollection(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                               int transparentDrawType, int depth)
    : EvaTessBaseCollection(database, key, drawType, transparentDrawType, depth, true) {}

void EvaDrawCurveCollection::SpoolSegments(CSegmentProcessor& processor) {
  for (const EvaluatorHolder<EvaTessBase>& child : Children()) {
    const auto* curve = dynamic_cast<const EvaTessSimpleCurve*>(child.get());
    if (!curve || curve->Curve().polylines.empty()) continue;
    const CTessSimpleCurve& entity = curve->Curve();
    SendPolylineSegments(processor, CPolylinePointSource(entity.points.View()), entity.polylines.front().View());
  }
}

EvaDrawTessBoundaryCollection::EvaDrawTessBoundaryCollection(CEntityDatabase* database, const CEntityKey& key,
                                                             int drawType, int transparentDrawType, int depth,
                                                             bool releaseEntity)
    : EvaTessBaseCollection(database, key, drawType, transparentDrawType, depth, false) {
  TakeToolRotation();
  if (const auto* boundaries = dynamic_cast<const CTessBoundaryCollection*>(Entity()))
    toolDataUnset_ = boundaries->toolData.IsUnset();
  if (releaseEntity) ReleaseEntity();
}

void EvaDrawTessBoundaryCollection::TakeToolRotation() {
  const auto* boundaries = dynamic_cast<const CTessBoundaryCollection*>(Entity());
  if (!boundaries || !boundaries->toolData.HasKind()) {
    rotationKnown_ = false;
    return;
  }
  const CToolpathToolData& tool = boundaries->toolData;
  SetRotationAngles(tool.rotationA, tool.rotationB, tool.rotationC);
  rotationKnown_ = true;
}

void EvaDrawTessBoundaryCollection::UpdateChildren(bool releaseEntity) {
  ReacquireEntity();
  if (!rotationKnown_) TakeToolRotation();
  EvaTessBaseCollection::UpdateChildren(releaseEntity);
}

int EvaDrawTessBoundaryCollection::DrawChildren(CGLDrawContext& context, float alpha, bool render, int resume,
                                                int pass) {
  if (animating_) return 0;
  BeginDrawingChildren(context, resume, pass);
  if (!toolDataUnset_) {
    return DrawChildrenFrom(
        resume, pass, [&](const EvaTessBase& child) { return context.IsBoxVisible(*child.GetBox()); },
        [&](EvaTessBase& child) { child.DrawSelf(context, alpha, render); });
  }
  if (childrenBox_.count == 0) return 0;
  return DrawChildrenFrom(
      resume, pass, [&](const EvaTessBase& child) { return context.IsBoxVisible(FlattenedToZero(*child.GetBox())); },
      [&](EvaTessBase& child) { FragmentDrawing()->DrawFlat(child, context, alpha, render); });
}

void EvaDrawTessBoundaryCollection::SpoolAllChildren(CVertexSink& sink) {
  if (!toolDataUnset_) {
    EvaTessBaseCollection::SpoolAllChildren(sink);
    return;
  }
  sink.SetRotation(static_cast<float>(rotationA_), static_cast<float>(rotationB_), static_cast<float>(rotationC_));
  sink.zOffset = zOffset_;
  for (const EvaluatorHolder<EvaTessBase>& child : Children()) FragmentDrawing()->SpoolFlat(*child, sink);
}

void EvaDrawTessBoundaryCollection::SpoolSegments(CSegmentProcessor& processor) {
  processor.SetRotation(static_cast<float>(rotationA_), static_cast<float>(rotationB_), static_cast<float>(rotationC_));
  for (const EvaluatorHolder<EvaTessBase>& child : Children())
    FragmentDrawing()->WalkFragSegments(*child, processor, toolDataUnset_, zOffset_);
  processor.SetRotation(0.0f, 0.0f, 0.0f);
}

void RegisterDrawingCollectionEvaluators() {
  RegisterDisplayEvaluator(CollectionType::Tess, [](CEntityDatabase* db, const CEntityKey& key, int d, int t,
                                                    int depth) -> EvaBase* {
    return new EvaDrawCurveCollection(db, key, d, t, depth);
  });
  for (std::int32_t type : {CollectionType::Boundary, CollectionType::EditableBoundary})
    RegisterDisplayEvaluator(type, [](CEntityDatabase* db, const CEntityKey& key, int d, int t, int depth) -> EvaBase* {
      return new EvaDrawTessBoundaryCollection(db, key, d, t, depth, true);
    });
}
