#include "Tessellation/Evaluators/PolylineWalk.h"

#include "Runtime/Exceptions.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Evaluators/EvaTessSimpleNet.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"

namespace {

bool IsCentre(CGridVal w) { return (w & 0x04000000u) != 0; }
bool IsBreak(CGridVal w) { return GridVal::Marker(w) == 4; }

template <class Segment, class PlanarArc, class VerticalArc>
void Walk(const CPolylinePointSource& points, const CGridCView& polyline, Segment segment, PlanarArc planar,
          VerticalArc vertical) {
  const int n = polyline.count;
  if (n < 2) return;
  CGridCCursor cursor(polyline);
  const auto point = [&](CGridVal w, CVector3f& p) {
    const int i = GridVal::Index(w);
    if (i >= points.Count()) return false;
    p = points.Get(i);
    return true;
  };
  CVector3f previous;
  if (!point(cursor.GetVertex(0), previous)) return;
  bool continues = false;
  for (int k = 1; k < n; ++k) {
    const CGridVal w = cursor.GetVertex(k);
    CVector3f p;
    if (!point(w, p)) return;
    if (IsCentre(w)) {
      // An arc needs its end: a centre in last place is refused.
      if (k + 1 >= n) return;
      const CGridVal endWord = cursor.GetVertex(k + 1);
      CVector3f end;
      if (!point(endWord, end)) return;
      if (IsBreak(endWord)) {
        continues = false;
      } else if (GridVal::IsPlanarArcCentre(w)) {
        planar(GridVal::Kind(w) == GridVal::kClockwiseCentre, previous, p, end, continues, k);
        continues = true;
      } else {
        vertical(GridVal::Kind(w) == GridVal::kVerticalCentreFlagSet, previous, p, end, continues, k);
        continues = true;
      }
      previous = end;
      ++k;
      continue;
    }
    if (IsBreak(w)) {
      continues = false;
    } else {
      segment(previous, p, continues, k);
      continues = true;
    }
    previous = p;
  }
}

}  // namespace

void SendPolylineSegments(CSegmentProcessor& processor, const CPolylinePointSource& points,
                          const CGridCView& polyline) {
  Walk(
      points, polyline,
      [&](const CVector3f& s, const CVector3f& e, bool c, int) { processor.AddSegment(s, e, c, 0); },
      [&](bool cw, const CVector3f& s, const CVector3f& m, const CVector3f& e, bool c, int) {
        processor.AddArc(cw, s, m, e, c, 0);
      },
      [](bool, const CVector3f&, const CVector3f&, const CVector3f&, bool, int) {});
}

CVector3f CPolylinePointSource::Get(int i) const {
  if (points_) return points_[i];
  if (uvs_) return {static_cast<float>(uvs_[i].x), static_cast<float>(uvs_[i].y), 0.0f};
  return store_.Get(i);
}

void DrawPolyline(CGLDrawContext& context, const CPolylinePointSource& points, const CGridCView& polyline,
                  bool colourByPosition) {
  const auto colour = [&](int position) { return colourByPosition ? position : 0; };
  const bool parameterSpace = points.IsParameterSpace();
  Walk(
      points, polyline,
      [&](const CVector3f& s, const CVector3f& e, bool c, int k) { context.DrawLineSegment(s, e, c, colour(k)); },
      [&](bool cw, const CVector3f& s, const CVector3f& m, const CVector3f& e, bool c, int k) {
        context.DrawArcStrip(cw, s, m, e, c, colour(k));
      },
      [&](bool cw, const CVector3f& s, const CVector3f& m, const CVector3f& e, bool c, int k) {
        // Vertical arcs have no picture in the parameter plane; the walk goes on as if drawn.
        if (!parameterSpace) context.DrawArcStrip3D(cw, ToVector3d(s), ToVector3d(m), ToVector3d(e), c, colour(k));
      });
  context.EndPrimitive();
}

void SpoolPolyline(CVertexSink& sink, const CPolylinePointSource& points, const CGridCView& polyline) {
  const bool parameterSpace = points.IsParameterSpace();
  Walk(
      points, polyline, [&](const CVector3f& s, const CVector3f& e, bool c, int) { sink.DrawEdge(s, e, c, nullptr); },
      [&](bool cw, const CVector3f& s, const CVector3f& m, const CVector3f& e, bool c, int) {
        sink.DrawArcXY(cw, s, m, e, c, nullptr);
      },
      [&](bool cw, const CVector3f& s, const CVector3f& m, const CVector3f& e, bool c, int) {
        if (!parameterSpace) sink.DrawArc3D(cw, ToVector3d(s), ToVector3d(m), ToVector3d(e), c, nullptr);
      });
}

EvaTessSimpleCurve::EvaTessSimpleCurve(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                       int depth)
    : EvaTessBase(database, key, rotation, depth) {
  TakeCurve();
}

EvaTessSimpleCurve::EvaTessSimpleCurve(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                       int transparentDrawType, int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth) {
  TakeCurve();
}

void EvaTessSimpleCurve::TakeCurve() {
  curve_ = dynamic_cast<const CTessSimpleCurve*>(Entity());
  if (!curve_) ThrowAtSourceLocation("evatesscurve", 0, MessageId::EntityWrongTypeInEvaluator);
}

void EvaTessSimpleCurve::DrawGeometry(CGLDrawContext& context, float) {
  if (curve_->polylines.empty()) return;
  DrawPolyline(context, CPolylinePointSource(curve_->points.View()), curve_->polylines.front().View());
}

void EvaTessSimpleCurve::SpoolVertices(CVertexSink& sink) {
  if (curve_->polylines.empty()) return;
  SpoolPolyline(sink, CPolylinePointSource(curve_->points.View()), curve_->polylines.front().View());
}

const CTessPCurve& EvaTessPCurve::PCurve() const { return dynamic_cast<const CTessPCurve&>(Curve()); }

void EvaTessPCurve::DrawGeometry(CGLDrawContext& context, float alpha) {
  const CTessPCurve& curve = PCurve();
  if (curve.polylines.empty()) return;
  const int type = GetDrawType(alpha);
  if (type == DrawType::PCurve3D) {
    DrawPolyline(context, CPolylinePointSource(curve.points.View()), curve.polylines.front().View());
    return;
  }
  if (type == DrawType::ParameterVertices) context.lineStripMode = 2;
  if (!curve.parameterPoints.empty())
    DrawPolyline(context, CPolylinePointSource(curve.parameterPoints), curve.polylines.front().View());
  if (type == DrawType::ParameterVertices) context.lineStripMode = 0;
}

void EvaTessPCurve::SpoolVertices(CVertexSink& sink) {
  const CTessPCurve& curve = PCurve();
  if (curve.polylines.empty()) return;
  if (GetDrawType(1.0f) == DrawType::PCurve3D) {
    SpoolPolyline(sink, CPolylinePointSource(curve.points.View()), curve.polylines.front().View());
  } else {
    SpoolPolyline(sink, CPolylinePointSource(curve.parameterPoints), curve.polylines.front().View());
  }
}

void RegisterTessCurveEvaluators() {
  RegisterTessEvaluatorClass<EvaTessSimpleCurve>(CTessSimpleCurve::kTypeNumber);
  RegisterTessEvaluatorClass<EvaTessPCurve>(CTessPCurve::kTypeNumber);
  // A net is only ever drawn, in the parameter plane.
  RegisterDisplayEvaluator(CTessSimpleNet::kTypeNumber, [](CEntityDatabase* database, const CEntityKey& key,
                                                           int drawType, int transparentDrawType,
                                                           int depth) -> EvaBase* {
    return new EvaTessSimpleNet(database, key, drawType, transparentDrawType, depth);
  });
}
