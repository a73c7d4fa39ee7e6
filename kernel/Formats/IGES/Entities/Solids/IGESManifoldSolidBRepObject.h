#pragma once
// A manifold solid B-rep object (IGES type 186): an outer shell and void shells. Once the file is read, each
// face of its shells becomes a bounded surface whose boundaries are curves on the face's surface, chained
// from the loop's edges as composite curves.

#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESFace;

class IGESManifoldSolidBRepObject : public IGESCurveEntity {
public:
  IGESManifoldSolidBRepObject() : IGESCurveEntity(186) {}

  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  bool CompleteLoad(EntityList& created) override;

  CEntityKey shell;
  bool shellForward = true;
  std::int32_t voidCount = 0;
  std::vector<CEntityKey> voids;
  std::vector<bool> voidForward;
  EntityList builtSurfaces;

protected:
  const char* StatusMask() const override { return "????????"; }
  void Fields(RecordFields& fields) override;

private:
  CEntityKey ReadShellPointer(CIGESRecordPtr& cursor, bool fixPointers);
  // A composite of the curves; code 2 reverses a curve.
  CEntityKey MakeCompositeCurve(const std::vector<CEntityKey>& curves, const std::vector<int>* codes);
  // False, nothing made, when an edge use names an edge outside its edge list.
  // True when `key` is an entity of `type`; else warns, naming the referring record, and the face is left out.
  bool TopologyOfType(CEntityKey key, std::int32_t type, std::int32_t record);
  bool FaceEdgesInRange(const IGESFace& face);
  void BuildBoundedSurface(CEntityKey faceKey, EntityList& created);
};
