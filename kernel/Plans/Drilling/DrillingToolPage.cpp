#include "Plans/Drilling/DrillingToolPage.h"

#include <cmath>
#include <numbers>

#include "Plans/Drilling/DrillingCyclePlan.h"
#include "PlanFramework/PlanEditor.h"
#include "Plans/Tools/RunToolStores.h"
#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/NumberText.h"
#include "Runtime/TextFormat.h"

namespace {

CString Distance(double millimetres) {
  return FormatDistance(millimetres, GetDisplayDecimalPlaces(), false, GetDecimalSeparator().str(), true, false);
}

CString Text15(double value) { return FormatReal(value, 15, false, u".", true, false); }

}  // namespace

CString RecentDrillingToolEntryText(const CutterRecord& record) {
  const CString thicknessZ =
      record.evalThicknessZ == record.evalThicknessXY ? CString() : Format(u",%s", Distance(record.evalThicknessZ));
  return Format(u"%s [%s, %s, %s%s] %s", record.evalToolTipDescription, Distance(record.evalShankDiameter),
                Distance(record.evalBodyLength), Distance(record.evalThicknessXY), thicknessZ,
                record.evalToolHolderDescription);
}

void CDrillingToolPage::UpdateControls(bool force) {
  CPlanEditor& editor = Editor();
  EvaPlan& plan = editor.Evaluator();
  std::int32_t type = 0;
  double d0 = 0, shank = 0, thicknessXY = 0, thicknessZ = 0, tipAngle = 0;
  plan.GetParameter(ParameterId::DrillingCycleType, type);
  plan.GetParameter(ParameterId::ToolCutterDiameter, d0);
  plan.GetParameter(ParameterId::ToolShankDiameter, shank);
  plan.GetParameter(ParameterId::ToolThicknessXY, thicknessXY);
  plan.GetParameter(ParameterId::ToolThicknessZ, thicknessZ);
  plan.GetParameter(ParameterId::DrillingToolTipAngle, tipAngle);
  const double half = std::fabs(180.0 - tipAngle) >= 1e-12 ? tipAngle / 2.0 : 0.0;
  double d = d0;
  switch (type) {
    case 3: case 4: case 5: d = shank > 10 ? 0.9 * shank : shank > 5 ? 0.85 * shank : 0.8 * shank; break;
    case 6: case 7: d = shank; break;
    case 0: case 1: case 2: d = 0.1; break;
    default: break;
  }
  const double flute = half >= 1e-12 ? (shank - d) * 0.5 / std::tan(half * std::numbers::pi / 180.0) : 0.0;
  editor.SetParameterText(ParameterId::ToolCornerRadius, Text15(0.0));
  editor.SetParameterText(ParameterId::ToolFluteLength, Text15(flute));
  editor.SetParameterText(ParameterId::ToolCutterDiameterAdjusted, Text15((thicknessXY - thicknessZ) * 2.0 + d));
  editor.SetParameterText(ParameterId::ToolCutterDiameter, Text15(d));
  editor.SetParameterText(ParameterId::ToolShankDiameter, Text15(shank));
  editor.SetParameterText(ParameterId::FluteDiameter, Text15(shank));
  editor.SetParameterText(ParameterId::ToolShaftRadius, Text15(d / 2.0));
  CCutterPage::UpdateControls(force);
}

void RegisterDrillingToolPage() {
  RegisterTemplatePage(CDrillingToolPage::kTemplateNumber,
                       [](CPlanBaseDlg& sheet, std::int32_t, bool holderCheck) -> std::unique_ptr<CPlanBasePage> {
                         CRunToolStores* stores = RunToolStores(*sheet.GetDatabase());
                         return std::make_unique<CDrillingToolPage>(
                             sheet.Editor(), stores ? &stores->drillingTools : nullptr, holderCheck);
                       });
}
