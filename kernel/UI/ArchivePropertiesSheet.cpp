#include "UI/ArchivePropertiesSheet.h"

#include <cmath>
#include <ctime>
#include <map>

#include "Database/Archive/EntityArchiveFileProperties.h"
#include "Database/EntityTypeTable.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/TextFormat.h"

namespace {
constexpr double kUnixEpochDate = 25569.0;
}  // namespace

CString FormatDateNumber(double date) {
  if (!std::isfinite(date)) return CString();
  // The date number holds local fields; read back as UTC they come out unchanged.
  const std::time_t seconds = static_cast<std::time_t>(std::llround((date - kUnixEpochDate) * 86400.0));
  std::tm fields{};
  if (!gmtime_r(&seconds, &fields)) return CString();
  char text[128];
  const std::size_t length = std::strftime(text, sizeof text, "%c", &fields);
  return CString::FromUtf8(std::string(text, length));
}

CEntityArchiveHeaderPage::CEntityArchiveHeaderPage(const EntityArchiveFileProperties& properties)
    : CZELPropertyPage(kTemplate, 0), properties_(properties) {
  SetHelpButton(false);
}

bool CEntityArchiveHeaderPage::OnInitDialog() {
  CZELPropertyPage::OnInitDialog();
  const ArchiveHeaderRecord& header = properties_.header;
  SetControlText(kCreated, FormatDateNumber(header.created));
  SetControlText(kComputerName, header.computerName);
  SetControlText(kWriterVersion, header.writerVersion);
  SetControlText(kWideStrings, header.wideStrings ? u"1" : u"0");
  return true;
}

CEntityArchiveDirectoryPage::CEntityArchiveDirectoryPage(const EntityArchiveFileProperties& properties)
    : CZELPropertyPage(kTemplate, 0), properties_(properties) {
  SetHelpButton(false);
}

void CEntityArchiveDirectoryPage::DoDataExchange(bool) { BindList(kList, list_); }

bool CEntityArchiveDirectoryPage::OnInitDialog() {
  CZELPropertyPage::OnInitDialog();
  list_ = CZELListCtrl();
  list_.Bind(kList);
  list_.InsertColumn(LoadResourceString(MessageId::TypeColumn), CZELListCtrl::Alignment::kLeft);
  list_.InsertColumn(LoadResourceString(MessageId::CountColumn), CZELListCtrl::Alignment::kLeft);
  // Entries of vanished entities count under type 0.
  std::map<std::int32_t, int> counts;
  for (const auto& [index, entry] : properties_.directory) ++counts[entry.typeNumber];
  for (const auto& [type, count] : counts) {
    const int row = list_.InsertItem(GetEntityTypeName(type));
    list_.SetItemText(row, 1, Format(u"%d", count));
  }
  list_.AutoSizeColumns(0);
  return true;
}

CEntityArchiveFilePropertiesDlg::CEntityArchiveFilePropertiesDlg(const EntityArchiveFileProperties& properties)
    : CZELPropertySheet(kCaption, nullptr, 0), header_(properties), directory_(properties) {}

void RegisterArchivePropertiesSheet() {
  SetArchivePropertiesShower([](const EntityArchiveFileProperties& properties) {
    CEntityArchiveFilePropertiesDlg sheet(properties);
    sheet.DoModal();
  });
}

int CEntityArchiveFilePropertiesDlg::DoModal() {
  SetStackedTabs(false);
  AddPage(&header_);
  AddPage(&directory_);
  SetApplyButton(false);
  SetHelpButton(false);
  return CZELPropertySheet::DoModal();
}
