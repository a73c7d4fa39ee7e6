/*
 * Runs property sheets as plain data models: DoModal initialises the sheet and its pages, hands
 * the sheet to one process-wide hook and then reports acceptance. Initialisation builds the button
 * list, so the helpers that change buttons only work after it. Sheets hold pages, and pages hold
 * lists, by plain pointer, so the owner must keep them alive.
 */
#include "UI/PropertySheet.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "Runtime/Messages.h"

namespace {

std::mutex hookMutex;
// Callers hold hookMutex while they read or replace the function returned here.
FilePropertiesSheetHook& Hook() {
  static FilePropertiesSheetHook hook;
  return hook;
}

}  // namespace

int CZELListCtrl::InsertItem(const CString& text) {
  // A row gets at least one cell even when no column exists yet, so writing cell 0 below is valid.
  rows_.emplace_back(std::max<std::size_t>(columns_.size(), 1));
  rows_.back()[0] = text;
  return static_cast<int>(rows_.size()) - 1;
}

void CZELListCtrl::SetItemText(int row, int column, const CString& text) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || column < 0) return;
  auto& cells = rows_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = text;
}

void CZELListCtrl::AutoSizeColumns(int minimum) {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    int width = std::max(minimum, columns_[c].header.GetLength());
    // Rows may have fewer cells than there are columns, hence the size check. With a minimum of 5,
    // a header of 4 characters and a longest entry of 9, the width is 9.
    for (const auto& row : rows_)
      if (c < row.size()) width = std::max(width, row[c].GetLength());
    columns_[c].width = width;
  }
}

bool CZELPropertyPage::OnInitDialog() {
  DoDataExchange(false);
  return true;
}

CString CZELPropertyPage::ControlText(std::int32_t controlId) const {
  const auto found = controls_.find(controlId);
  return found == controls_.end() ? CString() : found->second;
}

void CZELPropertyPage::BindList(std::int32_t controlId, CZELListCtrl& list) {
  list.Bind(controlId);
  if (std::find(lists_.begin(), lists_.end(), &list) == lists_.end()) lists_.push_back(&list);
}

CZELPropertySheet::CZELPropertySheet(std::int32_t captionId, const void*, int firstPage)
    : captionId_(captionId), firstPage_(firstPage) {}

CString CZELPropertySheet::Caption() const { return LoadResourceString(captionId_); }

bool CZELPropertySheet::OnInitDialog() {
  // Assigning the whole list means a repeated initialisation brings back both buttons and drops
  // earlier changes to them.
  buttons_ = {{kOK, u"OK", true, true}, {kCancel, u"Cancel", true, false}};
  for (CZELPropertyPage* page : pages_) page->OnInitDialog();
  return true;
}

int CZELPropertySheet::DoModal() {
  OnInitDialog();
  FilePropertiesSheetHook hook;
  {
    std::lock_guard lock(hookMutex);
    // The hook is copied under the lock and called outside it, so it may itself call
    // SetFilePropertiesSheetHook without a deadlock.
    hook = Hook();
  }
  if (hook) hook(*this);
  // Nothing in the kernel can cancel a sheet: it ends as accepted.
  const int result = kOK;
  if (result == kOK) OnSheetAccepted();
  return result;
}

bool CZELPropertySheet::HideOKButton() {
  const auto ok = std::find_if(buttons_.begin(), buttons_.end(), [](const Button& b) { return b.commandId == kOK; });
  if (ok == buttons_.end()) return false;
  ok->visible = false;
  return true;
}

void PrepareSingleSheet(CZELPropertySheet& sheet, CZELPropertyPage& page) {
  sheet.SetStackedTabs(false);
  sheet.AddPage(&page);
  sheet.SetApplyButton(false);
  sheet.SetHelpButton(false);
}

bool InitFilePropertiesSheet(CZELPropertySheet& sheet) {
  sheet.SetStackedTabs(false);
  // The qualified call bypasses virtual dispatch, so an OnInitDialog override can use this helper
  // without calling itself.
  return sheet.CZELPropertySheet::OnInitDialog();
}

void MakeSingleOKButton(CZELPropertySheet& sheet) {
  auto& buttons = sheet.Buttons();
  const auto ok = std::find_if(buttons.begin(), buttons.end(), [](const auto& b) { return b.commandId == CZELPropertySheet::kOK; });
  const auto cancel =
      std::find_if(buttons.begin(), buttons.end(), [](const auto& b) { return b.commandId == CZELPropertySheet::kCancel; });
  if (ok == buttons.end() || cancel == buttons.end()) return;
  ok->visible = false;
  ok->isDefault = false;
  cancel->text = ok->text;
  // After the swap the visible button carries kOK and the hidden one kCancel. A second call
  // without a new initialisation would hide the visible button too.
  std::swap(ok->commandId, cancel->commandId);
  cancel->isDefault = true;
}

void SetFilePropertiesSheetHook(FilePropertiesSheetHook hook) {
  std::lock_guard lock(hookMutex);
  Hook() = std::move(hook);
}
