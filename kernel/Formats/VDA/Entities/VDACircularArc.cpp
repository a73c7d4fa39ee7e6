#include "Formats/VDA/Entities/VDACircularArc.h"

#include "Database/Archive/EntityArchive.h"
#include "Formats/VDA/VDARecordPtr.h"

bool VDATwelveReals::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  for (double& value : values) value = cursor.ReadReal();
  return true;
}

void VDATwelveReals::Write(EntityArchive& archive) const {
  WriteHead(archive);
  for (const double value : values) archive.WriteDouble(value);
}

void VDATwelveReals::Read(EntityArchive& archive) {
  ReadHead(archive);
  for (double& value : values) archive.ReadDouble(value);
}
