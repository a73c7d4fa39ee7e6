#include "UI/PlanDialogWorkPlane.h"

CWorkPlaneDlg::CWorkPlaneDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kWorkPlanePage}, {});
}

CPlanFileDlg::CPlanFileDlg(CEntityDatabase* database, CEntityKey plan, int fileKind, std::int32_t fileParameter)
    : CPlanBaseDlg(database, plan), fileKind_(fileKind), fileParameter_(fileParameter) {}

CVRMLWriterDlg::CVRMLWriterDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanFileDlg(database, plan, kFileKind, kFileNameParameter) {}
