#pragma once
// The display evaluators of datum points, drilling data, holes and their collections: markers, axes and
// bodies in the context's current entity colour, with the render styles of the kernel settings (0 no body,
// 1 wires, 2 translucent; any other value as 0).

#include "Tessellation/Evaluators/EvaTessBase.h"

class CCompositeHoleData;
class CDatumPoint;
class CDrillingData;
class CHoleData;

namespace HoleDisplay {
constexpr float kMarkerSize = 0.5f;
constexpr float kBodyOpacity = 0.45f;
constexpr int kSlices = 20;
constexpr int kStacks = 10;
constexpr double kAxisStubLength = 2.0;
}  // namespace HoleDisplay

class EvaDatumPoint : public EvaTessBase {
public:
  EvaDatumPoint(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaDatumPoint(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth);
  // The three axes from the origin.
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  // The origin, then the three axis ends.
  void SpoolVertices(CVertexSink& sink) override;

private:
  const CDatumPoint* point_;
};

class EvaDrillingData : public EvaTessBase {
public:
  EvaDrillingData(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaDrillingData(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth);
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  // The position, then the bottom.
  void SpoolVertices(CVertexSink& sink) override;

private:
  const CDrillingData* data_;
};

// Plain and conical holes: the body narrows to the hole's own bottom diameter.
class EvaHoleData : public EvaTessBase {
public:
  EvaHoleData(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaHoleData(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth);
  void DrawGeometry(CGLDrawContext& context, float alpha) override;

private:
  const CHoleData* hole_;
};

class EvaConicalHoleData : public EvaHoleData {
public:
  using EvaHoleData::EvaHoleData;
};

class EvaCompositeHoleData : public EvaTessBase {
public:
  EvaCompositeHoleData(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaCompositeHoleData(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                       int depth);
  void DrawGeometry(CGLDrawContext& context, float alpha) override;

private:
  const CCompositeHoleData* hole_;
};

// Hole collections draw each member through a display evaluator made for the call and destroyed after it;
// they report two points per member (the top and bottom centres, or a composite's first and last points).
class EvaHoleDataCollectionBase : public EvaTessBaseCollection {
public:
  EvaHoleDataCollectionBase(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaHoleDataCollectionBase(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                            int depth);
  // Selection (render false) draws each member with its name.
  void Draw(CGLDrawContext& context, float alpha, bool render) override;
  void SpoolVertices(CVertexSink& sink) override;

protected:
  virtual void SpoolMember(CVertexSink& sink, CEntityKey member) = 0;
  EntityList Members();
};

class EvaHoleDataCollection : public EvaHoleDataCollectionBase {
public:
  using EvaHoleDataCollectionBase::EvaHoleDataCollectionBase;

protected:
  void SpoolMember(CVertexSink& sink, CEntityKey member) override;
};

class EvaCompositeHoleDataCollection : public EvaHoleDataCollectionBase {
public:
  using EvaHoleDataCollectionBase::EvaHoleDataCollectionBase;

protected:
  void SpoolMember(CVertexSink& sink, CEntityKey member) override;
};

// Drilling data collections draw and report through the collection base.
class EvaDrillingDataCollection : public EvaTessBaseCollection {
public:
  EvaDrillingDataCollection(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth)
      : EvaTessBaseCollection(database, key, rotation, depth) {}
  EvaDrillingDataCollection(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                            int depth)
      : EvaTessBaseCollection(database, key, drawType, transparentDrawType, depth, true) {}
};
