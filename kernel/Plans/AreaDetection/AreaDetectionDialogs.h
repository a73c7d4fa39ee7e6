#pragma once
// The dialogs of the area-detection plans: the cutter page and the plan's parameter page as tabs, the tool
// holder page and the plan kind's second page kept aside.

#include "UI/PlanDialogBase.h"

class CDetectRestAreasDlg : public CPlanBaseDlg {
public:
  CDetectRestAreasDlg(CEntityDatabase* database, CEntityKey plan);
};

class CDetectTheoreticalRestAreasDlg : public CPlanBaseDlg {
public:
  CDetectTheoreticalRestAreasDlg(CEntityDatabase* database, CEntityKey plan);
};

class CDetectShallowAreasDlg : public CPlanBaseDlg {
public:
  CDetectShallowAreasDlg(CEntityDatabase* database, CEntityKey plan);
};

class CDetectContactAreasDlg : public CPlanBaseDlg {
public:
  CDetectContactAreasDlg(CEntityDatabase* database, CEntityKey plan);
};

class CWaterlinePlusParallelPencilPassesDlg : public CPlanBaseDlg {
public:
  CWaterlinePlusParallelPencilPassesDlg(CEntityDatabase* database, CEntityKey plan);
};
