#pragma once
// A CAD geometry entity of an outside format whose archive record is one field walk: writing and reading both
// run the class's Fields, so each record's fields are listed once.

#include <cstdint>

#include "Database/GeometryBase.h"
#include "Formats/Common/RecordFields.h"

class CRecordGeometry : public CGeometryBase {
public:
  explicit CRecordGeometry(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}
  ~CRecordGeometry() override = default;

  void Write(EntityArchive& archive) const final;
  void Read(EntityArchive& archive) final;

protected:
  // The whole record of the class: its version, its base's record, then its own fields. Here: the version
  // and the geometry base part.
  virtual void Fields(RecordFields& fields);
};
