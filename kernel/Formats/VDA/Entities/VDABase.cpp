/*
 * Gives the entity readers their statement cursor; the pointer cast yields null on a mismatch,
 * which is raised as bad input data.
 */
#include "Formats/VDA/Entities/VDABase.h"

#include "Runtime/Exceptions.h"
#include "Formats/VDA/VDARecordPtr.h"

CVDARecordPtr& CVDABase::Cursor(CTextRecordPtr& record) {
  auto* cursor = dynamic_cast<CVDARecordPtr*>(&record);
  if (!cursor) ThrowAtSourceLocation("VDA Geometry\\VDABase", __LINE__, MessageId::BadInputData);
  return *cursor;
}

void AddKeyTo(EntityList& keys, CEntityKey key) { keys.Add(key); }
