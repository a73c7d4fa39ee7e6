#include "Tessellation/Inspection/InspectionVector.h"

#include <cmath>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Tessellation/Inspection/InspectionDirection.h"
#include "Tessellation/Holes/HoleRecords.h"

CVector3f CInspectionVector::GetDirection() const { return InspectionDirection(outerPoint, surfacePoint); }

CVector3f CInspectionVector::GetPointAtDistance(double distance) const {
  return surfacePoint + GetDirection() * static_cast<float>(distance);
}

bool CInspectionVector::IsProbeAccessible() const {
  return outerPoint.z >= surfacePoint.z && !(outerPoint == surfacePoint);
}

void CInspectionVector::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CTessGeometryBase::Write(archive);
  WriteVector3f(archive, outerPoint);
  WriteVector3f(archive, surfacePoint);
  archive.WriteString(taskLabel);
  archive.WriteBool(excluded);
  WriteVector3f(archive, marker1);
  WriteVector3f(archive, marker2);
  archive.WriteDouble(markerRadius);
  archive.WriteBool(hasCircle);
  WriteVector3f(archive, circleCentre);
  WriteVector3d(archive, circleAxis);
  archive.WriteDouble(circleRadius);
}

void CInspectionVector::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CTessGeometryBase::Read(archive);
  outerPoint = ReadVector3f(archive);
  surfacePoint = ReadVector3f(archive);
  archive.ReadString(taskLabel);
  excluded = archive.ReadBool();
  marker1 = ReadVector3f(archive);
  marker2 = ReadVector3f(archive);
  markerRadius = archive.ReadDouble();
  hasCircle = archive.ReadBool();
  circleCentre = ReadVector3f(archive);
  circleAxis = ReadVector3d(archive);
  circleRadius = archive.ReadDouble();
}
