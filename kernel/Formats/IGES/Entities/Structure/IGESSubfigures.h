#pragma once
// Subfigures (IGES types 308 and 408): a definition groups entities in a space of its own; an instance places
// that group in the model, scaled by S, moved by (X, Y, Z), then mapped by its own transformation. Every
// instance is expanded once the whole file is read: each entity of its definition is copied with the
// placement in its transformation chain.

#include <vector>

#include "Formats/IGES/Entities/IGESCurveEntity.h"
#include "Runtime/KString.h"

class IGESSubfigureDefinition : public IGESCurveEntity {
public:
  IGESSubfigureDefinition() : IGESCurveEntity(308) {}

  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  std::int32_t depth = 0;
  CString name;
  std::int32_t count = 0;
  std::vector<CEntityKey> entities;

protected:
  void Fields(RecordFields& fields) override;
};

class IGESSingularSubfigureInstance : public IGESCurveEntity {
public:
  IGESSingularSubfigureInstance() : IGESCurveEntity(408) {}

  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  bool CompleteLoad(EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  // The matrix of scale, translation and own chain; none for the identity placement.
  void CreatePlacement();

  CEntityKey definition;
  double x = 0.0, y = 0.0, z = 0.0, scale = 1.0;
  CEntityKey placement;
  EntityList expansion;

protected:
  void Fields(RecordFields& fields) override;
};

// Copies the definition's entities of `instance` into `target`, placed by `outer` (a matrix chain or none).
void ExpandSubfigure(CEntityDatabase* database, EntityList& target, const IGESSingularSubfigureInstance& instance,
                     CEntityKey outer);
// A copy of `entity` whose chain applies its own chain, then `outer`; none for null entities and for types
// that cannot be copied (logged).
CEntityKey CopyEntityForInstance(CEntityDatabase* database, CEntityKey entity, CEntityKey outer);
// Whether the instance's pointer names a subfigure definition (type 308) at all.
bool PlacesADefinition(CEntityDatabase* database, const IGESSingularSubfigureInstance& instance);
// Whether some definition below the instance's reaches itself through the instances it holds, which would
// expand without end.
bool PlacesADefinitionContainingItself(CEntityDatabase* database, const IGESSingularSubfigureInstance& instance);
