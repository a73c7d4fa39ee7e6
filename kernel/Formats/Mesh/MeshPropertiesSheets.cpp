/*
 * Fills the pages of the STL and RAW property sheets and opens the sheets modally. The pages keep
 * references to the properties, not copies, so the properties must outlive them; ShowProperties
 * ensures this by running the sheet to its end as a local object.
 */
#include "Formats/Mesh/MeshPropertiesSheets.h"

#include "Formats/Mesh/RAWFileProperties.h"
#include "Formats/Mesh/STLFileProperties.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/TextFormat.h"

CSTLHeaderPage::CSTLHeaderPage(const STLFileProperties& properties)
    : CZELPropertyPage(MeshSheetIds::kSTLPageTemplate, 0), properties_(properties) {}

void CSTLHeaderPage::DoDataExchange(bool saving) {
  if (saving) return;
  SetControlText(MeshSheetIds::kSTLName, properties_.name);
  SetControlText(MeshSheetIds::kSTLFacetCount, Format(u"%d", static_cast<long long>(properties_.facetCount)));
}

CRAWHeaderPage::CRAWHeaderPage(const RAWFileProperties& properties)
    : CZELPropertyPage(MeshSheetIds::kRAWPageTemplate, 0), properties_(properties) {
  SetHelpButton(false);
}

void CRAWHeaderPage::DoDataExchange(bool) { BindList(MeshSheetIds::kRAWSolidList, list_); }

bool CRAWHeaderPage::OnInitDialog() {
  CZELPropertyPage::OnInitDialog();
  // The control is replaced and bound again after the base class has run, so the columns and rows
  // below go to this binding.
  list_ = CZELListCtrl();
  list_.Bind(MeshSheetIds::kRAWSolidList);
  list_.InsertColumn(LoadResourceString(MessageId::RAWNameColumn), CZELListCtrl::Alignment::kLeft);
  list_.InsertColumn(LoadResourceString(MessageId::RAWTrianglesColumn), CZELListCtrl::Alignment::kLeft);
  for (const RAWFileProperties::Solid& solid : properties_.solids) {
    const int row = list_.InsertItem(solid.name);
    // The row comes from InsertItem, so the count lands beside its own name.
    list_.SetItemText(row, 1, Format(u"%d", solid.triangles));
  }
  list_.AutoSizeColumns(0);
  return true;
}

bool STLFileProperties::ShowProperties() {
  CSTLFilePropertiesDlg sheet(*this, MeshSheetIds::kSTLCaption, nullptr, 0);
  sheet.DoModal();
  // The result of DoModal is dropped: the answer is false however the sheet was closed.
  return false;
}

bool RAWFileProperties::ShowProperties() {
  CRAWFilePropertiesDlg sheet(*this, MeshSheetIds::kRAWCaption, nullptr, 0);
  sheet.DoModal();
  return false;
}
