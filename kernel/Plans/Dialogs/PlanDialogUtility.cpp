#include "Plans/Dialogs/PlanDialogUtility.h"

#include "Database/EntityDatabase.h"

CWorkPlaneDlg::CWorkPlaneDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kWorkPlanePage}, {});
}

CPlanFileDlg::CPlanFileDlg(CEntityDatabase* database, CEntityKey plan, int fileKind, std::int32_t fileParameter)
    : CPlanBaseDlg(database, plan), fileKind_(fileKind), fileParameter_(fileParameter) {}

CVRMLWriterDlg::CVRMLWriterDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanFileDlg(database, plan, kFileKind, kFileNameParameter) {}

std::unique_ptr<CPlanBaseDlg> CreateUtilityPlanDialog(CEntityDatabase* database, CEntityKey plan) {
  switch (database->GetEntityTypeNumber(plan)) {
    case 5197: case 5198: case 5199: case 5200: case 5206: return std::make_unique<CWorkPlaneDlg>(database, plan);
    case 5185: return std::make_unique<CVRMLWriterDlg>(database, plan);
    default: return nullptr;
  }
}
