#include "Formats/IGES/Entities/Curves/IGESCopiousData.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/IGESSendingSystem.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

bool IsKnownForm(std::int32_t form) {
  return (form >= 1 && form <= 3) || (form >= 11 && form <= 13) || form == 20 || form == 21 ||
         (form >= 31 && form <= 38) || form == 40 || form == 63;
}

}  // namespace

void IGESCopiousData::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Int(ip);
  fields.Int(n);
  fields.Real(zt);
  for (auto* list : {&x, &y, &z, &i, &j, &k}) fields.Reals(*list);
}

bool IGESCopiousData::CheckDirectoryEntry(CIGESFile& file) {
  SetLineFontDefinition(CEntityKey());
  if (GetDatabase()) {
    CEntityAttributesHolderW attributes(*this, true);
    attributes->SetLineWeight(0);
  }
  return IGESCurveEntity::CheckDirectoryEntry(file);
}

bool IGESCopiousData::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  ip = cursor.ReadInteger();
  n = cursor.ReadInteger();
  for (auto* list : {&x, &y, &z, &i, &j, &k}) list->clear();
  std::vector<std::vector<double>*> lists;
  switch (ip) {
    case 1:
      zt = cursor.ReadReal();
      lists = {&x, &y};
      break;
    case 2: lists = {&x, &y, &z}; break;
    case 3: lists = {&x, &y, &z, &i, &j, &k}; break;
    default:
      if (CEntityDatabase* database = GetDatabase())
        database->LogLine(CInputOutputFile::kWarning,
                          FormatResourceString(MessageId::InvalidIP, GetDirectorySequenceNumber(), ip));
      break;
  }
  if (!lists.empty()) {
    // The count is checked against what the record holds before it sizes anything.
    if (n < 0) cursor.RequireFields(-1);
    cursor.RequireFields(static_cast<std::int64_t>(n) * static_cast<std::int64_t>(lists.size()));
    for (std::int32_t point = 0; point < n; ++point)
      for (auto* list : lists) list->push_back(cursor.ReadReal());
    if ((ip == 1 || ip == 2) && CopiousExtraValuesTest(FileSendingSystem()))
      for (int value = 0; value < (ip == 1 ? 2 : 3); ++value) cursor.ReadReal();
  }
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  if (!IsKnownForm(GetFormNumber()) && GetDatabase())
    GetDatabase()->LogLine(CInputOutputFile::kWarning,
                           FormatResourceString(MessageId::InvalidForm, GetDirectorySequenceNumber(), GetFormNumber()));
  return true;
}
