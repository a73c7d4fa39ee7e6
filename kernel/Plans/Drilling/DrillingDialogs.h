#pragma once
// The drilling plans' dialogs without a window: the drilling data sheet and the drilling cycle sheet.

#include <cstdint>

#include "UI/PlanDialogBase.h"

class CDrillingDataDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplateNumber = 7530;
  CDrillingDataDlg(CEntityDatabase* database, CEntityKey plan);
  // The dialog's hook: after it the OK button is hidden as the dialog opens.
  void HideOkButton() { okHidden_ = true; }
  bool IsOkButtonHidden() const { return okHidden_; }

private:
  bool okHidden_ = false;
};

class CDrillingCycleDlg : public CPlanBaseDlg {
public:
  CDrillingCycleDlg(CEntityDatabase* database, CEntityKey plan);
  // After the sheet: OverThickness 0.001, DefragmentThickness and MachWeaveResolution 0.1.
  int DoModal() override;
};

