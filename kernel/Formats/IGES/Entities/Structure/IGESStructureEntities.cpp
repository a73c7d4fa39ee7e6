// The direction and colour-definition entities: small records with a directory check of their own.
#include <cmath>

#include "Database/ColourDefinition.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/Structure/IGESColorDefinition.h"
#include "Formats/IGES/Entities/Structure/IGESDirection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

// Definition-like entities take no structure, pattern, level, view, placement, label display or weight.
void ClearDisplayItems(IGESBase& entity, bool keepTransformation) {
  entity.SetStructure(CEntityKey());
  entity.SetLineFontDefinition(CEntityKey());
  entity.SetView(CEntityKey());
  entity.SetLabelDisplay(CEntityKey());
  if (!keepTransformation) entity.SetTransformation(CEntityKey());
  if (!entity.GetDatabase()) return;
  CEntityAttributesHolderW attributes(entity, true);
  attributes->SetLevel(0);
  attributes->SetLineWeight(0);
  attributes->SetLineFont(0);
}

}  // namespace

void IGESDirection::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Point(direction);
}

bool IGESDirection::CheckDirectoryEntry(CIGESFile& file) {
  SetStructure(CEntityKey());
  SetTransformation(CEntityKey());
  if (!IGESBase::CheckDirectoryEntry(file)) return false;
  return CheckDirectoryStatus(file, "**0102**");
}

bool IGESDirection::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  CorrectFormNumber(0, 0, 0);
  direction.x = cursor.ReadReal();
  direction.y = cursor.ReadReal();
  direction.z = cursor.ReadReal();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  return true;
}

void IGESColorDefinition::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  for (double* value : {&red, &green, &blue}) fields.Real(*value);
  fields.Text(name);
}

bool IGESColorDefinition::CheckDirectoryEntry(CIGESFile& file) {
  ClearDisplayItems(*this, false);
  if (!IGESBase::CheckDirectoryEntry(file)) return false;
  return CheckDirectoryStatus(file, "**0002**");
}

bool IGESColorDefinition::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  red = cursor.ReadReal();
  green = cursor.ReadReal();
  blue = cursor.ReadReal();
  name = cursor.ReadString();
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  ApplyColour();
  return true;
}

void IGESColorDefinition::ApplyColour() {
  CorrectFormNumber(0, 0, 0);
  const auto valid = [](double value) { return value >= 0.0 && value <= 100.0; };
  if (!valid(red) || !valid(green) || !valid(blue)) {
    if (CEntityDatabase* database = GetDatabase())
      database->LogLine(CInputOutputFile::kWarning,
                        FormatResourceString(MessageId::ColourCorrected, GetDirectorySequenceNumber()));
    for (double* value : {&red, &green, &blue}) {
      if (*value >= 100.0) *value = 100.0;
      if (!(*value >= 0.0)) *value = 0.0;
    }
  }
  CEntityDatabase* database = GetDatabase();
  if (!database) return;
  CEntityKey colourKey;
  {
    const CEntityAttributesHolderR attributes(*this, true);
    colourKey = attributes->GetColourCount() > 0 ? attributes->GetColourAt(0) : CEntityKey();
  }
  CTypedDtbObjectPtrW<CColorDefinition> colour(database, colourKey, true);
  colour->SetColor(static_cast<float>(red * 0.01), static_cast<float>(green * 0.01), static_cast<float>(blue * 0.01),
                   1.0f);
}
