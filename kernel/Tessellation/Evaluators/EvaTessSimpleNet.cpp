#include "Tessellation/Evaluators/EvaTessSimpleNet.h"

EvaTessSimpleNet::EvaTessSimpleNet(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                   int transparentDrawType, int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth),
      net_(dynamic_cast<const CTessSimpleNet*>(Entity())) {}

void EvaTessSimpleNet::DrawGeometry(CGLDrawContext& context, float alpha) {
  if (!net_ || GetDrawType(alpha) != kParameterPlaneDrawType) return;
  for (const auto* lines : {&net_->constantULines, &net_->constantVLines})
    WalkParameterLines(
        net_->parameterPairs, *lines, false,
        [&](const CVector3f& a, const CVector3f& b, bool continues, int tag) {
          context.DrawLineSegment(a, b, continues, tag);
        },
        [&](bool clockwise, const CVector3f& a, const CVector3f& c, const CVector3f& b, bool continues, int tag) {
          context.DrawArcStrip(clockwise, a, c, b, continues, tag);
        },
        [&] { context.EndPrimitive(); });
}

void EvaTessSimpleNet::SpoolVertices(CVertexSink& sink) {
  if (!net_ || GetDrawType(1.0f) != kParameterPlaneDrawType) return;
  for (const auto* lines : {&net_->constantULines, &net_->constantVLines})
    WalkParameterLines(
        net_->parameterPairs, *lines, false,
        [&](const CVector3f& a, const CVector3f& b, bool continues, int) { sink.DrawEdge(a, b, continues, nullptr); },
        [&](bool clockwise, const CVector3f& a, const CVector3f& c, const CVector3f& b, bool continues, int) {
          sink.DrawArcXY(clockwise, a, c, b, continues, nullptr);
        },
        [] {});
}
