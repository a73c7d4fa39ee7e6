#include "Formats/IGES/Entities/Structure/IGESNull.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityTypeTable.h"
#include "Formats/IGES/IGESFile.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {
constexpr std::int32_t kNullVersion = 1;
constexpr std::int32_t kGeometryRecordOfOlderArchives = 3;
}

void IGESNull::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, kNullVersion);
  IGESBase::Write(archive);
  archive.WriteInt(representedType_);
}

void IGESNull::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kNullVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  // Archives made before the entity base existed hold the geometry record (its version 3) here.
  const std::int32_t next = archive.ReadInt();
  if (next == kGeometryRecordOfOlderArchives)
    CGeometryBase::ReadAfterVersion(archive, next);
  else
    IGESBase::ReadAfterVersion(archive, next);
  archive.ReadInt(representedType_);
}

bool IGESNull::CheckDirectoryEntry(CIGESFile& file) {
  SetStructure(CEntityKey());
  SetLineFontDefinition(CEntityKey());
  SetView(CEntityKey());
  SetTransformation(CEntityKey());
  SetLabelDisplay(CEntityKey());
  SetFormNumber(0);
  if (GetDatabase()) {
    CEntityAttributesHolderW attributes(*this, true);
    attributes->SetLevel(0);
    attributes->SetLineWeight(0);
  }
  if (!IGESBase::CheckDirectoryEntry(file)) return false;
  return CheckDirectoryStatus(file, "????????");
}

bool IGESNull::ReadParameters(CIGESRecordPtr&, EntityList&) {
  if (!GetDatabase()) return true;
  CEntityAttributesHolderW attributes(*this, true);
  CString name = attributes->GetName();
  name += FormatResourceString(MessageId::TypeSuffix, GetEntityTypeName(representedType_));
  attributes->SetName(name);
  return true;
}
