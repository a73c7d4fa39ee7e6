#include "Tessellation/Holes/HoleDisplay.h"

#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Runtime/Exceptions.h"
#include "Runtime/KernelSettings.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/HeldAs.h"
#include "Tessellation/Holes/DatumPoint.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Tessellation/Holes/HoleData.h"

namespace {

using namespace HoleDisplay;

CVector3d Widened(const CVector3f& v) { return {v.x, v.y, v.z}; }

void DrawBody(CGLDrawContext& context, int style, const CVector3d& start, double startRadius, const CVector3d& end,
              double endRadius) {
  context.DrawFrustum(start, end, startRadius, endRadius, 0, kBodyOpacity, style == 2, kSlices, kStacks);
}

// The short segment that marks a hole's axis outside the material.
void DrawAxisStub(CGLDrawContext& context, const CVector3d& from, const CVector3d& axis) {
  context.DrawLineSegment(ToVector3f(from), ToVector3f(from + axis * kAxisStubLength), false, 0);
  context.EndPrimitive();
}

}  // namespace

// ---- datum point

EvaDatumPoint::EvaDatumPoint(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth)
    : EvaTessBase(database, key, rotation, depth), point_(HeldAs<CDatumPoint>(Entity())) {}
EvaDatumPoint::EvaDatumPoint(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                             int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth), point_(HeldAs<CDatumPoint>(Entity())) {}

void EvaDatumPoint::DrawGeometry(CGLDrawContext& context, float) {
  for (const CVector3f& end : {point_->GetXAxisEnd(), point_->GetYAxisEnd(), point_->GetZAxisEnd()})
    context.DrawLineSegment(point_->origin, end, false, 0);
  context.EndPrimitive();
}

void EvaDatumPoint::SpoolVertices(CVertexSink& sink) {
  for (const CVector3f& p : {point_->origin, point_->GetXAxisEnd(), point_->GetYAxisEnd(), point_->GetZAxisEnd()})
    sink.AddVertex(p, nullptr);
}

// ---- drilling data

EvaDrillingData::EvaDrillingData(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                 int depth)
    : EvaTessBase(database, key, rotation, depth), data_(HeldAs<CDrillingData>(Entity())) {}
EvaDrillingData::EvaDrillingData(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                 int transparentDrawType, int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth), data_(HeldAs<CDrillingData>(Entity())) {}

void EvaDrillingData::DrawGeometry(CGLDrawContext& context, float) {
  const int style = KernelSettings::Get().GetDrillingDataRenderStyle();
  context.DrawPointMarker(data_->GetPosition(), kMarkerSize, 0);
  const double radius = data_->GetDiameter() / 2.0;
  if (style != 0 && data_->GetDiameter() > 0.0) {
    const CVector3d position = Widened(data_->GetPosition());
    const CVector3d normal = Widened(data_->GetDirection());
    if (data_->GetDepth() > 0.0) {
      DrawBody(context, style, position, radius, Widened(data_->GetBottom()), data_->GetBottomDiameter() / 2.0);
    } else if (style == 2) {
      float rgba[4];
      context.GetColour(0, rgba);
      rgba[3] = kBodyOpacity;
      context.DrawDisc(position, normal, radius, rgba);
    } else {
      context.DrawCircle(position, normal, radius, 0);
    }
  }
  context.EndPrimitive();
}

void EvaDrillingData::SpoolVertices(CVertexSink& sink) {
  sink.AddVertex(data_->GetPosition(), nullptr);
  sink.AddVertex(data_->GetBottom(), nullptr);
}

// ---- holes

EvaHoleData::EvaHoleData(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth)
    : EvaTessBase(database, key, rotation, depth), hole_(HeldAs<CHoleData>(Entity())) {}
EvaHoleData::EvaHoleData(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                         int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth), hole_(HeldAs<CHoleData>(Entity())) {}

void EvaHoleData::DrawGeometry(CGLDrawContext& context, float) {
  const int style = KernelSettings::Get().GetHolesRenderStyle();
  context.DrawPointMarker(ToVector3f(hole_->GetTopCentre()), kMarkerSize, 0);
  if (style != 0)
    DrawBody(context, style, hole_->GetTopCentre(), hole_->GetDiameter() / 2.0, hole_->GetBottomCentre(),
             hole_->GetBottomDiameter() / 2.0);
  DrawAxisStub(context, hole_->GetTopCentre(), hole_->GetAxis());
}

EvaCompositeHoleData::EvaCompositeHoleData(CEntityDatabase* database, const CEntityKey& key,
                                           const CQuaternion& rotation, int depth)
    : EvaTessBase(database, key, rotation, depth), hole_(HeldAs<CCompositeHoleData>(Entity())) {}
EvaCompositeHoleData::EvaCompositeHoleData(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                           int transparentDrawType, int depth)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth), hole_(HeldAs<CCompositeHoleData>(Entity())) {}

void EvaCompositeHoleData::DrawGeometry(CGLDrawContext& context, float) {
  const int style = KernelSettings::Get().GetHolesRenderStyle();
  if (hole_->GetSectionCount() <= 0) return;
  const CVector3d opening = hole_->GetPoint(0);
  context.DrawPointMarker(ToVector3f(opening), kMarkerSize, 0);
  const CVector3d along = opening - hole_->GetPoint(1);
  const double length = std::sqrt(along.Dot(along));
  DrawAxisStub(context, opening, along / (length == 0.0 ? 1.0 : length));
  if (style == 0) return;
  for (int i = 0; i < hole_->GetSectionCount(); ++i)
    DrawBody(context, style, hole_->GetPoint(2 * i), hole_->GetSectionDiameter(2 * i) / 2.0,
             hole_->GetPoint(2 * i + 1), hole_->GetSectionDiameter(2 * i + 1) / 2.0);
}

// ---- hole collections

EvaHoleDataCollectionBase::EvaHoleDataCollectionBase(CEntityDatabase* database, const CEntityKey& key,
                                                     const CQuaternion& rotation, int depth)
    : EvaTessBaseCollection(database, key, rotation, depth) {}
EvaHoleDataCollectionBase::EvaHoleDataCollectionBase(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                                     int transparentDrawType, int depth)
    : EvaTessBaseCollection(database, key, drawType, transparentDrawType, depth, true) {}

EntityList EvaHoleDataCollectionBase::Members() {
  const CTypedDtbObjectPtrR<CTessCollection> collection(GetDatabase(), GetEntityKey(), true);
  return collection->members;
}

void EvaHoleDataCollectionBase::Draw(CGLDrawContext& context, float alpha, bool render) {
  for (const CEntityKey& member : Members()) {
    EvaBase* made = CreateDisplayEvaluator(GetDatabase(), member, drawType_, transparentDrawType_, 0);
    if (!made) continue;
    std::unique_ptr<EvaBase> owned(made);
    auto* child = dynamic_cast<EvaTessBase*>(made);
    if (!child) ThrowAtSourceLocation("Evaluator\\EvaluatorHolder", 178, MessageId::EntityWrongTypeInEvaluator);
    child->Draw(context, alpha, render);
  }
}

void EvaHoleDataCollectionBase::SpoolVertices(CVertexSink& sink) {
  for (const CEntityKey& member : Members()) SpoolMember(sink, member);
}

void EvaHoleDataCollection::SpoolMember(CVertexSink& sink, CEntityKey member) {
  const CTypedDtbObjectPtrR<CHoleData> hole(GetDatabase(), member, true);
  sink.AddVertex(ToVector3f(hole->GetTopCentre()), nullptr);
  sink.AddVertex(ToVector3f(hole->GetBottomCentre()), nullptr);
}

void EvaCompositeHoleDataCollection::SpoolMember(CVertexSink& sink, CEntityKey member) {
  const CTypedDtbObjectPtrR<CCompositeHoleData> hole(GetDatabase(), member, true);
  sink.AddVertex(ToVector3f(hole->GetFirstPoint()), nullptr);
  sink.AddVertex(ToVector3f(hole->GetLastPoint()), nullptr);
}
