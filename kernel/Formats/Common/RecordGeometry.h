#pragma once
// A CAD geometry entity of an outside format whose archive record is one field walk: writing and reading both
// run the class's Fields, so each record's fields are listed once. A class whose record the walk cannot
// express overrides Write and Read instead.

#include <cstdint>

#include "Database/GeometryBase.h"
#include "Formats/Common/RecordFields.h"

class CRecordGeometry : public CGeometryBase {
public:
  explicit CRecordGeometry(std::int32_t typeNumber, RecordLists lists = RecordLists::Sized)
      : CGeometryBase(typeNumber), lists_(lists) {}
  ~CRecordGeometry() override = default;

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

protected:
  // The whole record of the class: its version, its base's record, then its own fields. Here: the version
  // and the geometry base part.
  virtual void Fields(RecordFields& fields);

private:
  RecordLists lists_;
};
