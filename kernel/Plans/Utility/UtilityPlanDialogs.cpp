#include "Plans/Utility/UtilityPlanDialogs.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Plans/Utility/MetaPlan.h"
#include "Plans/Utility/ProjectSettingsPlan.h"
#include "Plans/Utility/SelectPlan.h"
#include "Plans/Utility/ShaftProfilePlan.h"
#include "Runtime/Ids.h"

CProjectSettingsDlg::CProjectSettingsDlg(CEntityDatabase* database, CEntityKey plan, const StringList& profiles)
    : CPlanBaseDlg(database, plan) {
  AddPages({kTemplateNumber}, {});
  for (const CString& name : profiles) entries_.push_back(name);
  if (!entries_.empty() && Evaluator().GetStringParameter(ParameterId::ProjectDefaultsProfileName).IsEmpty())
    selected_ = 0;
  // A combo box selects the first entry that begins with the plan's text, so an empty text selects the first.
  SetParameterChoices(ParameterId::ProjectDefaultsProfileName, entries_);
}

std::uint32_t CSelectPlanGeneralPage::ColourButton() const {
  const auto channel = [this](ParameterId id) {
    double value = 0.0;
    Evaluator()->GetParameter(id, value);
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(static_cast<int>(std::clamp(value, 0.0, 1.0) * 255.0)));
  };
  return channel(ParameterId::SelColorRed) | channel(ParameterId::SelColorGreen) << 8 |
         channel(ParameterId::SelColorBlue) << 16;
}

CSelectPlanDlg::CSelectPlanDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanBaseDlg(database, plan),
      page_(std::make_unique<CSelectPlanGeneralPage>(&Evaluator(), CSelectPlanGeneralPage::kTemplateNumber, 0)) {
  AddPage(page_.get());
}

CMetaPlanDlg::CMetaPlanDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kTemplateNumber}, {});
}

CShaftProfileDlg::CShaftProfileDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kTemplateNumber}, {});
}

std::unique_ptr<CPlanBaseDlg> CreateUtilityPlanDialog(CEntityDatabase* database, CEntityKey plan,
                                                      const StringList& profiles) {
  switch (database->GetEntityTypeNumber(plan)) {
    case CProjectSettingsPlan::kTypeNumber: return std::make_unique<CProjectSettingsDlg>(database, plan, profiles);
    case CSelectPlan::kTypeNumber: return std::make_unique<CSelectPlanDlg>(database, plan);
    case CMetaPlan::kTypeNumber: return std::make_unique<CMetaPlanDlg>(database, plan);
    case CShaftProfilePlan::kTypeNumber: return std::make_unique<CShaftProfileDlg>(database, plan);
    default: return nullptr;
  }
}
