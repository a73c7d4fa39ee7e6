/*
 * Builds the property sheets of the two stock model plans, each showing the page named by its own
 * kParameterPage.
 */
#include "Plans/StockModel/StockModelPlanDialogs.h"

CStockModelDlg::CStockModelDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kParameterPage}, {});
}

C2DStockModelDlg::C2DStockModelDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kParameterPage}, {});
}
