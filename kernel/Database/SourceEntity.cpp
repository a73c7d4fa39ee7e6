#include "Database/SourceEntity.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {
constexpr std::int32_t kSourceVersion = 2;
constexpr std::int32_t kSourceType = 9014;
}  // namespace

void CSourceEntity::Set(const CString& filePath, const CString& firstText, const CString& secondText, float unitScale) {
  filePath_ = filePath;
  firstText_ = firstText;
  secondText_ = secondText;
  unitScale_ = unitScale;
}

void CSourceEntity::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, kSourceVersion);
  WriteBase(archive);
  archive.WriteString(filePath_).WriteString(firstText_).WriteString(secondText_);
  archive.WriteFloat(unitScale_);
}

void CSourceEntity::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != 1 && version.Value() != kSourceVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadBase(archive);
  archive.ReadString(filePath_);
  if (version.Value() == kSourceVersion) archive.ReadString(firstText_).ReadString(secondText_);
  archive.ReadFloat(unitScale_);
}

CEntityKey CreateSourceEntity(CEntityDatabase* database, const CString& filePath, const CString& firstText,
                              const CString& secondText, float unitScale) {
  CEntityKey key;
  {
    CEntityHolderW<CSourceEntity> source(database, key, kSourceType);
    source->Set(filePath, firstText, secondText, unitScale);
  }
  database->MarkEntityChanged(key);
  return key;
}
