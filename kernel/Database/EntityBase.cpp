#include "Database/EntityBase.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"

namespace {
constexpr int kInputVDARecordLine = 52;
}  // namespace

CEntityAccess* CEntityBase::OwningAccess() const { return GetDatabase(); }

bool CEntityBase::InputVDARecord(CTextRecordPtr&, EntityList&) {
  if (CEntityDatabase* database = GetDatabase())
    database->LogLine(LogSeverity::Error, LoadResourceString(MessageId::NotAVdaRecord));
  ThrowAtSourceLocation("Database\\EntityBase", kInputVDARecordLine, MessageId::BadInputData);
}

void CEntityBase::AddDependents(EntityList&) const {}

void CEntityBase::Write(EntityArchive& archive) const { WriteBase(archive); }

void CEntityBase::Read(EntityArchive& archive) { ReadBase(archive); }

void CEntityBase::ConvertFrom(EntityArchive&, std::int32_t) { ThrowArchiveException(MessageId::NoConversionRoutine); }

int CEntityBase::GetTypeIndex() const { return GetEntityTypeIndex(typeNumber_); }

void CEntityBase::WriteBase(EntityArchive& archive) const { WriteEntityKey(archive, EntityBaseVersion::Current); }

void CEntityBase::ReadBase(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  switch (version.Value()) {
    case EntityBaseVersion::Deprecated:
      ThrowDeprecatedEntity();
    case EntityBaseVersion::WithAttributes: {
      archive.ReadBool();
      CEntityKey attributes, dropped;
      archive.ReadEntityReference(attributes);
      archive.ReadEntityReference(dropped);
      CEntityDatabase* database = archive.GetDatabase() ? archive.GetDatabase() : GetDatabase();
      if (!attributes.IsNull() && database) database->SetAttributesKey(Key(), attributes);
      return;
    }
    case EntityBaseVersion::Current:
      return;
    default:
      ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
}
