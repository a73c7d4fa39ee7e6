#pragma once
// The display evaluator of surface collections (5093): surfaces drawn under the rotation of their collection, on
// the machining box set's class without its grid. Tool-offset drawing (type 12) sets up every child's quadric
// drawing for the collection's plan; the surfaces' triangles and edges go to a segment processor through the
// surface feeding walk.

#include "Machining/BoxSets/EvaBoxSet.h"

class EvaDrawSurfaceCollection : public EvaBoxSet {
public:
  EvaDrawSurfaceCollection(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                           int depth);
  bool SetDrawTypes(int drawType, int transparentDrawType) override;
  void UpdateChildren(bool releaseEntity) override;
  // Every child area the processor accepts by its box: its edges, and its triangles unless the processor is
  // wireframe only (draw types 14 and 15 make it so).
  void SpoolSegments(CSegmentProcessor& processor) override;
  bool RotationKnown() const { return rotationKnown_; }

private:
  void TakeSurfaceRotation();
  bool rotationKnown_ = false;
};

// Registers both evaluators of surface collections: EvaBoxSet for machining, EvaDrawSurfaceCollection for display.
void RegisterSurfaceCollectionEvaluators();
