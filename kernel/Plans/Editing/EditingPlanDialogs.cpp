/*
 * Builds the dialogs from page template numbers. The trim dialogs share a base that creates the
 * tool page and three more, and each derived constructor adds the ones it shows.
 */
#include "Plans/Editing/EditingPlanDialogs.h"

CToolpathEditingDlg::CToolpathEditingDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({6706}, {6707});
}

CTrimPassesBaseDlg::CTrimPassesBaseDlg(CEntityDatabase* d, CEntityKey p, std::int32_t toolKind)
    : CPlanBaseDlg(d, p),
      cutter_(MakeTemplatePage(*this, kCutterPageTemplate, toolKind == 1)) {
  // The order here fixes the indices: Page(0) is 6995, Page(1) 7256, Page(2) 7218.
  for (std::int32_t number : {6995, 7256, 7218}) pages_.push_back(std::make_unique<CPlanBasePage>(&Evaluator(), number, 0));
}

CTrimPassesToSurfaceDlg::CTrimPassesToSurfaceDlg(CEntityDatabase* d, CEntityKey p) : CTrimPassesBaseDlg(d, p, 0) {
  AddPage(Page(0));
  AddPage(Page(1));
  AddExtraPage(Page(2));
}

CTrimPassesToToolHolderDlg::CTrimPassesToToolHolderDlg(CEntityDatabase* d, CEntityKey p)
    : CTrimPassesBaseDlg(d, p, 1) {
  AddPage(&CutterPage());
  AddPage(Page(0));
  AddPage(Page(1));
  AddExtraPage(Page(2));
}
