#pragma once
// File-properties sheets without a window: a sheet of pages, each page a dialog template whose controls hold
// their contents by control id, and list controls of columns and rows. A window system shows these models
// through the hook below; the kernel has none, so a sheet ends as accepted.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Runtime/KString.h"

class CZELListCtrl {
public:
  enum class Alignment { kLeft, kRight };
  struct Column {
    CString header;
    Alignment alignment = Alignment::kLeft;
    int width = 0;
  };

  void Bind(std::int32_t controlId) { controlId_ = controlId; }
  std::int32_t ControlId() const { return controlId_; }

  void InsertColumn(const CString& header, Alignment alignment) { columns_.push_back({header, alignment, 0}); }
  // A new row with `text` in its first column; its index.
  int InsertItem(const CString& text);
  void SetItemText(int row, int column, const CString& text);
  // Every column as wide as the wider of its header and its longest entry (in characters), at least `minimum`.
  void AutoSizeColumns(int minimum);

  const std::vector<Column>& Columns() const { return columns_; }
  const std::vector<std::vector<CString>>& Rows() const { return rows_; }

private:
  std::int32_t controlId_ = 0;
  std::vector<Column> columns_;
  std::vector<std::vector<CString>> rows_;
};

class CZELPropertyPage {
public:
  CZELPropertyPage(std::int32_t templateId, std::int32_t captionId) : templateId_(templateId), captionId_(captionId) {}
  virtual ~CZELPropertyPage() = default;

  // Fills the controls from the page's data (`saving` false) or takes them back (`saving` true).
  virtual void DoDataExchange(bool saving) { static_cast<void>(saving); }
  // Fills the controls; true.
  virtual bool OnInitDialog();

  std::int32_t TemplateId() const { return templateId_; }
  std::int32_t CaptionId() const { return captionId_; }
  bool HasHelpButton() const { return helpButton_; }
  void SetHelpButton(bool shown) { helpButton_ = shown; }
  // The text of a text or number control; empty for a control the page never filled.
  CString ControlText(std::int32_t controlId) const;
  // The list controls the page bound, in binding order.
  const std::vector<const CZELListCtrl*>& Lists() const { return lists_; }

protected:
  void SetControlText(std::int32_t controlId, const CString& text) { controls_[controlId] = text; }
  void BindList(std::int32_t controlId, CZELListCtrl& list);

private:
  std::int32_t templateId_;
  std::int32_t captionId_;
  bool helpButton_ = true;
  std::map<std::int32_t, CString> controls_;
  std::vector<const CZELListCtrl*> lists_;
};

class CZELPropertySheet {
public:
  // The sheet's command buttons as a window would show them.
  struct Button {
    std::int32_t commandId = 0;
    CString text;
    bool visible = true;
    bool isDefault = false;
  };
  static constexpr std::int32_t kOK = 1;
  static constexpr std::int32_t kCancel = 2;

  // `parent` is the window the sheet belongs to, null for none.
  CZELPropertySheet(std::int32_t captionId, const void* parent, int firstPage);
  virtual ~CZELPropertySheet() = default;
  CZELPropertySheet(const CZELPropertySheet&) = delete;
  CZELPropertySheet& operator=(const CZELPropertySheet&) = delete;

  void AddPage(CZELPropertyPage* page) { pages_.push_back(page); }
  // Initialises the sheet and its pages, hands the sheet to the hook and returns its result (kOK); a sheet
  // that ends with OK runs OnSheetAccepted first.
  virtual int DoModal();
  virtual bool OnInitDialog();
  // The sheet ended with OK; the base does nothing.
  virtual void OnSheetAccepted() {}
  // Hides the OK button: true when the sheet has one.
  bool HideOKButton();

  std::int32_t CaptionId() const { return captionId_; }
  CString Caption() const;
  int FirstPage() const { return firstPage_; }
  const std::vector<CZELPropertyPage*>& Pages() const { return pages_; }
  bool StackedTabs() const { return stackedTabs_; }
  void SetStackedTabs(bool stacked) { stackedTabs_ = stacked; }
  bool HasApplyButton() const { return applyButton_; }
  void SetApplyButton(bool shown) { applyButton_ = shown; }
  bool HasHelpButton() const { return helpButton_; }
  void SetHelpButton(bool shown) { helpButton_ = shown; }
  std::vector<Button>& Buttons() { return buttons_; }
  const std::vector<Button>& Buttons() const { return buttons_; }

private:
  std::int32_t captionId_;
  int firstPage_;
  std::vector<CZELPropertyPage*> pages_;
  bool stackedTabs_ = true;
  bool applyButton_ = true;
  bool helpButton_ = true;
  std::vector<Button> buttons_;
};

// A sheet of one page, without stacked tabs, Apply or Help button.
void PrepareSingleSheet(CZELPropertySheet& sheet, CZELPropertyPage& page);
// The sheet's standard initialisation with stacked tabs off: every page initialised, OK and Cancel buttons.
bool InitFilePropertiesSheet(CZELPropertySheet& sheet);
// Hides OK and lets Cancel take its text and command and be the default: the sheet shows one button, OK.
void MakeSingleOKButton(CZELPropertySheet& sheet);

// What shows a sheet to the user; none is installed in a kernel without a window system.
using FilePropertiesSheetHook = std::function<void(const CZELPropertySheet& sheet)>;
// Replaces the hook; an empty one removes it.
void SetFilePropertiesSheetHook(FilePropertiesSheetHook hook);
