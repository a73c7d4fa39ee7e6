#pragma once
// The base of every evaluator of tessellated entities and of their collections: the held entity, its box
// (rotated in the machining form), the draw types and colours of the display form, and for collections one
// child evaluator per member, drawn in opaque and transparent passes.

#include <cstdint>
#include <functional>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Box3f.h"
#include "Geometry/Quaternion.h"
#include "Evaluator/EvaBase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Tessellation/Drawing/DrawContext.h"
#include "Tessellation/Drawing/SegmentProcessor.h"

class CEntityDatabase;

// The colour keys of an entity's attributes; empty when it has none.
EntityList AttributeColours(CEntityDatabase* database, CEntityKey key);

class EvaTessBase : public EvaBase {
public:
  // Machining form: geometry only, rotated.
  EvaTessBase(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  // Display form: identity rotation, draw types and the transparency of the entity's colours.
  EvaTessBase(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth);
  ~EvaTessBase() override = default;

  virtual bool SetZOffset(float z);
  virtual double GetZOffset() const { return 0.0; }
  virtual bool SetDrawTypes(int drawType, int transparentDrawType);
  virtual int GetDrawType(float alpha) const { return alpha != 1.0f ? transparentDrawType_ : drawType_; }
  virtual bool SetAnimating(bool on);
  virtual void Draw(CGLDrawContext& context, float alpha, bool render);
  virtual void DrawGeometry(CGLDrawContext& context, float alpha) = 0;
  virtual void SpoolVertices(CVertexSink& sink);
  virtual int GetChildCount() const { return 1; }
  virtual const CBox3f* GetBox() const { return &box_; }
  virtual bool HasToolData() const { return true; }

  // The single-evaluator drawing: colours or selection name, then the geometry.
  void DrawSelf(CGLDrawContext& context, float alpha, bool render);
  bool SetOverrideColour(CEntityKey colourKey);
  bool IsDrawnTransparent() const;

  CEntityDatabase* GetDatabase() const { return database_; }
  CEntityKey GetEntityKey() const { return key_; }
  std::int32_t GetEntityType() const { return entityType_; }
  const CQuaternion& Rotation() const { return rotation_; }
  bool IsTransparent() const { return transparent_; }
  bool IsAnimating() const { return animating_; }
  CEntityKey OverrideColourKey() const { return overrideColourKey_; }

protected:
  void ReleaseEntity() { Release(); }
  // Opens the entity again after a release, waiting for access.
  void ReacquireEntity();

  CQuaternion rotation_;
  CBox3f box_;
  bool transparent_ = false;
  bool overrideTransparent_ = false;
  int drawType_ = DrawType::None;
  int transparentDrawType_ = DrawType::None;
  bool animating_ = false;

private:
  void TakeTypeAndBox();

  CEntityDatabase* database_;
  CEntityKey key_;
  std::int32_t entityType_ = 0;
  CEntityKey overrideColourKey_;
};

class EvaTessBaseCollection : public EvaTessBase {
public:
  EvaTessBaseCollection(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaTessBaseCollection(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                        int depth, bool releaseEntity);
  ~EvaTessBaseCollection() override = default;

  bool SetZOffset(float z) override;
  double GetZOffset() const override { return zOffset_; }
  bool SetDrawTypes(int drawType, int transparentDrawType) override;
  void Draw(CGLDrawContext& context, float alpha, bool render) override;
  void DrawGeometry(CGLDrawContext&, float) override {}
  void SpoolVertices(CVertexSink&) override {}
  int GetChildCount() const override { return childCount_; }
  const CBox3f* GetBox() const override { return &childrenBox_; }

  virtual void UpdateChildren(bool releaseEntity);
  // Pass 0 opaque, 1 transparent, 2 all; resume 0 redraws everything, 1 and 2 only children not drawn yet
  // (2 only the override and extra members). Returns the children left for the other pass.
  virtual int DrawChildren(CGLDrawContext& context, float alpha, bool render, int resume, int pass);
  int DrawOpaqueChildren(CGLDrawContext& c, float alpha, bool render, int resume) { return DrawChildren(c, alpha, render, resume, 0); }
  int DrawTransparentChildren(CGLDrawContext& c, float alpha, bool render, int resume) { return DrawChildren(c, alpha, render, resume, 1); }
  virtual void SpoolVisibleChildren(CVertexSink& sink);
  virtual void SpoolAllChildren(CVertexSink& sink);
  // The drawing collections hand their curves or surface edges to a segment processor; others send nothing.
  virtual void SpoolSegments(CSegmentProcessor&) {}

  void SetRotationAngles(double a, double b, double c);
  void ApplyOverrideColour();
  std::uint32_t ColourSignature() const { return colourSignature_; }
  bool AnyTransparent() const { return anyTransparent_; }
  EvaTessBase* Child(int i) const { return children_.at(static_cast<std::size_t>(i)).get(); }

  EntityList overrideMembers{false};
  EntityList extraMembers{false};
  CEntityKey quadricPlanKey;

protected:
  // The first steps of every child drawing: children brought up to date (not while selecting, nor in the
  // transparent pass), the resume point, and the collection's rotation and z offset given to the context.
  void BeginDrawingChildren(CGLDrawContext& context, int resume, int pass);
  // Draws the children from the resume point by the pass rules, skipping those `visible` refuses; returns the
  // children left for the other pass.
  int DrawChildrenFrom(int resume, int pass, const std::function<bool(const EvaTessBase&)>& visible,
                       const std::function<void(EvaTessBase&)>& draw);
  void AddChild(const EvaluatorHolder<EvaTessBase>& child, const EntityList& colourKeys);
  const std::vector<EvaluatorHolder<EvaTessBase>>& Children() const { return children_; }

  CBox3f childrenBox_;
  float zOffset_ = 0.0f;
  double rotationA_ = 0.0, rotationB_ = 0.0, rotationC_ = 0.0;
  bool cullByBox_ = true;

private:
  std::vector<EvaluatorHolder<EvaTessBase>> children_;
  std::vector<EntityList> childColourKeys_;
  std::uint32_t colourSignature_ = 0;
  int childCount_ = 0;
  int skippedMembers_ = 0;  // members without a display evaluator
  int nextToDraw_ = 0;
  bool anyTransparent_ = false;
};
