#pragma once
// Evaluators of triangulated surfaces: the vertices and strip boxes the machining model reads, shaded drawing
// and vertex spooling of the strips.

#include <vector>

#include "Tessellation/Evaluators/EvaTessArea.h"
#include "Tessellation/Drawing/StripDrawing.h"
#include "Tessellation/Entities/TriangulatedSurface.h"

class EvaTriangulatedSurface : public EvaTessArea {
public:
  EvaTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                         int depth);
  ~EvaTriangulatedSurface() override = default;

  // Triangulated surfaces have no vertex normals: smooth shading is drawn flat.
  int GetDrawType(float alpha) const override;
  void SpoolVertices(CVertexSink& sink) override;
  void DrawShaded(CGLDrawContext& context, float alpha) override;
  void Prepare() override;

  const CTriangulatedSurface& Surface() const { return *surface_; }
  const BoxVector& StripBoxes() const { return stripBoxes_; }

private:
  void TakeSurface();
  const CTriangulatedSurface* surface_ = nullptr;
  BoxVector stripBoxes_;
};

// Registers the evaluators of every triangulated and grid surface type with both factories.
void RegisterTriangulatedSurfaceEvaluators();
