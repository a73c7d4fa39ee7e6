#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {
}

void IGESCompositeCurve::Fields(RecordFields& fields) {
  const std::int32_t version = fields.Version(3, {1, 2, 3});
  IGESBase::Fields(fields);
  fields.Int(count);
  fields.Keys(curves);
  fields.Reals(senses);
  if (version == 2) fields.SkipInts(1);
}

bool IGESCompositeCurve::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  count = cursor.ReadInteger();
  if (count < 1) {
    if (CEntityDatabase* database = GetDatabase())
      database->LogLine(CInputOutputFile::kError,
                        FormatResourceString(MessageId::BadCount, GetDirectorySequenceNumber(), count));
    return false;
  }
  cursor.RequireFields(count);
  curves.clear();
  for (std::int32_t i = 0; i < count; ++i) curves.push_back(cursor.ReadPointer());
  senses.assign(static_cast<std::size_t>(count), 1.0);
  FinishRecord(cursor);
  return true;
}

void IGESCompositeCurve::AddDependents(EntityList& keys) const {
  for (CEntityKey key : curves) keys.Add(key);
}

void IGESCompositeCurve::SetCurves(const std::vector<CEntityKey>& keys, const std::vector<int>* flags) {
  count = static_cast<std::int32_t>(keys.size());
  curves = keys;
  senses.assign(keys.size(), 1.0);
  if (flags)
    for (std::size_t i = 0; i < keys.size() && i < flags->size(); ++i)
      senses[i] = (*flags)[i] == 2 ? -1.0 : static_cast<double>((*flags)[i]);
  CorrectFormNumber(0, 0, 0);
}

void IGESCompositeCurve::SetCurvesFromList(const EntityList& keys) {
  SetCurves(std::vector<CEntityKey>(keys.begin(), keys.end()));
}
