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

// The cutter page of the given tool kind and the pages 6995, 7256 and 7218; the derived dialogs choose which
// are shown.
class CTrimPassesBaseDlg : public CPlanBaseDlg {
public:
  CTrimPassesBaseDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t toolKind);
  CCutterPage& CutterPage() { return *cutter_; }

protected:
  CPlanBasePage* Page(std::size_t i) { return pages_[i].get(); }

private:
  std::unique_ptr<CCutterPage> cutter_;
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
