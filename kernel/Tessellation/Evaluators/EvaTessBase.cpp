#include "Tessellation/Evaluators/EvaTessBase.h"

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Runtime/Compression/ArchiveCrc.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Drawing/ColourMaterial.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Tessellation/Entities/TessBase.h"

namespace {

// Opens a colour without waiting: one that is being written is skipped (-1).
float OpenColourAlpha(CEntityDatabase* database, CEntityKey key, ArchiveCrc* crc) {
  CTypedDtbObjectPtrR<CColorDefinition> colour(database, key, false);
  if (!colour) return -1.0f;
  if (crc) AddToChecksum(*colour, *crc);
  return ColourAlpha(*colour);
}

bool Contains(const EntityList& list, CEntityKey key) { return list.Contains(key); }

}  // namespace

EntityList AttributeColours(CEntityDatabase* database, CEntityKey key) {
  EntityList keys(false);
  if (database->GetAttributesKey(key).IsNull()) return keys;
  CEntityAttributesHolderR attributes(database, key, true);
  if (attributes) keys.Merge(attributes->GetColours());
  return keys;
}

void EvaTessBase::TakeTypeAndBox() {
  if (Entity()) entityType_ = Entity()->GetTypeNumber();
  if (const auto* geometry = dynamic_cast<const CTessGeometryBase*>(Entity()))
    box_ = rotation_.IsIdentity() ? geometry->box : rotation_.RotateBox(geometry->box);
}

EvaTessBase::EvaTessBase(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth)
    : EvaBase(database, key, depth), rotation_(rotation), database_(database), key_(key) {
  TakeTypeAndBox();
}

EvaTessBase::EvaTessBase(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                         int depth)
    : EvaBase(database, key, depth),
      drawType_(drawType),
      transparentDrawType_(transparentDrawType),
      database_(database),
      key_(key) {
  TakeTypeAndBox();
  if (dynamic_cast<const CTessBase*>(Entity())) {
    const EntityList colours = AttributeColours(database, key_);
    for (int i = 0; i < colours.GetCount(); ++i) {
      const float alpha = OpenColourAlpha(database, colours[i], nullptr);
      if (alpha >= 0.0f && alpha != 1.0f) transparent_ = true;
    }
  }
}

void EvaTessBase::ReacquireEntity() {
  if (!Entity()) Assign(database_, key_, true);
}

bool EvaTessBase::SetZOffset(float) { return false; }

bool EvaTessBase::SetDrawTypes(int drawType, int transparentDrawType) {
  if (drawType == drawType_ && transparentDrawType == transparentDrawType_) return false;
  drawType_ = drawType;
  transparentDrawType_ = transparentDrawType;
  return true;
}

bool EvaTessBase::SetAnimating(bool on) {
  if (animating_ == on) return false;
  animating_ = on;
  return true;
}

void EvaTessBase::SpoolVertices(CVertexSink&) {}

void EvaTessBase::Draw(CGLDrawContext& context, float alpha, bool render) { DrawSelf(context, alpha, render); }

void EvaTessBase::DrawSelf(CGLDrawContext& context, float alpha, bool render) {
  if (!render) {
    context.ClearEntityKeys();
    context.PushName(key_.Value());
  } else {
    context.SetShadeModel(GetDrawType(alpha));
    if (!overrideColourKey_.IsNull()) {
      context.SetEntityKey(overrideColourKey_);
    } else {
      context.AddEntityKeys(AttributeColours(database_, key_));
    }
  }
  DrawGeometry(context, alpha);
  if (!render) context.PopName();
}

bool EvaTessBase::SetOverrideColour(CEntityKey colourKey) {
  if (colourKey == overrideColourKey_) return false;
  overrideColourKey_ = colourKey;
  if (!colourKey.IsNull()) {
    const float alpha = OpenColourAlpha(database_, colourKey, nullptr);
    overrideTransparent_ = alpha >= 0.0f && alpha != 1.0f;
  }
  return true;
}

bool EvaTessBase::IsDrawnTransparent() const {
  return overrideColourKey_.IsNull() ? transparent_ : overrideTransparent_;
}

EvaTessBaseCollection::EvaTessBaseCollection(CEntityDatabase* database, const CEntityKey& key,
                                             const CQuaternion& rotation, int depth)
    : EvaTessBase(database, key, rotation, depth) {}

EvaTessBaseCollection::EvaTessBaseCollection(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                             int transparentDrawType, int depth, bool releaseEntity)
    : EvaTessBase(database, key, drawType, transparentDrawType, depth) {
  cullByBox_ = !DrawType::IsParameterSpace(drawType);
  if (releaseEntity) ReleaseEntity();
}

bool EvaTessBaseCollection::SetZOffset(float z) {
  if (z == zOffset_) return false;
  zOffset_ = z;
  return true;
}

bool EvaTessBaseCollection::SetDrawTypes(int drawType, int transparentDrawType) {
  const bool changed = EvaTessBase::SetDrawTypes(drawType, transparentDrawType);
  cullByBox_ = !DrawType::IsParameterSpace(drawType);
  if (children_.empty()) return changed;
  bool allChildren = true;
  for (const auto& child : children_) allChildren = child->SetDrawTypes(drawType, transparentDrawType) && allChildren;
  return changed && allChildren;
}

void EvaTessBaseCollection::Draw(CGLDrawContext& context, float alpha, bool render) {
  DrawChildren(context, alpha, render, 0, 2);
}

void EvaTessBaseCollection::SetRotationAngles(double a, double b, double c) {
  if (a == rotationA_ && b == rotationB_ && c == rotationC_) return;
  rotationA_ = a;
  rotationB_ = b;
  rotationC_ = c;
}

void EvaTessBaseCollection::AddChild(const EvaluatorHolder<EvaTessBase>& child, const EntityList& colourKeys) {
  childrenBox_.AddBox(*child->GetBox());
  children_.push_back(child);
  childColourKeys_.push_back(colourKeys);
  ++childCount_;
}

void EvaTessBaseCollection::UpdateChildren(bool releaseEntity) {
  ReacquireEntity();
  const auto* collection = dynamic_cast<const CTessCollection*>(Entity());
  if (!collection) return;
  const EntityList& members = collection->members;
  // Members without an evaluator class are passed over but counted, so they are not tried again.
  while (childCount_ + skippedMembers_ < members.GetCount()) {
    const CEntityKey member = members[childCount_ + skippedMembers_];
    EvaBase* made = CreateDisplayEvaluator(GetDatabase(), member, drawType_, transparentDrawType_, 0);
    if (!made) {
      ++skippedMembers_;
      continue;
    }
    EvaluatorHolder<EvaTessBase> child;
    child.Assign(made);
    AddChild(child, AttributeColours(GetDatabase(), member));
  }
  EntityList merged(false);
  for (const EntityList& keys : childColourKeys_) merged.Merge(keys);
  merged.Merge(AttributeColours(GetDatabase(), GetEntityKey()));
  if (releaseEntity) ReleaseEntity();

  anyTransparent_ = false;
  ArchiveCrc crc;
  crc.Reset();
  for (int i = 0; i < merged.GetCount(); ++i) {
    const float alpha = OpenColourAlpha(GetDatabase(), merged[i], &crc);
    if (alpha >= 0.0f && alpha != 1.0f) anyTransparent_ = true;
  }
  const std::int32_t types[2] = {drawType_, transparentDrawType_};
  crc.Update(types, sizeof types);
  colourSignature_ = crc.Value();
  ApplyOverrideColour();
}

void EvaTessBaseCollection::ApplyOverrideColour() {
  for (const auto& child : children_)
    child->SetOverrideColour(Contains(overrideMembers, child->GetEntityKey()) ? OverrideColourKey() : CEntityKey());
  if (overrideMembers.IsEmpty()) return;
  if (OverrideColourKey().IsNull()) TypedReferenceError::ReadNullKey();
  const float alpha = OpenColourAlpha(GetDatabase(), OverrideColourKey(), nullptr);
  if (alpha >= 0.0f && alpha != 1.0f) anyTransparent_ = true;
}

void EvaTessBaseCollection::BeginDrawingChildren(CGLDrawContext& context, int resume, int pass) {
  if (!context.IsSelectionMode() && pass != 1) UpdateChildren(true);
  if (resume == 0 || childCount_ == nextToDraw_) nextToDraw_ = 0;
  context.SetRotation(static_cast<float>(rotationA_), static_cast<float>(rotationB_), static_cast<float>(rotationC_));
  context.SetZOffset(zOffset_);
}

int EvaTessBaseCollection::DrawChildrenFrom(int resume, int pass,
                                            const std::function<bool(const EvaTessBase&)>& visible,
                                            const std::function<void(EvaTessBase&)>& draw) {
  int left = 0;
  for (int i = nextToDraw_; i < childCount_; ++i) {
    EvaTessBase& child = *children_[static_cast<std::size_t>(i)];
    if (resume == 2 && !Contains(overrideMembers, child.GetEntityKey()) && !Contains(extraMembers, child.GetEntityKey()))
      continue;
    if (!visible(child)) continue;
    if (pass != 0 && pass != 1 && pass != 2) continue;
    if ((pass == 0 && child.IsDrawnTransparent()) || (pass == 1 && !child.IsDrawnTransparent())) {
      ++left;
      continue;
    }
    draw(child);
  }
  nextToDraw_ = childCount_;
  return left;
}

int EvaTessBaseCollection::DrawChildren(CGLDrawContext& context, float alpha, bool render, int resume, int pass) {
  BeginDrawingChildren(context, resume, pass);
  if (cullByBox_ && !context.IsBoxVisible(childrenBox_)) return 0;
  return DrawChildrenFrom(
      resume, pass, [&](const EvaTessBase& child) { return !cullByBox_ || context.IsBoxVisible(*child.GetBox()); },
      [&](EvaTessBase& child) { child.DrawSelf(context, alpha, render); });
}

void EvaTessBaseCollection::SpoolAllChildren(CVertexSink& sink) {
  sink.SetRotation(static_cast<float>(rotationA_), static_cast<float>(rotationB_), static_cast<float>(rotationC_));
  sink.zOffset = zOffset_;
  for (const auto& child : children_) child->SpoolVertices(sink);
}

void EvaTessBaseCollection::SpoolVisibleChildren(CVertexSink& sink) {
  sink.SetRotation(static_cast<float>(rotationA_), static_cast<float>(rotationB_), static_cast<float>(rotationC_));
  sink.zOffset = zOffset_;
  if (!sink.IsBoxInRange(childrenBox_)) return;
  for (const auto& child : children_)
    if (sink.IsBoxInRange(*child->GetBox())) child->SpoolVertices(sink);
}
