#pragma once
// The walk over one polyline that draws or spools its segments and arcs, honouring break markers, and the
// evaluators of tessellated curves and pcurves built on it.

#include <vector>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Tessellation/Evaluators/EvaTessBase.h"

// Maps a vertex index to a point: a point store, a vector of points, or (u, v) pairs taken as (u, v, 0).
class CPolylinePointSource {
public:
  explicit CPolylinePointSource(const CMsArrayView& store) : store_(store), count_(store.Count()) {}
  explicit CPolylinePointSource(const std::vector<CVector3f>& points)
      : points_(points.data()), count_(static_cast<int>(points.size())) {}
  explicit CPolylinePointSource(const std::vector<CVector2d>& uvs)
      : uvs_(uvs.data()), count_(static_cast<int>(uvs.size())) {}

  CVector3f Get(int i) const;
  int Count() const { return count_; }
  bool IsParameterSpace() const { return uvs_ != nullptr; }

private:
  CMsArrayView store_;
  const CVector3f* points_ = nullptr;
  const CVector2d* uvs_ = nullptr;
  int count_ = 0;
};

// With colourByPosition each piece takes the position of its second vertex (an arc: of its centre) as colour
// index, else colour 0. A centre word without an end vertex after it, or a vertex whose index the source does
// not have, ends the walk: nothing is read past the polyline or the store.
void DrawPolyline(CGLDrawContext& context, const CPolylinePointSource& points, const CGridCView& polyline,
                  bool colourByPosition = false);
void SpoolPolyline(CVertexSink& sink, const CPolylinePointSource& points, const CGridCView& polyline);
// Segments and planar arcs, tag 0, to a segment processor; vertical arcs are not sent, but the next piece still
// continues them.
void SendPolylineSegments(CSegmentProcessor& processor, const CPolylinePointSource& points, const CGridCView& polyline);

class CTessSimpleCurve;
class CTessPCurve;

class EvaTessSimpleCurve : public EvaTessBase {
public:
  EvaTessSimpleCurve(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaTessSimpleCurve(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth);
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink& sink) override;
  const CTessSimpleCurve& Curve() const { return *curve_; }

private:
  void TakeCurve();
  const CTessSimpleCurve* curve_ = nullptr;
};

class EvaTessPCurve : public EvaTessSimpleCurve {
public:
  using EvaTessSimpleCurve::EvaTessSimpleCurve;
  // Draw type 4 shows the curve in 3D; every other type in its surface's parameter plane.
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink& sink) override;

private:
  const CTessPCurve& PCurve() const;
};

void RegisterTessCurveEvaluators();
