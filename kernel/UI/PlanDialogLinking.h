#pragma once
// The dialogs of the linking plans: pages by template number (tabs and extra pages), a direction preview for
// the grid strategies, and the Common Parameters Linker's defaults kept in step with every linking plan.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "UI/PlanDialogBase.h"
#include "UI/PlanDialogFactory.h"

class CGeneralLinkerDlg : public CPlanBaseDlg {
public:
  CGeneralLinkerDlg(CEntityDatabase* database, CEntityKey plan);
  ~CGeneralLinkerDlg() override;

  void UpdateActivePage() override { CPlanBaseDlg::UpdateActivePage(); }
  void DrawPlanPicture(CDrawContext& context, double size) override { DrawDirectionPreview(context, size); }
  // Also the prototype of the Common Parameters Linker.
  void SaveAsDefaults() override;
  // Saved as defaults with the setting AutoSaveAsDefaults, the stored plan is also the Common Parameters
  // Linker's prototype.
  void StorePlan(CEntityKey& key, CEntityDatabase* database, bool createOutputs, bool saveAsDefaults) override;

  // By the plan's type: constant stepover, raster, spiral, radial and morphed previews; nothing for others.
  void DrawDirectionPreview(CDrawContext& context, double size);
  // The parameter ids the page at `index` of PageTemplates shows; every declared parameter is on one page.
  std::vector<ParameterId> PageParameters(std::size_t index);
};

class CGridLinkingDlg : public CGeneralLinkerDlg {
public:
  CGridLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CRasterLinkingDlg : public CGridLinkingDlg {
public:
  using CGridLinkingDlg::CGridLinkingDlg;
};
class CSpiralLinkingDlg : public CGridLinkingDlg {
public:
  using CGridLinkingDlg::CGridLinkingDlg;
};
class CRadialLinkingDlg : public CGridLinkingDlg {
public:
  using CGridLinkingDlg::CGridLinkingDlg;
};
class CMorphedLinkingDlg : public CGridLinkingDlg {
public:
  using CGridLinkingDlg::CGridLinkingDlg;
};

class CBoundaryLinkingDlg : public CGeneralLinkerDlg {
public:
  CBoundaryLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CConstantStepoverLinkingDlg : public CGeneralLinkerDlg {
public:
  CConstantStepoverLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CPencilLinkingDlg : public CGeneralLinkerDlg {
public:
  CPencilLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CAreaClearanceLinkingDlg : public CGeneralLinkerDlg {
public:
  CAreaClearanceLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CCoreRoughingLinkingDlg : public CGeneralLinkerDlg {
public:
  CCoreRoughingLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CHorizontalAreaLinkingDlg : public CGeneralLinkerDlg {
public:
  CHorizontalAreaLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CWaterlineLinkingDlg : public CGeneralLinkerDlg {
public:
  CWaterlineLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};
class CDrillingCycleLinkingDlg : public CGeneralLinkerDlg {
public:
  CDrillingCycleLinkingDlg(CEntityDatabase* database, CEntityKey plan);
};

// The dialog of a linking plan by its type; a plain plan dialog for the Common Parameters Linker; null for other
// types.
std::unique_ptr<CPlanBaseDlg> CreateLinkingPlanDialog(CEntityDatabase* database, CEntityKey plan);
