/*
 * Reads and archives the five topology records as parallel lists, where one position across the
 * lists describes one vertex, edge, edge use or face use. Each reader takes a count, fills its
 * lists and ends with FinishTopologyRecord. References to other records stay as keys and are not
 * followed or checked here, so whoever combines the records must check types and indexes first.
 */
#include "Formats/IGES/Entities/Solids/IGESBRepTopology.h"

#include "Database/EntityAttributesHolder.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESRecordColumns.h"

// Clears the unused items before handing over to the inherited check, so that check sees them
// already empty. The attributes are reached through the database, hence the test for one.
bool IGESBRepTopologyEntity::CheckDirectoryEntry(CIGESFile& file) {
  SetLineFontDefinition(CEntityKey());
  SetView(CEntityKey());
  SetTransformation(CEntityKey());
  if (GetDatabase()) {
    CEntityAttributesHolderW attributes(*this, true);
    attributes->SetLineWeight(0);
    // Only the vertex list asks for this; the other topology entities keep their level.
    if (ClearsLevel()) attributes->SetLevel(0);
  }
  return IGESCurveEntity::CheckDirectoryEntry(file);
}

// Takes the place of FinishRecord, which would force form 0 where these records need form 1.
void IGESBRepTopologyEntity::FinishTopologyRecord(CIGESRecordPtr& cursor) {
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CorrectFormNumber(1, 1, 1);
}

// Vertex list.

void IGESVertexList::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Int(count);
  for (auto* list : {&x, &y, &z}) fields.Reals(*list);
}

bool IGESVertexList::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  // The argument is two for each field of a row, so three coordinates give 6.
  count = cursor.ReadCount(6);
  ReadColumns(cursor, count, x, y, z);
  FinishTopologyRecord(cursor);
  return true;
}

// Edge list.

void IGESEdgeList::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Int(count);
  fields.Keys(curves);
  fields.Keys(startLists);
  fields.Ints(startIndexes);
  fields.Keys(endLists);
  fields.Ints(endIndexes);
}

bool IGESEdgeList::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  count = cursor.ReadCount(10);
  // The argument order is the field order within one edge: curve, start list, start index, end
  // list, end index. Swapping two lists would still compile in places and misread the record.
  ReadColumns(cursor, count, curves, startLists, startIndexes, endLists, endIndexes);
  FinishTopologyRecord(cursor);
  return true;
}

// Loop.

void IGESLoop::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Int(count);
  fields.Ints(types);
  fields.Keys(lists);
  fields.Ints(indexes);
  fields.Flags(forward);
  fields.Ints(parameterCounts);
  fields.List(isoparametric, 4, [&fields](std::vector<bool>& flags) { fields.Flags(flags); });
  fields.KeyGrid(parameterCurves);
}

bool IGESLoop::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  // An edge use brings at least its type, list, index, sense and curve count.
  count = cursor.ReadCount(10);
  // Cleared by hand because the rows vary in length, which ReadColumns cannot express.
  types.clear();
  lists.clear();
  indexes.clear();
  forward.clear();
  parameterCounts.clear();
  isoparametric.clear();
  parameterCurves.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    types.push_back(cursor.ReadInteger());
    lists.push_back(cursor.ReadPointer());
    indexes.push_back(cursor.ReadInteger());
    forward.push_back(cursor.ReadLogical());
    // Each use has its own curve count, and zero is possible, for example when an edge has no
    // curve in parameter space.
    const std::int32_t curves = cursor.ReadCount(4);
    parameterCounts.push_back(curves);
    // Both references point into the outer vectors and hold only until the next emplace_back, so
    // they are taken afresh for each use.
    auto& flags = isoparametric.emplace_back();
    auto& keys = parameterCurves.emplace_back();
    for (std::int32_t k = 0; k < curves; ++k) {
      flags.push_back(cursor.ReadLogical());
      keys.push_back(cursor.ReadPointer());
    }
  }
  FinishTopologyRecord(cursor);
  return true;
}

// Face.

void IGESFace::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Ref(surface);
  fields.Int(count);
  fields.Bool(outerFirst);
  fields.Keys(loops);
}

bool IGESFace::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  surface = cursor.ReadPointer();
  count = cursor.ReadCount(2);
  // The flag sits between the count and the loop pointers, so it must be read before the list.
  outerFirst = cursor.ReadLogical();
  ReadColumns(cursor, count, loops);
  FinishTopologyRecord(cursor);
  return true;
}

// Shell.

void IGESShell::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Int(count);
  fields.Keys(faces);
  fields.Flags(orientations);
}

bool IGESShell::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  count = cursor.ReadCount(4);
  ReadColumns(cursor, count, faces, orientations);
  FinishTopologyRecord(cursor);
  return true;
}
