/*
 * Moves one remembered tool between its settings key and memory, and tells whether two records
 * describe the same tool. Read and Write pair up by value name, so a name or type changed in one
 * must change in the other, or the field comes back as its default. The caller supplies the key,
 * so a record knows nothing of its place in a list.
 */
#include "Plans/Tools/CutterRecord.h"

#include "Runtime/KernelSettings.h"

namespace {
constexpr SettingsRoot kRoot = SettingsRoot::Maker;
}

bool CutterRecord::Read(const KernelSettings& settings, const CString& key) {
  // Both readers pass the settings a fallback for an absent value, so a gap does not stop the
  // loading; the test at the end judges the record as a whole.
  const auto text = [&](const char16_t* name, const CString& fallback = CString()) {
    return settings.GetString(kRoot, key, name, fallback);
  };
  const auto real = [&](const char16_t* name, double fallback = 0.0) { return settings.GetDouble(kRoot, key, name, fallback); };
  toolLibraryCatalogue = text(u"ToolLibraryCatalogue");
  toolLibraryToolTipID = settings.GetInt(kRoot, key, u"ToolLibraryToolTipID", 0);
  toolLibraryToolHolderID = settings.GetInt(kRoot, key, u"ToolLibraryToolHolderID", 0);
  cutterDiameter = text(u"CutterDiameter");
  cornerRadius = text(u"CornerRadius");
  taperAngle = text(u"TaperAngle");
  fluteLength = text(u"FluteLength");
  shankDiameter = text(u"ShankDiameter");
  bodyLength = text(u"BodyLength");
  toolHolder = text(u"ToolHolder");
  toolHolderThickness = text(u"ToolHolderThickness");
  // Older records kept one thickness for both directions.
  const CString thickness = text(u"Thickness");
  // The single value is only a fallback: with Thickness "0.5" and ThicknessXY "0.2" stored and no
  // ThicknessZ, XY becomes "0.2" and Z becomes "0.5".
  thicknessXY = text(u"ThicknessXY", thickness);
  thicknessZ = text(u"ThicknessZ", thickness);
  evalCatalogue = text(u"EvalCatalogue");
  evalToolTipDescription = text(u"EvalToolTipDescription");
  evalToolHolderDescription = text(u"EvalToolHolderDescription");
  evalCutterDiameter = real(u"EvalCutterDiameter");
  evalCornerRadius = real(u"EvalCornerRadius");
  evalTaperAngle = real(u"EvalTaperAngle");
  evalFluteLength = real(u"EvalFluteLength");
  evalShankDiameter = real(u"EvalShankDiameter");
  evalBodyLength = real(u"EvalBodyLength");
  evalToolHolderThickness = real(u"EvalToolHolderThickness");
  const double evalThickness = real(u"EvalThickness");
  evalThicknessXY = real(u"EvalThicknessXY", evalThickness);
  evalThicknessZ = real(u"EvalThicknessZ", evalThickness);
  // A text stored empty counts as missing too. The catalogue, the IDs, the descriptions and the
  // evaluated numbers may be absent without spoiling the record. The fields stay filled when the
  // answer is false, so the caller has to drop the record itself.
  for (const CString* expression : {&cutterDiameter, &cornerRadius, &taperAngle, &fluteLength, &shankDiameter,
                                    &bodyLength, &toolHolder, &toolHolderThickness, &thicknessXY, &thicknessZ})
    if (expression->IsEmpty()) return false;
  return true;
}

void CutterRecord::Write(KernelSettings& settings, const CString& key) const {
  // A failed write is passed over and the remaining values are still written, so a record can end
  // up stored in part; Read rejects it if one of the ten expression texts then comes back empty.
  const auto text = [&](const char16_t* name, const CString& value) {
    static_cast<void>(settings.WriteString(kRoot, key, name, value));
  };
  const auto real = [&](const char16_t* name, double value) {
    static_cast<void>(settings.WriteDouble(kRoot, key, name, value));
  };
  text(u"ToolLibraryCatalogue", toolLibraryCatalogue);
  static_cast<void>(settings.WriteInt(kRoot, key, u"ToolLibraryToolTipID", toolLibraryToolTipID));
  static_cast<void>(settings.WriteInt(kRoot, key, u"ToolLibraryToolHolderID", toolLibraryToolHolderID));
  text(u"CutterDiameter", cutterDiameter);
  text(u"CornerRadius", cornerRadius);
  text(u"TaperAngle", taperAngle);
  text(u"FluteLength", fluteLength);
  text(u"ShankDiameter", shankDiameter);
  text(u"BodyLength", bodyLength);
  text(u"ToolHolder", toolHolder);
  text(u"ToolHolderThickness", toolHolderThickness);
  text(u"ThicknessXY", thicknessXY);
  text(u"ThicknessZ", thicknessZ);
  text(u"EvalCatalogue", evalCatalogue);
  text(u"EvalToolTipDescription", evalToolTipDescription);
  text(u"EvalToolHolderDescription", evalToolHolderDescription);
  real(u"EvalCutterDiameter", evalCutterDiameter);
  real(u"EvalCornerRadius", evalCornerRadius);
  real(u"EvalTaperAngle", evalTaperAngle);
  real(u"EvalFluteLength", evalFluteLength);
  real(u"EvalShankDiameter", evalShankDiameter);
  real(u"EvalBodyLength", evalBodyLength);
  real(u"EvalToolHolderThickness", evalToolHolderThickness);
  real(u"EvalThicknessXY", evalThicknessXY);
  real(u"EvalThicknessZ", evalThicknessZ);
}

bool CutterRecord::SameTool(const CutterRecord& other) const {
  // Texts are compared and not values, so diameters "10" and "10.0" make two different tools.
  // Records that differ only in a thickness are one tool, and CCutterStore::AddRecent then keeps
  // just the newer.
  return toolLibraryCatalogue == other.toolLibraryCatalogue && toolLibraryToolTipID == other.toolLibraryToolTipID &&
         toolLibraryToolHolderID == other.toolLibraryToolHolderID && cutterDiameter == other.cutterDiameter &&
         cornerRadius == other.cornerRadius && taperAngle == other.taperAngle && fluteLength == other.fluteLength &&
         shankDiameter == other.shankDiameter && bodyLength == other.bodyLength && toolHolder == other.toolHolder;
}
