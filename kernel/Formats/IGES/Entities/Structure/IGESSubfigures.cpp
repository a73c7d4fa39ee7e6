#include "Formats/IGES/Entities/Structure/IGESSubfigures.h"

#include <algorithm>
#include <set>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/Structure/IGESEntityCopy.h"
#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kCopyableTypes[] = {100, 102, 104, 106, 108, 110, 112, 116, 122,
                                           124, 126, 128, 142, 143, 144, 186};

bool IsCopyable(std::int32_t type) {
  return std::find(std::begin(kCopyableTypes), std::end(kCopyableTypes), type) != std::end(kCopyableTypes);
}

// The definitions that the instances among `definition`'s entities place; `self`, the instance being
// completed and so already open, is read in place.
std::vector<CEntityKey> NestedDefinitions(CEntityDatabase* database, CEntityKey definition,
                                          const IGESSingularSubfigureInstance& self) {
  std::vector<CEntityKey> nested;
  const CEntityHolderR<IGESSubfigureDefinition> held(database, definition, true);
  for (CEntityKey key : held->entities) {
    if (key.IsNull() || database->GetEntityTypeNumber(key) != 408) continue;
    CEntityKey placed;
    if (key == self.Key()) {
      placed = self.definition;
    } else {
      const CEntityHolderR<IGESSingularSubfigureInstance> instance(database, key, true);
      placed = instance->definition;
    }
    if (!placed.IsNull() && database->GetEntityTypeNumber(placed) == 308) nested.push_back(placed);
  }
  return nested;
}

bool Reaches(CEntityDatabase* database, CEntityKey from, CEntityKey target, const IGESSingularSubfigureInstance& self,
             std::set<CEntityKey>& visited) {
  for (CEntityKey next : NestedDefinitions(database, from, self)) {
    if (next == target) return true;
    if (visited.insert(next).second && Reaches(database, next, target, self, visited)) return true;
  }
  return false;
}

}  // namespace

// Definition.

void IGESSubfigureDefinition::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Int(depth);
  fields.Text(name);
  fields.Int(count);
  fields.Keys(entities);
}

bool IGESSubfigureDefinition::CheckDirectoryEntry(CIGESFile& file) {
  SetStructure(CEntityKey());
  SetView(CEntityKey());
  if (!IGESBase::CheckDirectoryEntry(file)) return false;
  return CheckDirectoryStatus(file, "**??02??");
}

bool IGESSubfigureDefinition::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  depth = cursor.ReadInteger();
  name = cursor.ReadString();
  count = cursor.ReadCount(2);
  entities.clear();
  for (std::int32_t i = 0; i < count; ++i) entities.push_back(cursor.ReadPointer());
  FinishRecord(cursor);
  return true;
}

void IGESSubfigureDefinition::AddDependents(EntityList& keys) const {
  for (CEntityKey key : entities) keys.Add(key);
}

// Instance.

void IGESSingularSubfigureInstance::Fields(RecordFields& fields) {
  const std::int32_t version = fields.Version(2, {1, 2});
  IGESBase::Fields(fields);
  fields.Ref(definition);
  for (double* value : {&x, &y, &z, &scale}) fields.Real(*value);
  if (version == 1) {
    // The first records kept no placement: it is made again, also for the identity.
    expansion = EntityList(false);
    EntityArchive& archive = fields.Archive();
    CEntityDatabase* database = archive.GetDatabase() ? archive.GetDatabase() : GetDatabase();
    if (database)
      placement = FindOrCreateTransformationMatrix(database, *this, {scale, 0, 0, x, 0, scale, 0, y, 0, 0, scale, z},
                                                   scale * scale * scale, GetTransformation());
    return;
  }
  fields.Ref(placement);
  fields.KeyList(expansion);
}

bool IGESSingularSubfigureInstance::CheckDirectoryEntry(CIGESFile& file) {
  SetStructure(CEntityKey());
  if (!IGESBase::CheckDirectoryEntry(file)) return false;
  return CheckDirectoryStatus(file, "????????");
}

bool IGESSingularSubfigureInstance::ReadParameters(CIGESRecordPtr& cursor, EntityList& created) {
  definition = cursor.ReadPointer();
  x = cursor.ReadReal();
  y = cursor.ReadReal();
  z = cursor.ReadReal();
  // An empty or missing scale keeps its default.
  scale = 1.0;
  if (cursor.AtParameterDelimiter())
    cursor.StepOverParameterDelimiter();
  else if (!cursor.AtRecordDelimiter() && !cursor.AtEnd())
    scale = cursor.ReadReal();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CreatePlacement();
  if (!placement.IsNull()) created.Add(placement);
  return true;
}

void IGESSingularSubfigureInstance::CreatePlacement() {
  CorrectFormNumber(0, 0, 0);
  placement = CEntityKey();
  if (x == 0.0 && y == 0.0 && z == 0.0 && scale == 1.0 && GetTransformation().IsNull()) return;
  placement = FindOrCreateTransformationMatrix(GetDatabase(), *this, {scale, 0, 0, x, 0, scale, 0, y, 0, 0, scale, z},
                                               scale * scale * scale, GetTransformation());
}

bool IGESSingularSubfigureInstance::CompleteLoad(EntityList& created) {
  IGESBase::CompleteLoad(created);
  CEntityDatabase* database = GetDatabase();
  expansion = EntityList(false);
  if (!PlacesADefinition(database, *this)) {
    database->LogLine(CInputOutputFile::kWarning,
                      FormatResourceString(MessageId::InstanceOfNoDefinition, GetDirectorySequenceNumber()));
    return true;
  }
  if (PlacesADefinitionContainingItself(database, *this)) {
    database->LogLine(CInputOutputFile::kWarning,
                      FormatResourceString(MessageId::InstanceOfItself, GetDirectorySequenceNumber()));
    return true;
  }
  ExpandSubfigure(database, expansion, *this, placement);
  for (CEntityKey key : expansion) created.Add(key);
  return true;
}

void IGESSingularSubfigureInstance::AddDependents(EntityList& keys) const { keys.Add(definition); }

bool PlacesADefinition(CEntityDatabase* database, const IGESSingularSubfigureInstance& instance) {
  return !instance.definition.IsNull() && database->GetEntityTypeNumber(instance.definition) == 308;
}

bool PlacesADefinitionContainingItself(CEntityDatabase* database, const IGESSingularSubfigureInstance& instance) {
  const CEntityKey definition = instance.definition;
  if (definition.IsNull() || database->GetEntityTypeNumber(definition) != 308) return false;
  std::set<CEntityKey> reached;
  // A cycle anywhere below the definition expands without end too, not only one through the definition.
  std::vector<CEntityKey> pending = {definition};
  while (!pending.empty()) {
    const CEntityKey next = pending.back();
    pending.pop_back();
    if (!reached.insert(next).second) continue;
    std::set<CEntityKey> seen;
    if (Reaches(database, next, next, instance, seen)) return true;
    for (CEntityKey nested : NestedDefinitions(database, next, instance)) pending.push_back(nested);
  }
  return false;
}

void ExpandSubfigure(CEntityDatabase* database, EntityList& target, const IGESSingularSubfigureInstance& instance,
                     CEntityKey outer) {
  // A nested instance naming no definition says so when it completes itself; here it adds nothing.
  if (!PlacesADefinition(database, instance)) return;
  const CEntityHolderR<IGESSubfigureDefinition> held(database, instance.definition, true);
  const CEntityKey placed = CopyTransformationChain(database, instance.definition, outer);
  for (CEntityKey key : held->entities) {
    if (key.IsNull()) continue;
    const CEntityHolderR<IGESBase> entity(database, key, true);
    if (const auto* nested = dynamic_cast<const IGESSingularSubfigureInstance*>(entity.get())) {
      CEntityKey nestedOuter = placed;
      if (!nested->placement.IsNull()) {
        IGESTransformationMatrix::Values values;
        double determinant = 0.0;
        {
          const CEntityHolderR<IGESTransformationMatrix> matrix(database, nested->placement, true);
          values = matrix->GetValues();
          determinant = matrix->GetDeterminant();
        }
        nestedOuter = FindOrCreateTransformationMatrix(database, nested->placement, values, determinant,
                                                       CopyTransformationChain(database, nested->placement, placed));
      }
      ExpandSubfigure(database, target, *nested, nestedOuter);
      continue;
    }
    const CEntityKey copy = CopyEntityForInstance(database, key, placed);
    if (!copy.IsNull()) target.Add(copy);
  }
}

CEntityKey CopyEntityForInstance(CEntityDatabase* database, CEntityKey entity, CEntityKey outer) {
  const std::int32_t type = database->GetEntityTypeNumber(entity);
  if (type == 0) return {};
  if (!IsCopyable(type)) {
    std::int32_t record = 0;
    {
      const CEntityHolderR<IGESBase> original(database, entity, true);
      record = original->GetDirectorySequenceNumber();
    }
    database->LogLine(CInputOutputFile::kError,
                      FormatResourceString(MessageId::UnsupportedInstance, record) + u" : " + GetEntityTypeName(type));
    return {};
  }
  const CEntityKey copy = CopyIGESEntity(database, entity);
  const CEntityKey chain = CopyTransformationChain(database, entity, outer);
  CEntityHolderW<IGESBase> written(database, copy, true);
  written->SetTransformation(chain);
  return copy;
}
