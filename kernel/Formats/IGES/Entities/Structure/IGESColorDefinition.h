#pragma once
// A user colour (IGES type 314) in percent of full intensity. Reading it sets the colour entity that stands
// for it, so every entity whose colour number points here is drawn in it.

#include "Formats/IGES/IGESBase.h"
#include "Runtime/KString.h"

class IGESColorDefinition : public IGESBase {
public:
  IGESColorDefinition() : IGESBase(314) {}

  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  // Clamps the coefficients into [0, 100] (one warning when any was outside) and sets the colour entity.
  void ApplyColour();

  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  CString name;

protected:
  void Fields(RecordFields& fields) override;
};
