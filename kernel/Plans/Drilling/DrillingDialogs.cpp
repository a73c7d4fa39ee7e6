#include "Plans/Drilling/DrillingDialogs.h"

#include "Runtime/Ids.h"
#include "Runtime/NumberText.h"

namespace {

constexpr std::int32_t kDrillingToolPage = 7556;

CString Text15(double value) { return FormatReal(value, 15, false, u".", true, false); }

}  // namespace

CDrillingDataDlg::CDrillingDataDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kTemplateNumber}, {});
}

CDrillingCycleDlg::CDrillingCycleDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({7539, kDrillingToolPage, 7256}, {});
}

int CDrillingCycleDlg::DoModal() {
  const int result = CPlanBaseDlg::DoModal();
  Evaluator().OverrideParameter(ParameterId::OverThickness, Text15(0.001));
  Evaluator().OverrideParameter(ParameterId::DefragmentThickness, Text15(0.1));
  Evaluator().OverrideParameter(ParameterId::MachWeaveResolution, Text15(0.1));
  return result;
}

