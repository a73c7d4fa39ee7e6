/*
 * Reads the statements that refer to other entities and keeps the keys in statement order. A list
 * also writes its transformation into each entity it names, while a group and a topology only
 * record what they read. The topology flattens its two sides per record, so side s of record r is
 * at 2 * r + s in every per-side list.
 */
#include "Formats/VDA/Entities/VDAStructure.h"

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Formats/VDA/VDARecordPtr.h"

bool VDATList::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  // Must be read before the loop, which hands it on as soon as each key is known.
  transformation = cursor.ReadReference();
  count = cursor.ReadCount(1);
  entities.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const CEntityKey key = cursor.ReadReference();
    entities.push_back(key);
    // This list is open for writing already: naming itself must not wait on its own access.
    if (key == Key()) {
      SetSecondReference(transformation);
      continue;
    }
    // The pointer lives for one pass of the loop, so no two listed entities are held through it at
    // once. An entity listed twice is given the same transformation again.
    CTypedDtbObjectPtrW<CVDABase> listed(GetDatabase(), key, true);
    listed->SetSecondReference(transformation);
  }
  return true;
}

void VDATList::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(count);
  fields.Ref(transformation);
  fields.Keys(entities);
}

bool VDAGroup::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  count = cursor.ReadCount(1);
  entities.reserve(static_cast<std::size_t>(count));
  // The keys are only stored; no member of the group is opened or changed here.
  for (std::int32_t i = 0; i < count; ++i) entities.push_back(cursor.ReadReference());
  return true;
}

void VDAGroup::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(count);
  fields.Keys(entities);
}

bool VDATopSurface::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  // A record takes at least two faces, two counts and its continuity.
  recordCount = cursor.ReadCount(5);
  // Three records give six sides, with the last record at entries 4 and 5.
  const auto sides = 2 * static_cast<std::size_t>(recordCount);
  segmentCounts.reserve(sides);
  faces.reserve(sides);
  curves.reserve(sides);
  starts.reserve(sides);
  ends.reserve(sides);
  continuities.reserve(static_cast<std::size_t>(recordCount));
  for (std::int32_t r = 0; r < recordCount; ++r) {
    for (int side = 0; side < 2; ++side) {
      faces.push_back(cursor.ReadReference());
      // A piece takes three values: its curve and two parameters.
      const std::int32_t k = cursor.ReadCount(3);
      segmentCounts.push_back(k);
      // Every side adds its inner lists even when k is 0, which keeps the outer indices in step
      // with faces and segmentCounts.
      auto& sideCurves = curves.emplace_back();
      auto& sideStarts = starts.emplace_back();
      auto& sideEnds = ends.emplace_back();
      for (auto* list : {&sideStarts, &sideEnds}) list->reserve(static_cast<std::size_t>(k));
      sideCurves.reserve(static_cast<std::size_t>(k));
      for (std::int32_t i = 0; i < k; ++i) {
        sideCurves.push_back(cursor.ReadReference());
        sideStarts.push_back(cursor.ReadReal());
        sideEnds.push_back(cursor.ReadReal());
      }
    }
    // One value per record, after both sides, so this list is indexed by r and not by side.
    continuities.push_back(cursor.ReadInt());
  }
  return true;
}

void VDATopSurface::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(recordCount);
  fields.Ints(segmentCounts);
  fields.Keys(faces);
  fields.KeyGrid(curves);
  fields.RealGrid(starts);
  fields.RealGrid(ends);
  fields.Ints(continuities);
}
