#pragma once
// The dialogs of the pass-generating plans: each holds its pages by template number, tabs and extra pages;
// the area clearance and core roughing dialogs drop their surface-trimming page when the plan does not trim
// to surfaces and, after the sheet, question a profile step-in below the minimum offset.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "UI/PlanDialogBase.h"

class CPassPlanDlg : public CPlanBaseDlg {
public:
  CPassPlanDlg(CEntityDatabase* database, CEntityKey plan, std::initializer_list<std::int32_t> tabs,
               std::initializer_list<std::int32_t> extra);
};

// Area clearance and core roughing.
class CZLevelAreaPassesDlg : public CPassPlanDlg {
public:
  using CPassPlanDlg::CPassPlanDlg;
  // 2 (cancel) when the user declines a profile step-in below the minimum offset; else the sheet's result.
  int DoModal() override;

protected:
  // Asks a yes-or-no question; unattended, the box's default button (yes) answers.
  virtual bool AskYesNo(const CString& question);
};

class CRasterPassesDlg : public CPassPlanDlg {
public:
  CRasterPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CSpiralPassesDlg : public CPassPlanDlg {
public:
  CSpiralPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CRadialPassesDlg : public CPassPlanDlg {
public:
  CRadialPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CBoundaryPassesDlg : public CPassPlanDlg {
public:
  CBoundaryPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CMorphedPassesDlg : public CPassPlanDlg {
public:
  CMorphedPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CPencilPassesDlg : public CPassPlanDlg {
public:
  CPencilPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CPlanarPatchDlg : public CPassPlanDlg {
public:
  CPlanarPatchDlg(CEntityDatabase* database, CEntityKey plan);
};
class CToolpathSisterToolingDlg : public CPassPlanDlg {
public:
  CToolpathSisterToolingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CWaterlinePassesDlg : public CPassPlanDlg {
public:
  CWaterlinePassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CAreaClearancePassesDlg : public CZLevelAreaPassesDlg {
public:
  CAreaClearancePassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CHorizontalAreaPassesDlg : public CPassPlanDlg {
public:
  CHorizontalAreaPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CCoreRoughingPassesDlg : public CZLevelAreaPassesDlg {
public:
  CCoreRoughingPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CAxiallyOffsetPassesDlg : public CPassPlanDlg {
public:
  CAxiallyOffsetPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CFilletSurfacesDlg : public CPassPlanDlg {
public:
  CFilletSurfacesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CConstantStepoverPassesFromPassesDlg : public CPassPlanDlg {
public:
  CConstantStepoverPassesFromPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CConstantStepoverPassesFrom2DBoundariesDlg : public CPassPlanDlg {
public:
  CConstantStepoverPassesFrom2DBoundariesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CConstantStepoverPassesFrom3DBoundariesDlg : public CPassPlanDlg {
public:
  CConstantStepoverPassesFrom3DBoundariesDlg(CEntityDatabase* database, CEntityKey plan);
};

// The dialog of a pass plan by its type; null for other types.
std::unique_ptr<CPlanBaseDlg> CreatePassPlanDialog(CEntityDatabase* database, CEntityKey plan);
