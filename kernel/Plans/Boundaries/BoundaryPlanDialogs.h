#pragma once
// The dialogs of the boundary plans that combine, edit and outline boundaries: each holds its pages by
// template number, its tab and the extra tool holder page.

#include <memory>

#include "UI/PlanDialogBase.h"

class CEditableBoundariesDlg : public CPlanBaseDlg {
public:
  CEditableBoundariesDlg(CEntityDatabase* database, CEntityKey plan);
};

class CCombinedBoundariesDlg : public CPlanBaseDlg {
public:
  CCombinedBoundariesDlg(CEntityDatabase* database, CEntityKey plan);
};
class CUnionBoundariesDlg : public CCombinedBoundariesDlg {
public:
  using CCombinedBoundariesDlg::CCombinedBoundariesDlg;
};
class CIntersectBoundariesDlg : public CCombinedBoundariesDlg {
public:
  using CCombinedBoundariesDlg::CCombinedBoundariesDlg;
};
class CSubtractBoundariesDlg : public CCombinedBoundariesDlg {
public:
  using CCombinedBoundariesDlg::CCombinedBoundariesDlg;
};

class COffsetBoundaryDlg : public CPlanBaseDlg {
public:
  COffsetBoundaryDlg(CEntityDatabase* database, CEntityKey plan);
};

class CSilhouetteBoundaryDlg : public CPlanBaseDlg {
public:
  CSilhouetteBoundaryDlg(CEntityDatabase* database, CEntityKey plan);
};

// The dialog of a boundary plan of this area by its type: a plain plan dialog for the convex hull plan; null
// for other types.
std::unique_ptr<CPlanBaseDlg> CreateBoundaryPlanDialog(CEntityDatabase* database, CEntityKey plan);
