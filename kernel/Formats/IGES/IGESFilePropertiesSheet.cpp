/*
 * Shows the properties of an imported file as a modal sheet of four pages. ShowProperties builds
 * the sheet, DoModal adds the pages, and each list page sets up its columns and then calls its own
 * Fill, which fetches the rows from the properties. The pages hold a reference to the properties,
 * not a copy, so the properties must outlive the sheet.
 */
#include "Formats/IGES/IGESFilePropertiesSheet.h"

#include "Formats/IGES/IGESFileProperties.h"
#include "Runtime/Ids.h"

CIGESStartPage::CIGESStartPage(const IGESFileProperties& properties)
    : CZELPropertyPage(IGESSheetIds::kStartTemplate, 0), properties_(properties) {}

// Text goes to the control only; when saving, nothing is read back, so the properties stay as
// loaded.
void CIGESStartPage::DoDataExchange(bool saving) {
  if (!saving) SetControlText(IGESSheetIds::kStartText, properties_.StartPageText());
}

CIGESListPage::CIGESListPage(const IGESFileProperties& properties, std::int32_t templateId, std::int32_t listId,
                             const char16_t* first, const char16_t* second)
    : CZELPropertyPage(templateId, 0), properties_(properties), listId_(listId), first_(first), second_(second) {}

// The direction is ignored: either way the control is only tied to list_, and no row is changed
// here.
void CIGESListPage::DoDataExchange(bool) { BindList(listId_, list_); }

bool CIGESListPage::OnInitDialog() {
  CZELPropertyPage::OnInitDialog();
  // Starting from a new list keeps a page that is initialised twice from showing its columns and
  // rows double. The assignment also drops any earlier binding, so Bind has to follow it.
  list_ = CZELListCtrl();
  list_.Bind(listId_);
  list_.InsertColumn(first_, CZELListCtrl::Alignment::kLeft);
  list_.InsertColumn(second_, CZELListCtrl::Alignment::kLeft);
  // Both columns must exist by now, because AddRows writes into column 1. The widths are set
  // afterwards, when the text they have to fit is there.
  Fill(list_);
  list_.AutoSizeColumns(0);
  return true;
}

namespace {
void AddRows(CZELListCtrl& list, const std::vector<IGESPropertyRow>& rows) {
  // InsertItem puts the label in column 0 and returns the row's index, which SetItemText needs to
  // place the value beside it.
  for (const IGESPropertyRow& row : rows) list.SetItemText(list.InsertItem(row.label), 1, row.value);
}
}  // namespace

CIGESGlobalPage::CIGESGlobalPage(const IGESFileProperties& properties)
    : CIGESListPage(properties, IGESSheetIds::kGlobalTemplate, IGESSheetIds::kGlobalList, u"Field", u"Value") {}

void CIGESGlobalPage::Fill(CZELListCtrl& list) const { AddRows(list, properties_.GlobalPageRows()); }

CIGESDirectoryPage::CIGESDirectoryPage(const IGESFileProperties& properties)
    : CIGESListPage(properties, IGESSheetIds::kDirectoryTemplate, IGESSheetIds::kDirectoryList, u"Field", u"Value") {}

void CIGESDirectoryPage::Fill(CZELListCtrl& list) const { AddRows(list, properties_.DirectoryPageRows()); }

CIGESLevelsPage::CIGESLevelsPage(const IGESFileProperties& properties)
    : CIGESListPage(properties, IGESSheetIds::kLevelsTemplate, IGESSheetIds::kLevelsList, u"Level", u"Entities") {}

void CIGESLevelsPage::Fill(CZELListCtrl& list) const { AddRows(list, properties_.LevelsPageRows()); }

CIGESFilePropertiesDlg::CIGESFilePropertiesDlg(const IGESFileProperties& properties, std::int32_t captionId,
                                               const void* parent, int firstPage)
    : CZELPropertySheet(captionId, parent, firstPage),
      start_(properties),
      global_(properties),
      directory_(properties),
      levels_(properties) {}

int CIGESFilePropertiesDlg::DoModal() {
  SetStackedTabs(false);
  // The order of this list is the order of the pages, so firstPage 0 means the start page. The
  // casts give the braced list a single element type; four different pointer types would not
  // deduce.
  for (CZELPropertyPage* page : {static_cast<CZELPropertyPage*>(&start_), static_cast<CZELPropertyPage*>(&global_),
                                 static_cast<CZELPropertyPage*>(&directory_), static_cast<CZELPropertyPage*>(&levels_)})
    AddPage(page);
  SetApplyButton(false);
  SetHelpButton(false);
  // The qualified name reaches the base class; a plain DoModal() would call this override again
  // without end.
  return CZELPropertySheet::DoModal();
}

bool CIGESFilePropertiesDlg::OnInitDialog() { return InitFilePropertiesSheet(*this); }

// Defined here so that IGESFileProperties.cpp needs no dialog headers. The modal result is dropped
// because the pages change nothing.
bool IGESFileProperties::ShowProperties() {
  CIGESFilePropertiesDlg sheet(*this, ToInt(MessageId::Caption5099), nullptr, 0);
  sheet.DoModal();
  return true;
}
