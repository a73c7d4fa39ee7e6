#include "Formats/IGES/Entities/Solids/IGESBRepTopology.h"

#include "Database/EntityAttributesHolder.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"

namespace {

void WriteInts(EntityArchive& archive, const std::vector<std::int32_t>& values) {
  archive.WriteInt(static_cast<std::int32_t>(values.size()));
  for (std::int32_t value : values) archive.WriteInt(value);
}

void ReadInts(EntityArchive& archive, std::vector<std::int32_t>& values) {
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  values.clear();
  for (std::int32_t i = 0; i < count; ++i) values.push_back(archive.ReadInt());
}

// A list count from an archive, refused when negative.
std::int32_t ReadListCount(EntityArchive& archive) {
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  return count;
}

}  // namespace

void WriteFlags(EntityArchive& archive, const std::vector<bool>& flags) {
  archive.WriteInt(static_cast<std::int32_t>(flags.size()));
  for (bool flag : flags) archive.WriteBool(flag);
}

void ReadFlags(EntityArchive& archive, std::vector<bool>& flags) {
  const std::int32_t count = ReadListCount(archive);
  flags.clear();
  for (std::int32_t i = 0; i < count; ++i) flags.push_back(archive.ReadBool());
}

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

void IGESVertexList::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteInt(count);
  for (const auto* list : {&x, &y, &z}) iges_archive::WriteDoubles(archive, *list);
}

void IGESVertexList::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadInt(count);
  for (auto* list : {&x, &y, &z}) iges_archive::ReadDoubles(archive, *list);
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

void IGESEdgeList::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteInt(count);
  iges_archive::WriteKeys(archive, curves);
  iges_archive::WriteKeys(archive, startLists);
  WriteInts(archive, startIndexes);
  iges_archive::WriteKeys(archive, endLists);
  WriteInts(archive, endIndexes);
}

void IGESEdgeList::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadInt(count);
  iges_archive::ReadKeys(archive, curves);
  iges_archive::ReadKeys(archive, startLists);
  ReadInts(archive, startIndexes);
  iges_archive::ReadKeys(archive, endLists);
  ReadInts(archive, endIndexes);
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

void IGESLoop::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteInt(count);
  WriteInts(archive, types);
  iges_archive::WriteKeys(archive, lists);
  WriteInts(archive, indexes);
  WriteFlags(archive, forward);
  WriteInts(archive, parameterCounts);
  archive.WriteInt(static_cast<std::int32_t>(isoparametric.size()));
  for (const auto& flags : isoparametric) WriteFlags(archive, flags);
  archive.WriteInt(static_cast<std::int32_t>(parameterCurves.size()));
  for (const auto& keys : parameterCurves) iges_archive::WriteKeys(archive, keys);
}

void IGESLoop::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadInt(count);
  ReadInts(archive, types);
  iges_archive::ReadKeys(archive, lists);
  ReadInts(archive, indexes);
  ReadFlags(archive, forward);
  ReadInts(archive, parameterCounts);
  isoparametric.clear();
  for (std::int32_t i = 0, n = ReadListCount(archive); i < n; ++i) ReadFlags(archive, isoparametric.emplace_back());
  parameterCurves.clear();
  for (std::int32_t i = 0, n = ReadListCount(archive); i < n; ++i)
    iges_archive::ReadKeys(archive, parameterCurves.emplace_back());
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

void IGESFace::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteEntityReference(surface);
  archive.WriteInt(count);
  archive.WriteBool(outerFirst);
  iges_archive::WriteKeys(archive, loops);
}

void IGESFace::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadEntityReference(surface);
  archive.ReadInt(count);
  outerFirst = archive.ReadBool();
  iges_archive::ReadKeys(archive, loops);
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

void IGESShell::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteInt(count);
  iges_archive::WriteKeys(archive, faces);
  WriteFlags(archive, orientations);
}

void IGESShell::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadInt(count);
  iges_archive::ReadKeys(archive, faces);
  ReadFlags(archive, orientations);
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
