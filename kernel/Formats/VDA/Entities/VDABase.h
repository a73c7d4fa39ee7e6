#pragma once
// The base of every VDA-FS geometry entity: its record is version 1 and the geometry base part, and each class
// adds its own version and fields (Formats/Common/RecordGeometry.h).

#include <cstdint>

#include "Database/Lists.h"
#include "Formats/Common/RecordGeometry.h"

class CVDARecordPtr;

class CVDABase : public CRecordGeometry {
public:
  explicit CVDABase(std::int32_t typeNumber) : CRecordGeometry(typeNumber) {}
  ~CVDABase() override = default;

  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override = 0;

protected:
  // The statement cursor the reader hands over; any other record is bad input.
  static CVDARecordPtr& Cursor(CTextRecordPtr& record);
};

// Inserted at its sorted place (once) into a sorted list, appended to any other.
void AddKeyTo(EntityList& keys, CEntityKey key);
