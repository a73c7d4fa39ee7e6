#include "Formats/IGES/Entities/Solids/IGESBRepTopology.h"

#include "Database/EntityAttributesHolder.h"
#include "Formats/IGES/IGESRecordPtr.h"

bool IGESBRepTopologyEntity::CheckDirectoryEntry(CIGESFile& file) {
  SetLineFontDefinition(CEntityKey());
  SetView(CEntityKey());
  SetTransformation(CEntityKey());
  if (GetDatabase()) {
    CEntityAttributesHolderW attributes(*this, true);
    attributes->SetLineWeight(0);
    if (ClearsLevel()) attributes->SetLevel(0);
  }
  return IGESCurveEntity::CheckDirectoryEntry(file);
}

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
  count = cursor.ReadCount(6);
  x.clear();
  y.clear();
  z.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    x.push_back(cursor.ReadReal());
    y.push_back(cursor.ReadReal());
    z.push_back(cursor.ReadReal());
  }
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
  curves.clear();
  startLists.clear();
  startIndexes.clear();
  endLists.clear();
  endIndexes.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    curves.push_back(cursor.ReadPointer());
    startLists.push_back(cursor.ReadPointer());
    startIndexes.push_back(cursor.ReadInteger());
    endLists.push_back(cursor.ReadPointer());
    endIndexes.push_back(cursor.ReadInteger());
  }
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
    const std::int32_t curves = cursor.ReadCount(4);
    parameterCounts.push_back(curves);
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
  outerFirst = cursor.ReadLogical();
  loops.clear();
  for (std::int32_t i = 0; i < count; ++i) loops.push_back(cursor.ReadPointer());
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
  faces.clear();
  orientations.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    faces.push_back(cursor.ReadPointer());
    orientations.push_back(cursor.ReadLogical());
  }
  FinishTopologyRecord(cursor);
  return true;
}
