#pragma once
// The dialogs of the edit-passes plans: pages by template number, the tool page of the holder plan editing
// the tool together with its holder.

#include <memory>
#include <vector>

#include "UI/PlanDialogBase.h"

class CToolpathEditingDlg : public CPlanBaseDlg {
public:
  CToolpathEditingDlg(CEntityDatabase* database, CEntityKey plan);
};

// The tool page (checking the holder for tool kind 1) and the pages 6995, 7256 and 7218; the derived dialogs choose which
// are shown.
class CTrimPassesBaseDlg : public CPlanBaseDlg {
public:
  CTrimPassesBaseDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t toolKind);
  // The tool page, in holder-check mode for the holder plan.
  CPlanBasePage& CutterPage() { return *cutter_; }

protected:
  CPlanBasePage* Page(std::size_t i) { return pages_[i].get(); }

private:
  std::unique_ptr<CPlanBasePage> cutter_;
  std::vector<std::unique_ptr<CPlanBasePage>> pages_;
};

class CTrimPassesToSurfaceDlg : public CTrimPassesBaseDlg {
public:
  CTrimPassesToSurfaceDlg(CEntityDatabase* database, CEntityKey plan);
};

class CTrimPassesToToolHolderDlg : public CTrimPassesBaseDlg {
public:
  CTrimPassesToToolHolderDlg(CEntityDatabase* database, CEntityKey plan);
};
