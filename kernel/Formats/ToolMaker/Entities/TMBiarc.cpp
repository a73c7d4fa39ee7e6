#include "Formats/ToolMaker/Entities/TMBiarc.h"

#include "Database/EntityDatabase.h"
#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

namespace {

constexpr std::int32_t kMatrixType = 124;
constexpr int kMatrixWords = 16;
constexpr int kNodeWords = 4;

// Four groups of four words, group i giving rows 1-3 of column i; each group's fourth word is dropped.
IGESTransformationMatrix::Values ReadMatrixColumns(TMRecordPtr& record) {
  IGESTransformationMatrix::Values values{};
  for (std::size_t column = 0; column < 4; ++column) {
    for (std::size_t row = 0; row < 3; ++row) values[row * 4 + column] = record.ReadReal();
    record.ReadReal();
  }
  return values;
}

std::int32_t ArchivedKind(int kind) { return kind == 1 ? -1 : kind == 2 ? 1 : 0; }
int KindOfArchived(std::int32_t value) { return value == -1 ? 1 : value == 1 ? 2 : 0; }

}  // namespace

void TMBiarc::ReadFromRecord(TMRecordPtr& record, EntityList& created) {
  const TMDirectoryEntry entry = record.ReadHeader();
  start = ReadRecordPoint(record);
  record.ReadInt();
  if (entry.MatrixFlag() != 0) {
    const IGESTransformationMatrix::Values values = ReadMatrixColumns(record);
    CEntityDatabase* database = GetDatabase();
    CEntityKey key = database ? database->NewKey() : CEntityKey();
    if (!database || !database->CreateEntity(kMatrixType, key))
      ThrowAtSourceLocation("ToolMaker\\TMBiarc", __LINE__, MessageId::FailedToCreateEntity);
    {
      CTypedDtbObjectPtrW<IGESTransformationMatrix> matrix(database, key, true);
      matrix->SetValues(values);
      matrix->CheckFormAndDeterminant();
      matrix->SetSourceReference(GetSourceReference());
    }
    database->MarkEntityChanged(key);
    SetSecondReference(key);
    created.Add(key);
  } else {
    record.SkipWords(kMatrixWords);
  }
  const std::int64_t count = entry.Count1() < 0 ? 0 : static_cast<std::int64_t>(entry.Count1()) + 1;
  record.RequireWords(count * kNodeWords);
  nodes.resize(static_cast<std::size_t>(count));
  for (TMBiarcNode& node : nodes) {
    node.x = record.ReadReal();
    node.y = record.ReadReal();
    node.radius = record.ReadReal();
    int kind = 0;
    node.angle = record.ReadAngle(kind);
    node.kind = kind == -1 ? 1 : kind == 1 ? 2 : 0;
  }
  ReadTrailer(record);
}

void TMBiarc::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  fields.Point(start);
  fields.List(nodes, 4 * 8 + 4, [&fields](TMBiarcNode& node) {
    for (double* value : {&node.x, &node.y, &node.radius, &node.angle}) fields.Real(*value);
    std::int32_t kind = ArchivedKind(node.kind);
    fields.Int(kind);
    if (!fields.Writing()) node.kind = KindOfArchived(kind);
  });
}

