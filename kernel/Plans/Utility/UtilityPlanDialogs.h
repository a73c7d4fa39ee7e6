#pragma once
// The dialogs of the project settings, selection, meta and shaft profile plans, without a window: one page each. The settings
// page lists the plan-defaults profiles for its combo box; the selection page shows the chosen colour.

#include <cstdint>
#include <memory>
#include <vector>

#include "Database/Lists.h"
#include "UI/PlanDialogBase.h"

class CProjectSettingsDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplateNumber = 7248;
  // `profiles`: the plan-defaults profile names (sorted, without repeats) for the combo box 6850.
  CProjectSettingsDlg(CEntityDatabase* database, CEntityKey plan, const StringList& profiles);
  // The combo box's entries in order, and the selected one (-1 none): the first when the plan names no profile.
  const std::vector<CString>& ProfileEntries() const { return entries_; }
  int SelectedProfile() const { return selected_; }

private:
  std::vector<CString> entries_;
  int selected_ = -1;
};

class CSelectPlanGeneralPage : public CPlanBasePage {
public:
  static constexpr std::int32_t kTemplateNumber = 7266;
  using CPlanBasePage::CPlanBasePage;
  // The colour button 7331 after a refresh or an apply: red in the low byte, then green, then blue; each
  // channel is the component times 255, truncated.
  std::uint32_t ColourButton() const;
  bool ColourButton(std::uint32_t& colour) const override {
    colour = ColourButton();
    return true;
  }
};

class CSelectPlanDlg : public CPlanBaseDlg {
public:
  CSelectPlanDlg(CEntityDatabase* database, CEntityKey plan);
  CSelectPlanGeneralPage& GeneralPage() { return *page_; }

private:
  std::unique_ptr<CSelectPlanGeneralPage> page_;
};

class CMetaPlanDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplateNumber = 7251;
  CMetaPlanDlg(CEntityDatabase* database, CEntityKey plan);
};

class CShaftProfileDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplateNumber = 7264;
  CShaftProfileDlg(CEntityDatabase* database, CEntityKey plan);
};

// The dialog of a utility plan by its type; null for types of other areas or without a dialog.
std::unique_ptr<CPlanBaseDlg> CreateUtilityPlanDialog(CEntityDatabase* database, CEntityKey plan,
                                                      const StringList& profiles);
