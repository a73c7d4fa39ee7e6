#include "Tessellation/Inspection/InspectionResult.h"

#include <cmath>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Tessellation/Holes/HoleRecords.h"
#include "Tessellation/Inspection/InspectionDirection.h"

void CInspectionResult::Set(const CVector3f& start, const CVector3f& end, const CVector3f& measured,
                            const CString& label, double zoom, double overSizeTolerance,
                            double underSizeTolerance, const CVector3f& calibration, double offset) {
  start_ = start;
  end_ = end;
  measured_ = measured;
  label_ = label;
  const CVector3f n = InspectionDirection(start, end);
  correctedStart_ = start + calibration;
  correctedEnd_ = end + calibration + n * static_cast<float>(offset);
  deviationVector_ = measured - correctedEnd_;
  const CVector3f& v = deviationVector_;
  deviation_ = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (n.Dot(v) < 0.0) deviation_ = -deviation_;
  displayPoint_ = end + n * static_cast<float>(zoom * deviation_);
  oversize_ = deviation_ >= 0.0;
  inTolerance_ = deviation_ >= underSizeTolerance && deviation_ <= overSizeTolerance;
}

void CInspectionResult::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CTessGeometryBase::Write(archive);
  for (const CVector3f* p : {&start_, &end_, &measured_}) WriteVector3f(archive, *p);
  archive.WriteString(label_);
  WriteVector3f(archive, deviationVector_);
  archive.WriteDouble(deviation_);
  WriteVector3f(archive, displayPoint_);
  archive.WriteBool(oversize_);
  archive.WriteBool(inTolerance_);
  WriteVector3f(archive, correctedStart_);
  WriteVector3f(archive, correctedEnd_);
}

void CInspectionResult::Read(EntityArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  if (version < 1 || version > kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CTessGeometryBase::Read(archive);
  for (CVector3f* p : {&start_, &end_, &measured_}) *p = ReadVector3f(archive);
  archive.ReadString(label_);
  deviationVector_ = ReadVector3f(archive);
  deviation_ = archive.ReadDouble();
  displayPoint_ = ReadVector3f(archive);
  if (version == 1) {
    archive.ReadDouble();  // two values of the first layout that nothing reads any more
    archive.ReadDouble();
  }
  oversize_ = archive.ReadBool();
  inTolerance_ = archive.ReadBool();
  if (version == kClassVersion) {
    correctedStart_ = ReadVector3f(archive);
    correctedEnd_ = ReadVector3f(archive);
  } else {
    correctedStart_ = start_;
    correctedEnd_ = end_;
  }
}
