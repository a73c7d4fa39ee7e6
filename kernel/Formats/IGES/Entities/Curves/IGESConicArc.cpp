#include "Formats/IGES/Entities/Curves/IGESConicArc.h"

#include <cmath>

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {
constexpr double kEndPointTolerance = static_cast<double>(0.02f);
}

ConicClass ClassifyConic(double a, double b, double c, double d, double e, double f) {
  ConicClass result{};
  result.q1 = a * (c * f - e * e / 4) - (b / 2) * (b * f / 2 - d * e / 4) + (d / 2) * (b * e / 4 - c * d / 2);
  result.q2 = a * c - b * b / 4;
  result.q3 = a + c;
  if (result.q2 > 0) {
    result.form = 1;
    result.degenerate = result.q1 * result.q3 >= 0;
  } else if (result.q2 < 0) {
    result.form = 2;
    result.degenerate = result.q1 == 0;
  } else {
    result.form = 3;
    result.degenerate = result.q1 == 0;
  }
  return result;
}

void IGESConicArc::Fields(RecordFields& fields) {
  const std::int32_t version = fields.Version(3, {1, 2, 3});
  IGESBase::Fields(fields);
  for (double* value : {&a, &b, &c, &d, &e, &f, &zt, &startX, &startY, &endX, &endY}) fields.Real(*value);
  if (version < 3) {
    // Derived values of the older records.
    fields.SkipReals(5);
    fields.SkipInts(2);
    fields.SkipReals(3);
    if (version == 2) fields.SkipInts(1);
  }
}

bool IGESConicArc::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  for (double* value : {&a, &b, &c, &d, &e, &f, &zt, &startX, &startY, &endX, &endY}) *value = cursor.ReadReal();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  CheckConic();
  return true;
}

void IGESConicArc::CheckConic() {
  const ConicClass kind = ClassifyConic(a, b, c, d, e, f);
  if (kind.degenerate) return;
  CEntityDatabase* database = GetDatabase();
  if (GetFormNumber() != kind.form) {
    if (database)
      database->LogLine(CInputOutputFile::kWarning,
                        FormatResourceString(MessageId::InvalidFormCorrected, GetDirectorySequenceNumber(),
                                             GetFormNumber(), kind.form));
    SetFormNumber(kind.form);
  }
  const auto residual = [&](double px, double py) {
    return std::fabs(a * px * px + b * px * py + c * py * py + d * px + e * py + f);
  };
  const double r1 = residual(startX, startY);
  const double r2 = residual(endX, endY);
  if ((r1 > kEndPointTolerance || r2 > kEndPointTolerance) && database)
    database->LogLine(CInputOutputFile::kWarning,
                      FormatResourceString(MessageId::EndPointsOff, GetDirectorySequenceNumber(), r1, r2));
}
