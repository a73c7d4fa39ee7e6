/*
 * Supplies the steps that derived entities share around their own parameter reading: the directory
 * check before it, the record end after it, and a lookup of the sending system through the source
 * entity.
 */
#include "Formats/IGES/Entities/IGESCurveEntity.h"

#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Templates/TypedDtbObjectPtrR.h"

// The structure reference is cleared before the base check runs, and the status digits are checked
// only when that check passes.
bool IGESCurveEntity::CheckDirectoryEntry(CIGESFile& file) {
  SetStructure(CEntityKey());
  if (!IGESBase::CheckDirectoryEntry(file)) return false;
  return CheckDirectoryStatus(file, StatusMask());
}

void IGESCurveEntity::FinishRecord(CIGESRecordPtr& cursor) {
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CorrectFormNumber(0, 0, 0);
}

IGESSendingSystem IGESCurveEntity::FileSendingSystem() const {
  if (!GetDatabase() || GetSourceReference().IsNull()) return {};
  const CEntityHolderR<CSourceEntity> source(GetDatabase(), GetSourceReference(), true);
  return {source->GetFirstText(), source->GetSecondText()};
}

bool IGESCurveEntity::RefuseRecord(const CString& text) const {
  if (CEntityDatabase* database = GetDatabase()) database->LogLine(CInputOutputFile::kError, text);
  return false;
}
