/*
 * Reads and archives the twelve reals in one order, which must stay fixed because the arc's
 * accessors pick them by index.
 */
#include "Formats/VDA/Entities/VDACircularArc.h"

#include "Formats/VDA/VDARecordPtr.h"

bool VDATwelveReals::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  for (double& value : values) value = cursor.ReadReal();
  return true;
}

void VDATwelveReals::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  for (double& value : values) fields.Real(value);
}
