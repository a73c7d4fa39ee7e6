/*
 * Clears the structure key before the base directory check, applies the status mask only when that
 * check passes, and ends parameter reading in a fixed order.
 */
#include "IGESGeometry/IGESCurveEntity.h"

#include "IGES/IGESFile.h"
#include "IGES/IGESRecordPtr.h"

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
