#pragma once
// The property sheets of the two stock model plans: one parameter page each.

#include <cstdint>

#include "UI/PlanDialogBase.h"

class CStockModelDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kParameterPage = 7204;
  CStockModelDlg(CEntityDatabase* database, CEntityKey plan);
};

class C2DStockModelDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kParameterPage = 7265;
  C2DStockModelDlg(CEntityDatabase* database, CEntityKey plan);
};
