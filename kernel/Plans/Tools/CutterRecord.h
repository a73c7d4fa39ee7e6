#pragma once
// One remembered tool: the expression texts of a plan's tool parameters as its dialog showed them, the values
// they had, and the catalogue entry it came from, kept under one settings key.

#include <cstdint>

#include "Runtime/KString.h"

class KernelSettings;

struct CutterRecord {
  CString toolLibraryCatalogue;
  std::int32_t toolLibraryToolTipID = 0;
  std::int32_t toolLibraryToolHolderID = 0;
  CString cutterDiameter;
  CString cornerRadius;
  CString taperAngle;
  CString fluteLength;
  CString shankDiameter;
  CString bodyLength;
  CString toolHolder;
  CString toolHolderThickness;
  CString thicknessXY;
  CString thicknessZ;
  CString evalCatalogue;
  CString evalToolTipDescription;
  CString evalToolHolderDescription;
  double evalCutterDiameter = 0;
  double evalCornerRadius = 0;
  double evalTaperAngle = 0;
  double evalFluteLength = 0;
  double evalShankDiameter = 0;
  double evalBodyLength = 0;
  double evalToolHolderThickness = 0;
  double evalThicknessXY = 0;
  double evalThicknessZ = 0;

  // Loads every field from the record key, absent values taking their defaults. True when all ten expression
  // texts are there.
  bool Read(const KernelSettings& settings, const CString& key);
  // Stores every field under the key; the outcomes are not reported.
  void Write(KernelSettings& settings, const CString& key) const;
  // The same catalogue entry and the same seven shape texts, compared exactly; thicknesses and values aside.
  bool SameTool(const CutterRecord& other) const;
};
