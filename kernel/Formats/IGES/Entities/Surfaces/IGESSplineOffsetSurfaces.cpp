#include "Formats/IGES/Entities/Surfaces/IGESSplineOffsetSurfaces.h"

#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

void IGESParametricSplineSurface::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (std::int32_t* value : {&ctype, &ptype, &m, &n}) fields.Int(*value);
  fields.Reals(tu);
  fields.Reals(tv);
  for (std::vector<double>& list : coefficients) fields.Reals(list);
}

bool IGESParametricSplineSurface::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  ctype = cursor.ReadInteger();
  ptype = cursor.ReadInteger();
  m = cursor.ReadInteger();
  n = cursor.ReadInteger();
  const std::int32_t record = GetDirectorySequenceNumber();
  if (m <= 0) return RefuseRecord(FormatResourceString(MessageId::BadUPatches, record, m));
  if (n <= 0) return RefuseRecord(FormatResourceString(MessageId::BadVPatches, record, n));
  // The break points and the patches must be in the record before anything is sized for them; the closing
  // blocks may be missing.
  const std::int64_t patches = static_cast<std::int64_t>(m) * n;
  // The patch count alone first, so that the full count below cannot overflow.
  cursor.RequireFields(patches);
  cursor.RequireFields(static_cast<std::int64_t>(m) + n + 2 + 48 * patches);
  tu.clear();
  tv.clear();
  for (std::int32_t k = 0; k <= m; ++k) tu.push_back(cursor.ReadReal());
  for (std::int32_t k = 0; k <= n; ++k) tv.push_back(cursor.ReadReal());
  for (std::vector<double>& list : coefficients) list.assign(static_cast<std::size_t>(patches), 0.0);
  for (std::int32_t i = 0; i < m; ++i) {
    for (std::int32_t j = 0; j < n; ++j)
      for (std::vector<double>& list : coefficients) list[static_cast<std::size_t>(i) * n + j] = cursor.ReadReal();
    for (int k = 0; k < 48; ++k) cursor.ReadReal();
  }
  for (std::int64_t k = 0; k < (static_cast<std::int64_t>(n) + 1) * 48; ++k) cursor.ReadReal();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CorrectFormNumber(0, 0, 0);
  for (std::int32_t k = 0; k < m; ++k)
    if (!(tu[k] < tu[k + 1]))
      return RefuseRecord(FormatResourceString(MessageId::UNodesNotIncreasing, record, k, tu[k], k + 1, tu[k + 1]));
  for (std::int32_t k = 0; k < n; ++k)
    if (!(tv[k] < tv[k + 1]))
      return RefuseRecord(FormatResourceString(MessageId::VNodesNotIncreasing, record, k, tv[k], k + 1, tv[k + 1]));
  return true;
}

void IGESOffsetSurface::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (double* value : {&nx, &ny, &nz, &distance}) fields.Real(*value);
  fields.Ref(surface);
}

bool IGESOffsetSurface::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  nx = cursor.ReadReal();
  ny = cursor.ReadReal();
  nz = cursor.ReadReal();
  distance = cursor.ReadReal();
  surface = cursor.ReadPointer();
  FinishRecord(cursor);
  return true;
}

void IGESOffsetSurface::AddDependents(EntityList& keys) const { keys.Add(surface); }
