#pragma once
// Display of inspection vectors and results. A vector is a line from its outer point onto the surface, with
// its marker spheres when excluded and its circle when it has one. Results are drawn by their collection; one
// result only reports its points.

#include "Tessellation/Evaluators/EvaTessBase.h"

class CInspectionVector;
class CInspectionResult;

class EvaInspectionVector : public EvaTessBase {
public:
  EvaInspectionVector(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaInspectionVector(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                      int depth);
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  // Outer point, surface point, then the two markers when excluded.
  void SpoolVertices(CVertexSink& sink) override;

private:
  const CInspectionVector* vector_;
};

class EvaInspectionResult : public EvaTessBase {
public:
  EvaInspectionResult(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaInspectionResult(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                      int depth);
  void DrawGeometry(CGLDrawContext&, float) override {}
  // The corrected end, then the display point.
  void SpoolVertices(CVertexSink& sink) override;

private:
  const CInspectionResult* result_;
};

// Vector collections draw and report through the collection base.
class EvaInspectionVectorCollection : public EvaTessBaseCollection {
public:
  EvaInspectionVectorCollection(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                int depth)
      : EvaTessBaseCollection(database, key, rotation, depth) {}
  EvaInspectionVectorCollection(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                int transparentDrawType, int depth)
      : EvaTessBaseCollection(database, key, drawType, transparentDrawType, depth, true) {}
};
