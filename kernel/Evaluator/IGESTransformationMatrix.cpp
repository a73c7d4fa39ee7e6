#include "Evaluator/IGESTransformationMatrix.h"

#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Files/TextRecordPtr.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"

namespace {
constexpr std::int32_t kClassVersion = 1;
constexpr int kInvalidFormMessage = 5037;
}  // namespace

bool IGESTransformationMatrix::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  std::array<double, 12> values{};
  for (double& value : values) value = record.ReadParameterReal();
  Set({values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8]},
      {values[9], values[10], values[11]}, form_);
  return true;
}

void IGESTransformationMatrix::Set(const std::array<double, 9>& rotation, const CVector3d& translation,
                                   std::int32_t form) {
  rotation_ = rotation;
  translation_ = translation;
  form_ = form;
  CheckForm();
  const auto& r = rotation_;
  determinant_ = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                 r[2] * (r[3] * r[7] - r[4] * r[6]);
}

void IGESTransformationMatrix::CheckForm() {
  if (form_ == 0 || form_ == 1 || form_ == 10 || form_ == 11 || form_ == 12) return;
  if (CEntityDatabase* database = GetDatabase())
    database->LogLine(LogSeverity::Warning, FormatResourceString(kInvalidFormMessage, Key().Value(), form_));
}

CVector3d IGESTransformationMatrix::TransformVector(const CVector3d& v) const {
  const auto& r = rotation_;
  return {r[0] * v.x + r[1] * v.y + r[2] * v.z, r[3] * v.x + r[4] * v.y + r[5] * v.z,
          r[6] * v.x + r[7] * v.y + r[8] * v.z};
}

CVector3d IGESTransformationMatrix::TransformPoint(const CVector3d& p) const {
  const CVector3d rotated = TransformVector(p);
  return {rotated.x + translation_.x, rotated.y + translation_.y, rotated.z + translation_.z};
}

void IGESTransformationMatrix::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteBase(archive);
  for (const double value : rotation_) archive.WriteDouble(value);
  archive.WriteDouble(translation_.x).WriteDouble(translation_.y).WriteDouble(translation_.z);
  archive.WriteInt(form_);
  archive.WriteDouble(determinant_);
}

void IGESTransformationMatrix::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CGeometryBase::Read(archive);
  for (double& value : rotation_) archive.ReadDouble(value);
  archive.ReadDouble(translation_.x).ReadDouble(translation_.y).ReadDouble(translation_.z);
  archive.ReadInt(form_);
  archive.ReadDouble(determinant_);
}

void RegisterTransformationMatrixClass() {
  if (HasRegisteredEntityClass(IGESTransformationMatrix::kTypeNumber)) return;
  RegisterEntityClass(IGESTransformationMatrix::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new IGESTransformationMatrix(); });
}
