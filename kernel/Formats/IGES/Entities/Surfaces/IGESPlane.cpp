#include "Formats/IGES/Entities/Surfaces/IGESPlane.h"

#include <cmath>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESTrimmedParametricSurface.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kSteepNormal = 0.949999988079071;

CVector3d Normalised(const CVector3d& v) {
  const double length = std::sqrt(v.Dot(v));
  return length == 0.0 ? v : v / length;
}

std::int32_t StatusNumber(std::int32_t blank, std::int32_t subordinate, std::int32_t use, std::int32_t hierarchy) {
  return blank * 1000000 + subordinate * 10000 + use * 100 + hierarchy;
}

}  // namespace

void IGESPlane::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (double* value : {&a, &b, &c, &d}) fields.Real(*value);
  fields.Ref(boundary);
  for (double* value : {&x, &y, &z, &size}) fields.Real(*value);
  for (CVector3d* v : {&normal, &firstAxis, &secondAxis, &origin}) fields.Point(*v);
}

bool IGESPlane::CheckDirectoryEntry(CIGESFile& file) {
  SetLineFontDefinition(CEntityKey());
  if (GetDatabase()) {
    CEntityAttributesHolderW attributes(*this, true);
    attributes->SetLineFont(0);
  }
  return IGESCurveEntity::CheckDirectoryEntry(file);
}

bool IGESPlane::ReadParameters(CIGESRecordPtr& cursor, EntityList& created) {
  a = cursor.ReadReal();
  b = cursor.ReadReal();
  c = cursor.ReadReal();
  d = cursor.ReadReal();
  boundary = cursor.ReadPointer();
  x = cursor.ReadReal();
  y = cursor.ReadReal();
  z = cursor.ReadReal();
  size = cursor.ReadReal();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CheckFormNumber(-1, 1);
  CEntityDatabase* database = GetDatabase();
  const std::int32_t record = GetDirectorySequenceNumber();
  // Refused before anything is made for it, so a plane without a normal leaves no trimmed surface behind.
  if (a == 0.0 && b == 0.0 && c == 0.0) {
    if (database)
      database->LogLine(CInputOutputFile::kError, FormatResourceString(MessageId::ZeroCoefficients, record));
    ThrowAtSourceLocation("IGES Geometry\\IGESPlane", __LINE__, MessageId::BadInputData);
  }
  const std::int32_t form = GetFormNumber();
  if (form == 0 && !boundary.IsNull() && database)
    database->LogLine(CInputOutputFile::kWarning, FormatResourceString(MessageId::UnboundedWithBoundary, record));
  if (form != 0 && boundary.IsNull()) {
    if (database)
      database->LogLine(CInputOutputFile::kWarning, FormatResourceString(MessageId::BoundedWithoutBoundary, record));
    SetFormNumber(0);
  }
  if (GetFormNumber() != 0) ResolveBoundary(created);
  SetCoefficients(a, b, c, d);
  return true;
}

void IGESPlane::ResolveBoundary(EntityList& created) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey curveKey, trimmedKey;
  {
    const CEntityHolderR<IGESBase> bounding(database, boundary, true);
    CEntityHolderW<IGESCurveonaParametricSurface> curve(database, curveKey, 142);
    curve->CopyDisplayFrom(*bounding);
    curve->SetFormNumber(0);
    curve->SetStatusNumber(StatusNumber(bounding->GetBlankStatus(), 1, 5, bounding->GetHierarchy()));
    curve->creation = 0;
    curve->surface = Key();
    curve->modelCurve = boundary;
    curve->preference = 2;
  }
  {
    CEntityHolderW<IGESTrimmedParametricSurface> trimmed(database, trimmedKey, 144);
    trimmed->CopyDisplayFrom(*this);
    trimmed->SetFormNumber(0);
    trimmed->SetStatusNumber(StatusNumber(GetBlankStatus(), GetSubordinateSwitch(), 0, GetHierarchy()));
    trimmed->surface = Key();
    if (GetFormNumber() == 1) {
      trimmed->n1 = 1;
      trimmed->outer = curveKey;
    } else {
      trimmed->n2 = 1;
      trimmed->inner = {curveKey};
    }
  }
  created.Add(curveKey);
  created.Add(trimmedKey);
}

void IGESPlane::SetCoefficients(double newA, double newB, double newC, double newD) {
  a = newA;
  b = newB;
  c = newC;
  d = newD;
  const CVector3d coefficients{a, b, c};
  double length = std::sqrt(coefficients.Dot(coefficients));
  if (length == 0.0) length = 1.0;
  normal = coefficients / length;
  origin = normal * (d / length);
  const CVector3d helper = std::fabs(normal.z) > kSteepNormal ? CVector3d{1, 0, 0} : CVector3d{0, 0, 1};
  firstAxis = Normalised(CrossProduct(helper, normal));
  secondAxis = Normalised(CrossProduct(firstAxis, normal));
}

void IGESPlane::AddDependents(EntityList& keys) const {
  if (!boundary.IsNull()) keys.Add(boundary);
}
