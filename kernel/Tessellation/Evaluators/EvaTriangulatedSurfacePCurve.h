#pragma once
// The evaluator of a trimming-curve set of a full triangulated surface: drawn in 3D over the surface's points
// (draw type 4) or in its parameter plane, each piece coloured by its position in the polyline.

#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/EvaTessBase.h"
#include "Tessellation/Entities/TriangulatedSurface.h"

class EvaTriangulatedSurfacePCurve : public EvaTessBase {
public:
  EvaTriangulatedSurfacePCurve(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                               int depth);
  EvaTriangulatedSurfacePCurve(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink& sink) override;

private:
  void OpenSurface();
  const std::vector<GridC>* CurveSet() const;

  const CTriangulatedSurfacePCurve* pcurve_ = nullptr;
  CTypedDtbObjectPtrR<CFullTriangulatedSurface> fullSurface_;
};

void RegisterTriangulatedSurfacePCurveEvaluator();
