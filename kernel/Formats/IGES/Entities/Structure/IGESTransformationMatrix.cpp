#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"

#include <set>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Files/TextRecordPtr.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr std::int32_t kMatrixType = 124;
// The archive keeps the rotation first, then the translation.
constexpr int kArchiveOrder[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 3, 7, 11};

}  // namespace

void IGESTransformationMatrix::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (int index : kArchiveOrder) fields.Real(values_[static_cast<std::size_t>(index)]);
  fields.Real(determinant_);
}

bool IGESTransformationMatrix::CheckDirectoryEntry(CIGESFile& file) {
  SetStructure(CEntityKey());
  SetLineFontDefinition(CEntityKey());
  SetView(CEntityKey());
  SetLabelDisplay(CEntityKey());
  if (GetDatabase()) {
    CEntityAttributesHolderW attributes(*this, true);
    attributes->SetLevel(0);
    attributes->SetLineWeight(0);
    attributes->SetLineFont(0);
  }
  if (!IGESBase::CheckDirectoryEntry(file)) return false;
  return CheckDirectoryStatus(file, "********");
}

bool IGESTransformationMatrix::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  for (double& value : values_) value = cursor.ReadReal();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CheckFormAndDeterminant();
  return true;
}

bool IGESTransformationMatrix::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  std::array<double, 12> read{};
  for (double& value : read) value = record.ReadParameterReal();
  SetValues({read[0], read[1], read[2], read[9], read[3], read[4], read[5], read[10], read[6], read[7], read[8],
             read[11]});
  return true;
}

void IGESTransformationMatrix::SetValues(const Values& values) {
  values_ = values;
  CheckFormAndDeterminant();
}

void IGESTransformationMatrix::SetFromRotation(const CRotationAngles& angles) {
  const CQuaternion rotation(angles);
  const CVector3d x = rotation.AxisX(), y = rotation.AxisY(), z = rotation.AxisZ();
  SetValues({x.x, y.x, z.x, 0.0, x.y, y.y, z.y, 0.0, x.z, y.z, z.z, 0.0});
}

void IGESTransformationMatrix::CheckFormAndDeterminant() {
  const std::int32_t form = GetFormNumber();
  if (form != 0 && form != 1 && form != 10 && form != 11 && form != 12) {
    if (CEntityDatabase* database = GetDatabase())
      database->LogLine(CInputOutputFile::kWarning,
                        FormatResourceString(MessageId::InvalidForm, GetDirectorySequenceNumber(), form));
  }
  const Values& v = values_;
  determinant_ = (v[5] * v[10] - v[6] * v[9]) * v[0] - (v[4] * v[10] - v[6] * v[8]) * v[1] +
                 (v[4] * v[9] - v[5] * v[8]) * v[2];
}

CVector3d IGESTransformationMatrix::TransformPoint(const CVector3d& p) const {
  const Values& v = values_;
  return {v[0] * p.x + v[1] * p.y + v[2] * p.z + v[3], v[4] * p.x + v[5] * p.y + v[6] * p.z + v[7],
          v[8] * p.x + v[9] * p.y + v[10] * p.z + v[11]};
}

CVector3d IGESTransformationMatrix::TransformVector(const CVector3d& d) const {
  const Values& v = values_;
  return {v[0] * d.x + v[1] * d.y + v[2] * d.z, v[4] * d.x + v[5] * d.y + v[6] * d.z,
          v[8] * d.x + v[9] * d.y + v[10] * d.z};
}

namespace {

CEntityKey FindOrCreateMatrix(CEntityDatabase* database, const CGeometryBase* source,
                              const IGESTransformationMatrix::Values& values, double determinant, CEntityKey parent) {
  EntityList matrices(false);
  database->GetKeysOfType(matrices, kMatrixType);
  for (CEntityKey key : matrices) {
    CTypedDtbObjectPtrR<IGESTransformationMatrix> matrix(database, key, true);
    if (matrix->GetTransformation() == parent && matrix->GetValues() == values &&
        matrix->GetDeterminant() == determinant)
      return key;
  }
  CEntityKey key;
  {
    CEntityHolderW<IGESTransformationMatrix> matrix(database, key, kMatrixType);
    if (source) {
      matrix->SetSourceReference(source->GetSourceReference());
      const CEntityAttributesHolderR sourceAttributes(*source, true);
      CEntityAttributesHolderW attributes(*matrix, true);
      attributes->CopyFrom(*sourceAttributes);
    }
    matrix->SetTransformation(parent);
    // Set without the form check: a made matrix has form 0 and keeps the given determinant.
    matrix->SetValues(values);
    matrix->SetDeterminant(determinant);
  }
  return key;
}

}  // namespace

CEntityKey FindOrCreateTransformationMatrix(CEntityDatabase* database, CEntityKey source,
                                            const IGESTransformationMatrix::Values& values, double determinant,
                                            CEntityKey parent) {
  if (source.IsNull()) return FindOrCreateMatrix(database, nullptr, values, determinant, parent);
  const CEntityHolderR<CGeometryBase> from(database, source, true);
  return FindOrCreateMatrix(database, from.get(), values, determinant, parent);
}

CEntityKey FindOrCreateTransformationMatrix(CEntityDatabase* database, const CGeometryBase& source,
                                            const IGESTransformationMatrix::Values& values, double determinant,
                                            CEntityKey parent) {
  return FindOrCreateMatrix(database, &source, values, determinant, parent);
}

CEntityKey CopyTransformationChain(CEntityDatabase* database, CEntityKey entity, CEntityKey outer) {
  CEntityKey own;
  {
    const CEntityHolderR<CGeometryBase> geometry(database, entity, true);
    own = geometry->GetSecondReference();
  }
  if (outer.IsNull()) return own;
  if (own.IsNull()) return outer;
  IGESTransformationMatrix::Values values;
  double determinant = 0.0;
  CEntityKey next;
  {
    CTypedDtbObjectPtrR<IGESTransformationMatrix> matrix(database, own, true);
    values = matrix->GetValues();
    determinant = matrix->GetDeterminant();
    next = matrix->GetTransformation();
  }
  const CEntityKey parent = next.IsNull() ? outer : CopyTransformationChain(database, own, outer);
  return FindOrCreateTransformationMatrix(database, own, values, determinant, parent);
}
