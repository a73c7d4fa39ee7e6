#pragma once
// Evaluators that show the parameter-space picture of a full triangulated surface: the full surface itself
// (its trimmed triangles, and the triangles the trimming classified apart) and the untrimmed view on it.

#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Drawing/ParameterSpaceDrawing.h"

class EvaFullTriangulatedSurface : public EvaTriangulatedSurface {
public:
  EvaFullTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaFullTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                             int depth);
  ~EvaFullTriangulatedSurface() override = default;

  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink& sink) override;

private:
  void TakeFullSurface();
  const CFullTriangulatedSurface* full_ = nullptr;
};

class EvaUntrimmedTriangulatedSurface : public EvaTessArea {
public:
  EvaUntrimmedTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                  int depth);
  EvaUntrimmedTriangulatedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                  int transparentDrawType, int depth);
  ~EvaUntrimmedTriangulatedSurface() override = default;

  // Triangulated surfaces have no vertex normals: smooth shading is drawn flat.
  int GetDrawType(float alpha) const override;
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink& sink) override;
  void DrawShaded(CGLDrawContext& context, float alpha) override;
  // The view prepares nothing: its triangles belong to the full surface.
  void Prepare() override {}

  const CFullTriangulatedSurface& FullSurface() const { return *fullSurface_; }

private:
  void OpenFullSurface();
  CTypedDtbObjectPtrR<CFullTriangulatedSurface> fullSurface_;
};

// The parameter-space pictures both evaluators share: strip faces by kind in colours 1, 2, 3 and 5, and strip
// outlines with their inner edges in colour 6.
void DrawParameterFacesByKind(CGLDrawContext& context, const ParameterPoints& uv, const std::vector<CTessStrip>& strips);
void DrawParameterStripEdges(CGLDrawContext& context, const ParameterPoints& uv, const std::vector<CTessStrip>& strips);

// Registers the full surface (5047) and the untrimmed view (5048) with both factories.
void RegisterFullTriangulatedSurfaceEvaluators();
