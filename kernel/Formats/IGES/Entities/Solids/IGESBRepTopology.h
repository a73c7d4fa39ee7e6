#pragma once
// The topology of an IGES boundary representation (types 502, 504, 508, 510 and 514): vertex and edge
// lists, loops of edge uses, faces over a surface and shells of faces. They only keep their data; the solid
// object turns the faces into bounded surfaces.

#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"

// What the topology entities share: form 1 and the directory items they do not use cleared.
class IGESBRepTopologyEntity : public IGESCurveEntity {
public:
  using IGESCurveEntity::IGESCurveEntity;
  bool CheckDirectoryEntry(CIGESFile& file) override;

protected:
  void FinishTopologyRecord(CIGESRecordPtr& cursor);
  virtual bool ClearsLevel() const { return false; }
};

class IGESVertexList : public IGESBRepTopologyEntity {
public:
  IGESVertexList() : IGESBRepTopologyEntity(502) {}
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  std::int32_t count = 0;
  std::vector<double> x, y, z;

protected:
  const char* StatusMask() const override { return "??01??**"; }
  bool ClearsLevel() const override { return true; }
  void Fields(RecordFields& fields) override;
};

class IGESEdgeList : public IGESBRepTopologyEntity {
public:
  IGESEdgeList() : IGESBRepTopologyEntity(504) {}
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  std::int32_t count = 0;
  std::vector<CEntityKey> curves, startLists, endLists;
  std::vector<std::int32_t> startIndexes, endIndexes;

protected:
  const char* StatusMask() const override { return "??01??01"; }
  void Fields(RecordFields& fields) override;
};

class IGESLoop : public IGESBRepTopologyEntity {
public:
  IGESLoop() : IGESBRepTopologyEntity(508) {}
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  std::int32_t count = 0;
  std::vector<std::int32_t> types;  // 0 an edge, 1 a vertex
  std::vector<CEntityKey> lists;
  std::vector<std::int32_t> indexes;  // from 1
  std::vector<bool> forward;
  std::vector<std::int32_t> parameterCounts;
  std::vector<std::vector<bool>> isoparametric;
  std::vector<std::vector<CEntityKey>> parameterCurves;

protected:
  const char* StatusMask() const override { return "??01????"; }
  void Fields(RecordFields& fields) override;
};

class IGESFace : public IGESBRepTopologyEntity {
public:
  IGESFace() : IGESBRepTopologyEntity(510) {}
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  CEntityKey surface;
  std::int32_t count = 0;
  bool outerFirst = false;
  std::vector<CEntityKey> loops;

protected:
  const char* StatusMask() const override { return "??01????"; }
  void Fields(RecordFields& fields) override;
};

class IGESShell : public IGESBRepTopologyEntity {
public:
  IGESShell() : IGESBRepTopologyEntity(514) {}
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  std::int32_t count = 0;
  std::vector<CEntityKey> faces;
  std::vector<bool> orientations;

protected:
  const char* StatusMask() const override { return "??01????"; }
  void Fields(RecordFields& fields) override;
};
