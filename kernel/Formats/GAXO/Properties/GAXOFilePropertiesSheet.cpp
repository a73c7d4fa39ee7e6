/*
 * Shows the header rows in a two-column list on a modal sheet. ShowProperties builds the sheet
 * from the properties object, and the page fills its list from Rows when the dialog starts.
 */
#include "Formats/GAXO/Properties/GAXOFilePropertiesSheet.h"

#include "Formats/GAXO/Properties/GAXOFileProperties.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

// Only a reference is kept, so the properties must outlive the page; the modal call in
// ShowProperties ensures that.
CGAXOHeaderPage::CGAXOHeaderPage(const GAXOFileProperties& properties)
    : CZELPropertyPage(GAXOSheetIds::kPageTemplate, 0), properties_(properties) {
  SetHelpButton(false);
}

void CGAXOHeaderPage::DoDataExchange(bool) { BindList(GAXOSheetIds::kHeaderList, list_); }

bool CGAXOHeaderPage::OnInitDialog() {
  CZELPropertyPage::OnInitDialog();
  list_ = CZELListCtrl();
  list_.Bind(GAXOSheetIds::kHeaderList);
  list_.InsertColumn(LoadResourceString(MessageId::NameColumn), CZELListCtrl::Alignment::kLeft);
  list_.InsertColumn(LoadResourceString(MessageId::ValueColumn), CZELListCtrl::Alignment::kLeft);
  for (const GAXOPropertyRow& row : properties_.Rows()) {
    // A negative index means no row was inserted, so its value is skipped.
    const int item = list_.InsertItem(row.label);
    if (item >= 0) list_.SetItemText(item, 1, row.value);
  }
  list_.AutoSizeColumns(0);
  return true;
}

bool GAXOFileProperties::ShowProperties() {
  CGAXOFilePropertiesDlg sheet(*this, ToInt(MessageId::Caption), nullptr, 0);
  sheet.DoModal();
  return false;
}
