#include "Formats/VDA/Entities/VDAPoints.h"

#include "Database/Archive/EntityArchive.h"
#include "Formats/VDA/VDARecordPtr.h"

using namespace VDAArchive;

bool VDAPoint::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  x = cursor.ReadReal();
  y = cursor.ReadReal();
  z = cursor.ReadReal();
  return true;
}

void VDAPoint::Write(EntityArchive& archive) const {
  WriteHead(archive);
  archive.WriteDouble(x).WriteDouble(y).WriteDouble(z);
}

void VDAPoint::Read(EntityArchive& archive) {
  ReadHead(archive);
  archive.ReadDouble(x).ReadDouble(y).ReadDouble(z);
}

bool VDAPointSequence::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  count = cursor.ReadCount(3);
  for (auto* list : {&x, &y, &z}) list->reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    x.push_back(cursor.ReadReal());
    y.push_back(cursor.ReadReal());
    z.push_back(cursor.ReadReal());
  }
  return true;
}

void VDAPointSequence::Write(EntityArchive& archive) const {
  WriteHead(archive);
  archive.WriteInt(count);
  WriteReals(archive, x);
  WriteReals(archive, y);
  WriteReals(archive, z);
}

void VDAPointSequence::Read(EntityArchive& archive) {
  ReadHead(archive);
  archive.ReadInt(count);
  ReadReals(archive, x);
  ReadReals(archive, y);
  ReadReals(archive, z);
}

bool VDAPointVectorSequence::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  count = cursor.ReadCount(6);
  for (auto* list : {&x, &y, &z, &dx, &dy, &dz}) list->reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i)
    for (auto* list : {&x, &y, &z, &dx, &dy, &dz}) list->push_back(cursor.ReadReal());
  return true;
}

void VDAPointVectorSequence::Write(EntityArchive& archive) const {
  WriteHead(archive);
  archive.WriteInt(count);
  for (const auto* list : {&x, &y, &z, &dx, &dy, &dz}) WriteReals(archive, *list);
}

void VDAPointVectorSequence::Read(EntityArchive& archive) {
  ReadHead(archive);
  archive.ReadInt(count);
  for (auto* list : {&x, &y, &z, &dx, &dy, &dz}) ReadReals(archive, *list);
}
