#include "Plans/Boundaries/BoundaryPlanDialogs.h"

#include "Database/EntityDatabase.h"

namespace {
constexpr std::int32_t kHolderPage = 6968;
}  // namespace

CEditableBoundariesDlg::CEditableBoundariesDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({6800}, {});
}
CCombinedBoundariesDlg::CCombinedBoundariesDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({7213}, {kHolderPage});
}
COffsetBoundaryDlg::COffsetBoundaryDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({7206}, {kHolderPage});
}
CSilhouetteBoundaryDlg::CSilhouetteBoundaryDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({7027}, {kHolderPage});
}

std::unique_ptr<CPlanBaseDlg> CreateBoundaryPlanDialog(CEntityDatabase* database, CEntityKey plan) {
  switch (database->GetEntityTypeNumber(plan)) {
    case 5160:
    case 5168: return std::make_unique<CEditableBoundariesDlg>(database, plan);
    case 5169: return std::make_unique<CPlanBaseDlg>(database, plan);
    case 5182: return std::make_unique<CUnionBoundariesDlg>(database, plan);
    case 5183: return std::make_unique<CIntersectBoundariesDlg>(database, plan);
    case 5184: return std::make_unique<CSubtractBoundariesDlg>(database, plan);
    case 5181: return std::make_unique<COffsetBoundaryDlg>(database, plan);
    case 5131: return std::make_unique<CSilhouetteBoundaryDlg>(database, plan);
    default: return nullptr;
  }
}
