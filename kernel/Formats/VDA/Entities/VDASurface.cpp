/*
 * Reads a surface in the order of patch counts, parameter values, and then for each patch its two
 * orders and the x, y and z coefficients. The counts are judged twice: against the values left
 * before any storage is sized, and for being positive after the reads. Either failure is logged by
 * LogInvalidPatchCounts and returns false.
 */
#include "Formats/VDA/Entities/VDASurface.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Formats/VDA/VDARecordPtr.h"
#include "Runtime/Ids.h"

namespace {
}

bool VDASurface::InputVDARecord(CTextRecordPtr& record, EntityList&) {
  CVDARecordPtr& cursor = Cursor(record);
  uPatchCount = cursor.ReadInt();
  vPatchCount = cursor.ReadInt();
  // A count below 0 reads no parameter and no patch; the counts are judged once everything present is read.
  const std::int64_t nps = uPatchCount > 0 ? uPatchCount : 0;
  const std::int64_t npt = vPatchCount > 0 ? vPatchCount : 0;
  // The product is taken in 64 bits, since two counts of 100000 already give more than 32 bits
  // hold.
  const std::int64_t patches = uPatchCount > 0 && vPatchCount > 0 ? nps * npt : 0;
  // A count of 0 still has one parameter value, a negative one has none. Counts 2 and 3 give 3 + 4
  // = 7 parameters and 6 patches, and with two orders per patch the statement must have at least
  // 19 values left.
  const std::int64_t parameters = (uPatchCount >= 0 ? nps + 1 : 0) + (vPatchCount >= 0 ? npt + 1 : 0);
  // Patch counts the statement has no room for are as invalid as counts below 1; nothing is sized by them.
  if (parameters + 2 * patches > static_cast<std::int64_t>(cursor.Remaining())) {
    LogInvalidPatchCounts();
    return false;
  }
  if (uPatchCount >= 0) {
    uParameters.reserve(static_cast<std::size_t>(nps + 1));
    for (std::int64_t i = 0; i <= nps; ++i) uParameters.push_back(cursor.ReadReal());
  }
  if (vPatchCount >= 0) {
    vParameters.reserve(static_cast<std::size_t>(npt + 1));
    for (std::int64_t i = 0; i <= npt; ++i) vParameters.push_back(cursor.ReadReal());
  }
  for (auto* list : {&x, &y, &z}) list->reserve(static_cast<std::size_t>(patches));
  for (std::int64_t patch = 0; patch < patches; ++patch) {
    const std::int32_t mu = cursor.ReadCount(1);
    const std::int32_t mv = cursor.ReadCount(1);
    // Orders that are acceptable one by one can still have too large a product, so the
    // coefficients are checked before storage is reserved: orders 4 and 3 need 36 values.
    cursor.CheckValuesPresent(3 * static_cast<std::int64_t>(mu) * mv);
    uOrders.push_back(mu);
    vOrders.push_back(mv);
    for (auto* list : {&x, &y, &z}) {
      std::vector<double>& coefficients = list->emplace_back();
      coefficients.reserve(static_cast<std::size_t>(mu) * static_cast<std::size_t>(mv));
      for (std::int64_t k = 0; k < static_cast<std::int64_t>(mu) * mv; ++k) coefficients.push_back(cursor.ReadReal());
    }
  }
  // A count of 0 or below arrives here with no patches read, and is refused now.
  return CheckPatchCounts();
}

bool VDASurface::CheckPatchCounts() const {
  if (uPatchCount > 0 && vPatchCount > 0) return true;
  LogInvalidPatchCounts();
  return false;
}

void VDASurface::LogInvalidPatchCounts() const {
  if (CEntityDatabase* database = GetDatabase()) {
    CString name;
    {
      // The inner block ends the attribute access before the line is logged. If the attributes
      // cannot be had, the name stays empty and the message is logged all the same.
      CEntityAttributesHolderR attributes(database, Key(), true);
      if (attributes) name = attributes->GetName();
    }
    database->LogLine(LogSeverity::Error,
                      FormatResourceString(MessageId::InvalidPatchCount, name, uPatchCount, vPatchCount));
  }
}

void VDASurface::Fields(RecordFields& fields) {
  fields.Version();
  CVDABase::Fields(fields);
  fields.Int(uPatchCount);
  fields.Int(vPatchCount);
  fields.Ints(uOrders);
  fields.Ints(vOrders);
  fields.Reals(uParameters);
  fields.Reals(vParameters);
  fields.RealGrid(x);
  fields.RealGrid(y);
  fields.RealGrid(z);
}
