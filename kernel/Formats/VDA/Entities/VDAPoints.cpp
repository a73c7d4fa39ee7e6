/*
 * Reads the point statements by taking their reals in order from the record cursor, and hands the
 * same members to a RecordFields visitor. The two sequences begin with a count and keep each
 * coordinate in a list of its own, so one index across the lists gives one point.
 */
#include "Formats/VDA/Entities/VDAPoints.h"

#include "Formats/VDA/VDARecordPtr.h"

bool VDAPoint::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  x = cursor.ReadReal();
  y = cursor.ReadReal();
  z = cursor.ReadReal();
  return true;
}

void VDAPoint::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Real(x);
  fields.Real(y);
  fields.Real(z);
}

bool VDAPointSequence::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  // The 3 is the number of values one point takes.
  count = cursor.ReadCount(3);
  for (auto* list : {&x, &y, &z}) list->reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    // The values come point by point: 1 2 3 4 5 6 with a count of 2 gives x = {1, 4}, y = {2, 5}
    // and z = {3, 6}.
    x.push_back(cursor.ReadReal());
    y.push_back(cursor.ReadReal());
    z.push_back(cursor.ReadReal());
  }
  return true;
}

void VDAPointSequence::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(count);
  fields.Reals(x);
  fields.Reals(y);
  fields.Reals(z);
}

bool VDAPointVectorSequence::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  count = cursor.ReadCount(6);
  for (auto* list : {&x, &y, &z, &dx, &dy, &dz}) list->reserve(static_cast<std::size_t>(count));
  // The order of the lists in the inner loop is the order of the six values in the statement, so
  // it must not be changed on its own.
  for (std::int32_t i = 0; i < count; ++i)
    for (auto* list : {&x, &y, &z, &dx, &dy, &dz}) list->push_back(cursor.ReadReal());
  return true;
}

void VDAPointVectorSequence::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(count);
  for (auto* list : {&x, &y, &z, &dx, &dy, &dz}) fields.Reals(*list);
}
