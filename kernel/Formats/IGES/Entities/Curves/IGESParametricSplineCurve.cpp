#include "Formats/IGES/Entities/Curves/IGESParametricSplineCurve.h"

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"
#include "Runtime/Messages.h"

namespace {
constexpr int kBadSegmentCount = 5106;
constexpr int kNonIncreasing = 5049;
}

void IGESParametricSplineCurve::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESBase::Write(archive);
  archive.WriteInt(ctype).WriteInt(h).WriteInt(ndim).WriteInt(n);
  iges_archive::WriteDoubles(archive, breaks);
  for (const auto& list : coefficients) iges_archive::WriteDoubles(archive, list);
  for (double value : terminal) archive.WriteDouble(value);
}

void IGESParametricSplineCurve::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESBase::Read(archive);
  archive.ReadInt(ctype).ReadInt(h).ReadInt(ndim).ReadInt(n);
  iges_archive::ReadDoubles(archive, breaks);
  for (auto& list : coefficients) iges_archive::ReadDoubles(archive, list);
  for (double& value : terminal) archive.ReadDouble(value);
}

bool IGESParametricSplineCurve::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  ctype = cursor.ReadInteger();
  h = cursor.ReadInteger();
  ndim = cursor.ReadInteger();
  n = cursor.ReadInteger();
  CEntityDatabase* database = GetDatabase();
  if (n < 1) {
    if (database)
      database->LogLine(CInputOutputFile::kError, FormatResourceString(kBadSegmentCount, GetDirectorySequenceNumber(), n));
    return false;
  }
  cursor.RequireFields(static_cast<std::int64_t>(n) + 1 + 12 * static_cast<std::int64_t>(n));
  breaks.clear();
  for (std::int32_t i = 0; i <= n; ++i) breaks.push_back(cursor.ReadReal());
  for (auto& list : coefficients) list.clear();
  for (std::int32_t segment = 0; segment < n; ++segment)
    for (auto& list : coefficients) list.push_back(cursor.ReadReal());
  for (double& value : terminal) value = cursor.ReadReal();
  FinishRecord(cursor);
  for (std::int32_t i = 0; i < n; ++i)
    if (breaks[static_cast<std::size_t>(i)] >= breaks[static_cast<std::size_t>(i) + 1] && database)
      database->LogLine(CInputOutputFile::kWarning,
                        FormatResourceString(kNonIncreasing, GetDirectorySequenceNumber(), i,
                                             breaks[static_cast<std::size_t>(i)], i + 1,
                                             breaks[static_cast<std::size_t>(i) + 1]));
  return true;
}
