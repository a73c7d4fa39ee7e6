#pragma once
// Evaluators of the surface tessellations made in parameter space: grid patches (and, trimmed, the strips
// over the cut cells) prepared for the machining model, drawn shaded or in the (u, v) plane, and spooled.

#include <vector>

#include "Tessellation/Evaluators/EvaTessArea.h"
#include "Tessellation/Entities/TessGridSurface.h"

class EvaTessUntrimmedSurface : public EvaTessArea {
public:
  EvaTessUntrimmedSurface(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaTessUntrimmedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                          int depth);
  ~EvaTessUntrimmedSurface() override = default;

  // Smooth shading needs vertex normals: without them it is drawn flat.
  int GetDrawType(float alpha) const override;
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink& sink) override;
  void DrawShaded(CGLDrawContext& context, float alpha) override;
  void Prepare() override;

  const CTessUntrimmedSurface& Surface() const { return *surface_; }
  const BoxVector& PatchBoxes() const { return patchBoxes_; }

protected:
  bool HasNormals() const;
  // Smooth drawing applies to a surface with normals under a smooth shade model, or when normals are drawn.
  bool DrawsSmooth(const CGLDrawContext& context) const;
  void SpoolCells(CVertexSink& sink) const;

private:
  void TakeSurface();
  const CTessUntrimmedSurface* surface_ = nullptr;
  BoxVector patchBoxes_;
};

class EvaTessTrimmedSurface : public EvaTessUntrimmedSurface {
public:
  EvaTessTrimmedSurface(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaTessTrimmedSurface(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                        int depth);
  ~EvaTessTrimmedSurface() override = default;

  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink& sink) override;
  void DrawShaded(CGLDrawContext& context, float alpha) override;
  void Prepare() override;

  const CTessTrimmedSurface& Trimmed() const { return *trimmed_; }
  const BoxVector& StripBoxes() const { return stripBoxes_; }

private:
  void TakeStrips();
  const CTessTrimmedSurface* trimmed_ = nullptr;
  BoxVector stripBoxes_;
};

// Registers both evaluators with both factories: untrimmed 5030, 5043, 5044; trimmed 5032, 5042.
void RegisterTessGridSurfaceEvaluators();
