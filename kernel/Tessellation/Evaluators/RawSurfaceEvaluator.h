#pragma once
// The evaluator of a raw triangle surface: its vertices in the evaluator's rotated frame, a box per strip, its
// vertices in triangle order to a sink and its triangles to the drawing context. The entity stays read-locked
// for the evaluator's life, so the vertex view of an unrotated surface stays valid.

#include <vector>

#include "Runtime/Memory/HeapAllocator.h"
#include "Tessellation/Evaluators/EvaTessArea.h"
#include "Tessellation/RawSurfaces/RawSurface.h"

class EvaTessRawSurface : public EvaTessArea {
public:
  EvaTessRawSurface(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaTessRawSurface(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                    int depth);
  ~EvaTessRawSurface() override = default;

  // Raw surfaces have no vertex normals: smooth shading is drawn flat.
  int GetDrawType(float alpha) const override;
  void SpoolVertices(CVertexSink& sink) override;
  void DrawShaded(CGLDrawContext& context, float alpha) override;
  void Prepare() override;

  const CTessRawSurface& Surface() const { return *surface_; }
  const BoxVector& StripBoxes() const { return stripBoxes_; }

private:
  void TakeSurface();
  const CTessRawSurface* surface_ = nullptr;
  BoxVector stripBoxes_;
};

// Registers the raw surface evaluators (types 5034 and 5038) with both evaluator factories.
void RegisterRawSurfaceEvaluators();
