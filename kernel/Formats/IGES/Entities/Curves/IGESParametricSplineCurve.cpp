/*
 * Reads and archives the segment data of a parametric spline curve. ReadParameters takes four
 * leading integers, refuses a record with no segments, and then fills the break points, the
 * coefficients and the end values in file order. Fields walks the same members for the archive.
 */
#include "Formats/IGES/Entities/Curves/IGESParametricSplineCurve.h"

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {
}

void IGESParametricSplineCurve::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (std::int32_t* value : {&ctype, &h, &ndim, &n}) fields.Int(*value);
  fields.Reals(breaks);
  for (auto& list : coefficients) fields.Reals(list);
  for (double& value : terminal) fields.Real(value);
}

bool IGESParametricSplineCurve::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  ctype = cursor.ReadInteger();
  h = cursor.ReadInteger();
  ndim = cursor.ReadInteger();
  n = cursor.ReadInteger();
  CEntityDatabase* database = GetDatabase();
  if (n < 1) {
    if (database)
      database->LogLine(CInputOutputFile::kError,
                        FormatResourceString(MessageId::BadSegmentCount, GetDirectorySequenceNumber(), n));
    return false;
  }
  // There are n + 1 breaks and 12 coefficients per segment, so n = 2 asks for 3 + 24 = 27 fields.
  // The 64-bit sum cannot overflow for any n.
  cursor.RequireFields(static_cast<std::int64_t>(n) + 1 + 12 * static_cast<std::int64_t>(n));
  breaks.clear();
  for (std::int32_t i = 0; i <= n; ++i) breaks.push_back(cursor.ReadReal());
  for (auto& list : coefficients) list.clear();
  // The file goes segment by segment but storage goes by coefficient: value c of segment s lands
  // in coefficients[c][s].
  for (std::int32_t segment = 0; segment < n; ++segment)
    for (auto& list : coefficients) list.push_back(cursor.ReadReal());
  for (double& value : terminal) value = cursor.ReadReal();
  FinishRecord(cursor);
  // Breaks that fail to increase are only reported; the curve is still accepted.
  for (std::int32_t i = 0; i < n; ++i)
    if (breaks[static_cast<std::size_t>(i)] >= breaks[static_cast<std::size_t>(i) + 1] && database)
      database->LogLine(CInputOutputFile::kWarning,
                        FormatResourceString(MessageId::NonIncreasing, GetDirectorySequenceNumber(), i,
                                             breaks[static_cast<std::size_t>(i)], i + 1,
                                             breaks[static_cast<std::size_t>(i) + 1]));
  return true;
}
