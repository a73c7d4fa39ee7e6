#include "Formats/Common/RecordGeometry.h"

void CRecordGeometry::Write(EntityArchive& archive) const {
  RecordFields fields(archive, true, lists_);
  // The walk only reads the members when writing.
  const_cast<CRecordGeometry*>(this)->Fields(fields);
}

void CRecordGeometry::Read(EntityArchive& archive) {
  RecordFields fields(archive, false, lists_);
  Fields(fields);
}

void CRecordGeometry::Fields(RecordFields& fields) {
  fields.Version();
  fields.GeometryBase(*this);
}
