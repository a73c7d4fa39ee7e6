/*
 * Shows the header and entity counts as two lists. ShowProperties builds the sheet, DoModal adds
 * its pages, and a page fills its list when OnInitDialog calls its AddRows. The pages keep
 * references to the header and counts, so the properties object must outlive the sheet.
 */
#include "Formats/ToolMaker/TMFileProperties.h"

#include "Database/EntityTypeTable.h"
#include "Runtime/TextFormat.h"

bool CTMFileProperties::ShowProperties() {
  CTMFilePropertiesDlg sheet(*this);
  sheet.DoModal();
  return false;
}

CTMListPage::CTMListPage(std::int32_t templateId, std::int32_t listId)
    : CZELPropertyPage(templateId, 0), listId_(listId) {
  SetHelpButton(false);
}

// Starts from an empty list and adds the columns before the rows, since AddRow writes its value
// into column 1. Sizing comes last, when the texts are in place.
bool CTMListPage::OnInitDialog() {
  CZELPropertyPage::OnInitDialog();
  list_ = CZELListCtrl();
  BindList(listId_, list_);
  list_.InsertColumn(u"Field", CZELListCtrl::Alignment::kLeft);
  list_.InsertColumn(u"Value", CZELListCtrl::Alignment::kLeft);
  AddRows(list_);
  list_.AutoSizeColumns(0);
  return true;
}

namespace {
// InsertItem puts the field in column 0 and returns the row, which SetItemText needs to place the
// value beside it.
void AddRow(CZELListCtrl& list, const CString& field, const CString& value) {
  list.SetItemText(list.InsertItem(field), 1, value);
}
}  // namespace

void CTMHeaderPage::AddRows(CZELListCtrl& list) const {
  const struct {
    const char16_t* field;
    std::int32_t value;
  } rows[] = {{u"Version flag", header_.version},
              {u"Number of items", header_.itemCount},
              {u"Number of synonyms", header_.synonymCount},
              {u"Number of variables", header_.variableCount},
              {u"Number of system items", header_.systemItemCount},
              {u"Number of symbols", header_.symbolCount},
              {u"Number of headers", header_.headerCount},
              {u"Number of strings", header_.stringCount},
              {u"Number of reals", header_.realCount},
              {u"Number of namelists", header_.namelistCount},
              {u"Number of view windows", header_.viewWindowCount}};
  // The counts share one integer format; the file name is text, so it gets its own row after them.
  for (const auto& row : rows) AddRow(list, row.field, Format(u"%d", row.value));
  AddRow(list, u"Original filename", header_.originalFileName);
}

void CTMDirectoryPage::AddRows(CZELListCtrl& list) const {
  for (const auto& [type, count] : counts_) AddRow(list, GetEntityTypeName(type), Format(u"%d", count));
}

CTMFilePropertiesDlg::CTMFilePropertiesDlg(const CTMFileProperties& properties)
    : CZELPropertySheet(0, nullptr, 0), headerPage(properties.header), directoryPage(properties.TypeCounts()) {}

// The pages are members passed by address, so they live as long as the sheet that shows them.
int CTMFilePropertiesDlg::DoModal() {
  SetStackedTabs(false);
  AddPage(&headerPage);
  AddPage(&directoryPage);
  SetApplyButton(false);
  SetHelpButton(false);
  return CZELPropertySheet::DoModal();
}
