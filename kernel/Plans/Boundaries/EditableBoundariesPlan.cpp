#include "Plans/Boundaries/EditableBoundariesPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

CEditableBoundariesPlan::CEditableBoundariesPlan() : CBoundariesPlan(kTypeNumber) { DeclareRotationParameters(); }

void CEditableBoundariesPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteBoundariesRecord(archive);
}

void CEditableBoundariesPlan::Read(EntityArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  if (version != 1 && version != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadBoundariesRecord(archive);
  if (version == kClassVersion) return;
  const CEntityKey old = GetOutputKey(ParameterId::Boundaries);
  if (old.IsNull()) return;
  CEntityDatabase* database = archive.GetDatabase();
  // The stored output must be a collection that was read: a record naming anything else is corrupt.
  if (!database || database->GetEntityTypeNumber(old) != CollectionType::Boundary)
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CEntityKey replacement;
  if (!database->CreateEntity(CollectionType::EditableBoundary, replacement))
    ThrowAtSourceLocation("Plans\\EditableBoundariesPlan", __LINE__, MessageId::FailedToCreateEntity);
  {
    const CTypedDtbObjectPtrR<CTessBoundaryCollection> from(database, old, true);
    CTypedDtbObjectPtrW<CEditableBoundaryCollection> to(database, replacement, true);
    to->CopyDataFrom(*from.get());
    to->AddAll(from->members);
  }
  SetOutputKey(ParameterId::Boundaries, replacement);
  database->SetAttributesKey(replacement, database->GetAttributesKey(old));
}

bool EvaEditableBoundariesPlan::Execute(CPlanProgress*) {
  StoreToolData();
  return true;
}
