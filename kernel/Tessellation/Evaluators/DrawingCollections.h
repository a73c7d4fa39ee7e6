#pragma once
// The display evaluators of the collections the kernel draws: curve collections (5107) and boundary collections
// (5103, 5116); surface collections draw through the machining box set's class. Each hands its curves to a segment
// processor as well.

#include <memory>

#include "Tessellation/Evaluators/EvaTessBase.h"

class EvaDrawCurveCollection : public EvaTessBaseCollection {
public:
  EvaDrawCurveCollection(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                         int depth);
  // The first polyline of every tessellated curve child; other children send nothing.
  void SpoolSegments(CSegmentProcessor& processor) override;
};

// How toolpath fragments are drawn flat, spooled flat and walked as segments; the toolpath subsystem installs
// it. The boundaries of a collection whose tool is unset are fragments drawn this way.
class CFragmentDrawing {
public:
  virtual ~CFragmentDrawing() = default;
  virtual void DrawFlat(EvaTessBase& fragment, CGLDrawContext& context, float alpha, bool render) = 0;
  virtual void SpoolFlat(EvaTessBase& fragment, CVertexSink& sink) = 0;
  virtual void WalkFragSegments(EvaTessBase& fragment, CSegmentProcessor& processor, bool flatten, float height) = 0;
};
void SetFragmentDrawing(std::shared_ptr<CFragmentDrawing> drawing);

class EvaDrawTessBoundaryCollection : public EvaTessBaseCollection {
public:
  EvaDrawTessBoundaryCollection(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                int transparentDrawType, int depth, bool releaseEntity = true);
  bool HasToolData() const override { return !toolDataUnset_; }
  void UpdateChildren(bool releaseEntity) override;
  // Nothing while animating; children are culled one by one, never the collection as a whole.
  int DrawChildren(CGLDrawContext& context, float alpha, bool render, int resume, int pass) override;
  void SpoolAllChildren(CVertexSink& sink) override;
  void SpoolSegments(CSegmentProcessor& processor) override;
  bool RotationKnown() const { return rotationKnown_; }

private:
  void TakeToolRotation();
  bool toolDataUnset_ = false;
  bool rotationKnown_ = false;
};

// Registers the curve and boundary drawing collections with the display factory.
void RegisterDrawingCollectionEvaluators();
